#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quiva {

// Path rules of both systems as pure functions, compiled everywhere so each
// is tested on any host. This system's own rules come from native_paths.h.
struct PathRules {
    char separator = '/';
    bool case_insensitive = false;  // comparisons ignore ASCII case
    bool windows = false;           // "/" also separates, drive letters and shares lead
};

PathRules linux_path_rules();
PathRules windows_path_rules();

// Looks up an environment variable; absent when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// `dir` joined with `name` by one separator; none added when `dir` already ends in one.
std::string join_path(std::string_view dir, std::string_view name, const PathRules& rules);
// What join_path puts before an entry name: `dir` plus a separator unless it has one.
std::string child_prefix(std::string_view dir, const PathRules& rules);
// A directory node's name: the last component of `path`, or the whole path when
// that component is empty ("/", "C:\", "/tmp/x/").
std::string directory_name(std::string_view path, const PathRules& rules);
// The folder holding what `path` names, its trailing separators dropped first:
// "/a/b/" gives "/a", "/a" gives "/", "a" gives ".", "C:\a" gives "C:\" and
// "\\server\share\a" gives "\\server\share\". Absent for a root and for "".
std::optional<std::string> parent_path(std::string_view path, const PathRules& rules);
// Number of separators in `path` (depth order of the aggregation).
std::size_t separator_count(std::string_view path, const PathRules& rules);
// Lexical normal form for comparisons: separators unified and collapsed, "."
// dropped, ".." removes the segment before it, no trailing separator except on a
// root, lower-cased where the platform ignores case.
std::string normalise_path(std::string_view path, const PathRules& rules);

// `path` made absolute against `cwd`, "." and ".." resolved by the text and
// no trailing separator but on a root, case kept. POSIX: repeated slashes
// collapse ("/" stays). Windows: slashes become backslashes, `cwd` is itself
// absolute ("C:\Users\me"), a path on another drive without a folder
// ("D:x") is taken from that drive's root, a share keeps "\\server\share".
std::string absolute_path(const std::string& path, const std::string& cwd, const PathRules& rules);

// The path with its trailing separators dropped, so that "link/" and
// "link//" name the link itself rather than what it points to. A root keeps
// its separator ("/", "C:\\", "\\").
std::string strip_trailing_separators(const std::string& path, const PathRules& rules);

// True when the last component (trailing separators dropped) is "." or "..",
// which name a folder by a relation rather than by its own entry.
bool ends_in_dot_component(const std::string& path, const PathRules& rules);

// True for the system's own top folders themselves, `path` made absolute
// against `cwd` first; places below them are not. POSIX: the root and the
// operating system's top folders ("/usr", "/etc", "/bin", ...), compared
// exactly. Windows: %SystemRoot%, %ProgramFiles%, %ProgramFiles(x86)% and
// %SystemDrive%\ (defaults C:\Windows, C:\Program Files, C:\Program Files
// (x86), C:), case ignored.
bool is_system_path(const std::string& path, const std::string& cwd, const PathRules& rules, const EnvLookup& env);

}  // namespace quiva
