#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quiva::sysfs {

// Small readers for /proc and /sys text files. Each returns nothing when the
// file cannot be read, so callers decide what an absent fact means.
std::optional<std::string> read_text(const std::string& path);
// The first line without its line end and surrounding white space.
std::optional<std::string> read_line(const std::string& path);
std::optional<std::int64_t> read_integer(const std::string& path);
// A hexadecimal id such as sysfs's "0x10de".
std::optional<unsigned> read_hex(const std::string& path);
// Names of the entries of a folder, sorted; empty when it cannot be listed.
std::vector<std::string> list_names(const std::string& folder);
std::vector<std::string> split_lines(const std::string& text);
// Whether a path exists, following links.
bool exists(const std::string& path);
// The path with every link resolved; empty when it does not resolve.
std::string real_path(const std::string& path);
// The last component of a path.
std::string base_name(const std::string& path);
std::string trim(const std::string& text);
// Text that is empty is a fact not reported.
inline std::optional<std::string> non_empty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}
// "key<sep>value" lines (such as /proc/cpuinfo and /etc/os-release) split once at sep.
bool split_key_value(const std::string& line, char sep, std::string& key, std::string& value);

}  // namespace quiva::sysfs
