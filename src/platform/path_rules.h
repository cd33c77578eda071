#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quiva {

// Pure path rules of both systems, compiled everywhere so each is tested on
// any host.

// Looks up an environment variable; absent when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// POSIX: `path` joined to `cwd` when relative, then "." , ".." and repeated
// or trailing slashes removed ("/" stays).
std::string posix_absolute(const std::string& path, const std::string& cwd);

// Windows: like ntpath.abspath. Slashes become backslashes, a relative path
// is joined to `cwd` (itself absolute, e.g. "C:\\Users\\me"), "." and ".."
// are resolved, and no trailing backslash remains except on a drive root.
std::string windows_absolute(const std::string& path, const std::string& cwd);

// True when `path` is %SystemRoot%, %ProgramFiles%, %ProgramFiles(x86)% or
// %SystemDrive%\ itself (defaults C:\Windows, C:\Program Files,
// C:\Program Files (x86), C:), case ignored; places below them are not.
bool is_windows_system_path(const std::string& path, const std::string& cwd, const EnvLookup& env);

// The POSIX counterpart: the root and the operating system's own top folders
// ("/usr", "/etc", "/bin", ...) themselves, compared exactly.
bool is_posix_system_path(const std::string& path, const std::string& cwd);

// The last component of a path: the text after its last slash or backslash.
std::string last_path_component(const std::string& path);

// The path with its trailing separators dropped, so that "link/" and
// "link//" name the link itself rather than what it points to. A root keeps
// its separator ("/", "C:\\", "\\"). Windows takes "/" and "\\" alike.
std::string strip_trailing_separators(const std::string& path, bool windows);

// True when the last component (trailing separators dropped) is "." or "..",
// which name a folder by a relation rather than by its own entry.
bool ends_in_dot_component(const std::string& path, bool windows);

}  // namespace quiva
