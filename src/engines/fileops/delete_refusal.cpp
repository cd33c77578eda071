#include "engines/fileops/delete_refusal.h"

#include "engines/fileops/file_operation_messages.h"

#include <algorithm>

namespace quiva {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

// "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
std::string without_long_prefix(const std::string& path) {
    if (lower(path.substr(0, 8)) == "\\\\?\\unc\\") return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The comparable form: absolute, normalised, and lower-case on Windows.
std::string comparable(const std::string& path, const PathRules& rules) {
    if (!rules.windows) return absolute_path(path, "/", rules);
    return lower(absolute_path(without_long_prefix(path), "C:\\", rules));
}

// True when `folder` is `path` or holds it.
bool holds(const std::string& folder, const std::string& path, char separator) {
    if (path == folder) return true;
    const std::string prefix = folder.back() == separator ? folder : folder + separator;
    return path.rfind(prefix, 0) == 0;
}

}  // namespace

std::optional<RefusedPlace> refused_place(const std::string& absolute_path, const PathRules& rules,
                                          const std::string& home, const EnvLookup& env) {
    if (absolute_path.empty()) return std::nullopt;
    const std::string normal = comparable(absolute_path, rules);
    if (!parent_path(normal, rules)) return RefusedPlace::root;
    if (!home.empty() && holds(normal, comparable(home, rules), rules.separator)) return RefusedPlace::home;
    if (is_system_path(normal, rules.windows ? "C:\\" : "/", rules, env)) return RefusedPlace::system_folder;
    return std::nullopt;
}

const char* refusal_reason(RefusedPlace place) {
    switch (place) {
        case RefusedPlace::root: return fileops_text::refused_root;
        case RefusedPlace::home: return fileops_text::refused_home;
        case RefusedPlace::system_folder: return fileops_text::refused_system;
    }
    return fileops_text::refused_system;
}

}  // namespace quiva
