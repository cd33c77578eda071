#pragma once

#include <string>

namespace quiva::win {

// The absolute path a path names as this process resolves it: a relative path
// against the current folder, a drive-relative one ("Q:", "Q:foo") against
// that drive's own current folder, a rooted one ("\foo") on the current drive.
// "." and ".." are resolved by the text, as Win32 does; unlike Win32, trailing
// dots and spaces of a name are kept, so "report." never becomes "report".
std::string absolute_path(const std::string& path);

// The absolute path in the \\?\ form (\\?\UNC\server\share\... for a share)
// for the wide file calls: taken exactly, without the 260-character limit.
std::wstring extended_path(const std::string& path);

// The FindFirstFile pattern for every entry of a folder, in the \\?\ form.
std::wstring extended_pattern(const std::string& folder);

}  // namespace quiva::win
