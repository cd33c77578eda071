/*
 * Reads small text files whole, cuts them into lines, trimmed values and numbers, and answers a
 * few questions about paths. The number readers stand on read_line, which stands on read_text and
 * trim, so a file that cannot be opened passes up through them as an empty optional. No state is
 * kept between calls, so they can come in any order.
 */
#include "platform/linux/sysfs_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace quiva::sysfs {

std::optional<std::string> read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // Reads to the end of the stream without asking for a size, which /proc and /sys files do not
    // report reliably. An empty file sets the fail bit on `out` but not on `in`, so it yields an
    // empty string, not nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

std::string trim(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> read_line(const std::string& path) {
    auto text = read_text(path);
    if (!text) return std::nullopt;
    auto end = text->find('\n');
    return trim(end == std::string::npos ? *text : text->substr(0, end));
}

std::optional<std::int64_t> read_integer(const std::string& path) {
    auto line = read_line(path);
    if (!line || line->empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(line->data(), line->data() + line->size(), value);
    // The whole line must be the number: "12 kB" is refused because ptr stops at the space, and so
    // are a leading "+" and a value beyond 64 bits.
    if (ec != std::errc() || ptr != line->data() + line->size()) return std::nullopt;
    return value;
}

std::vector<std::string> list_names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    // readdir gives entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // A final line end adds no empty line, but empty lines between others are kept: "a\n\nb\n"
    // gives "a", "" and "b".
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool split_key_value(const std::string& line, char sep, std::string& key, std::string& value) {
    // Only the first sep splits, so the value may hold more of them. Without one, key and value
    // keep what they held.
    auto at = line.find(sep);
    if (at == std::string::npos) return false;
    key = trim(line.substr(0, at));
    value = trim(line.substr(at + 1));
    return true;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<unsigned> read_hex(const std::string& path) {
    auto text = read_line(path);
    if (!text || text->empty()) return std::nullopt;
    try {
        // Base 16 accepts the "0x" prefix: "0x10de" gives 4318. stoul throws when no digit leads
        // or the number overflows.
        return static_cast<unsigned>(std::stoul(*text, nullptr, 16));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace quiva::sysfs
