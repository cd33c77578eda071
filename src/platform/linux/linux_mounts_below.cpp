#include "platform/linux/linux_file_system.h"

#include "platform/path_rules.h"

#include <fstream>
#include <sstream>

namespace quiva {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes a space, tab, newline or backslash in a path as "\ooo".
std::string unescaped(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) &&
                           is_octal(field[i + 2]) && is_octal(field[i + 3]);
        if (octal) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

// The kernel's own mount table, not a walk: a trashed folder is usually
// moved whole, and asking the table costs the same at any tree size.
std::optional<std::string> LinuxFileSystem::mount_point_below(const std::string& path) {
    if (is_link(path)) return std::nullopt;
    const Outcome<std::string> resolution = resolved(path);
    if (!resolution) return std::nullopt;  // unresolvable: nothing below it is known
    const std::string& real = *resolution;
    const std::string prefix = real == "/" ? real : real + "/";
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        if (!(fields >> id >> parent >> numbers >> root >> point)) continue;
        const std::string mounted = unescaped(point);
        if (mounted.size() > prefix.size() && mounted.compare(0, prefix.size(), prefix) == 0)
            return strip_trailing_separators(path, linux_path_rules()) + "/" + mounted.substr(prefix.size());
    }
    return std::nullopt;
}

}  // namespace quiva
