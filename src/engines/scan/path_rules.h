#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quiva {

// Path rules of one platform, as pure functions so both are testable anywhere.
struct PathRules {
    char separator = '/';
    bool case_insensitive = false;  // comparisons ignore ASCII case
    bool windows = false;           // "/" also separates, drive letters
};

PathRules linux_path_rules();
PathRules windows_path_rules();
PathRules native_path_rules();

// `dir` joined with `name` by one separator; none added when `dir` already ends in one.
std::string join_path(std::string_view dir, std::string_view name, const PathRules& rules);
// What join_path puts before an entry name: `dir` plus a separator unless it has one.
std::string child_prefix(std::string_view dir, const PathRules& rules);
// A directory node's name: the last component of `path`, or the whole path when
// that component is empty ("/", "C:\", "/tmp/x/").
std::string directory_name(std::string_view path, const PathRules& rules);
// Number of separators in `path` (depth order of the aggregation).
std::size_t separator_count(std::string_view path, const PathRules& rules);
// Lexical normal form for comparisons: separators unified and collapsed, "."
// dropped, ".." removes the segment before it, no trailing separator except on a
// root, lower-cased where the platform ignores case.
std::string normalise_path(std::string_view path, const PathRules& rules);

}  // namespace quiva
