/*
 * Treats paths as plain text under a PathRules value, without asking the file system, so Windows
 * paths can be handled on Linux and the reverse. Some functions split and join: child_prefix adds
 * the separator that join_path relies on, and directory_name cuts out the last component.
 * normalise_path serves comparison: it resolves dots and unifies separators and case, so that
 * different spellings of one path end as equal strings.
 */
#include "engines/scan/path_rules.h"

#include "platform/native_paths.h"

#include <vector>

namespace quiva {

PathRules linux_path_rules() { return PathRules{'/', false, false}; }
PathRules windows_path_rules() { return PathRules{'\\', true, true}; }
PathRules native_path_rules() { return windows_paths() ? windows_path_rules() : linux_path_rules(); }

namespace {

bool is_sep(char c, const PathRules& rules) { return c == rules.separator || (rules.windows && c == '/'); }

// Length of a "C:" drive prefix on Windows, else 0.
std::size_t drive_length(std::string_view path, const PathRules& rules) {
    if (!rules.windows || path.size() < 2 || path[1] != ':') return 0;
    const char c = path[0];
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? 2 : 0;
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string join_path(std::string_view dir, std::string_view name, const PathRules& rules) {
    std::string out = child_prefix(dir, rules);
    out.append(name);
    return out;
}

std::string child_prefix(std::string_view dir, const PathRules& rules) {
    std::string out(dir);
    // An empty `dir` gets a separator too, so joining "" with "a" gives "/a" under Linux rules.
    if (out.empty() || out.back() != rules.separator) out.push_back(rules.separator);
    return out;
}

std::string directory_name(std::string_view path, const PathRules& rules) {
    std::size_t start = drive_length(path, rules);
    // Stops at the drive prefix, so "C:docs" gives "docs"; in "/tmp/x" the slash at index 4 sets
    // the start to 5.
    for (std::size_t i = path.size(); i > start; --i) {
        if (is_sep(path[i - 1], rules)) {
            start = i;
            break;
        }
    }
    std::string_view last = path.substr(start);
    return last.empty() ? std::string(path) : std::string(last);
}

std::size_t separator_count(std::string_view path, const PathRules& rules) {
    std::size_t n = 0;
    for (char c : path) n += (c == rules.separator) ? 1 : 0;
    return n;
}

std::string normalise_path(std::string_view path, const PathRules& rules) {
    const std::size_t drive = drive_length(path, rules);
    std::string out(path.substr(0, drive));
    std::string_view rest = path.substr(drive);
    // A drive without a separator after it, as in "C:a", stays relative, so a leading ".." there
    // is kept.
    const bool absolute = !rest.empty() && is_sep(rest.front(), rules);
    if (absolute) out.push_back(rules.separator);
    const std::size_t root_len = out.size();

    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_sep(rest[i], rules)) ++i;
        std::size_t j = i;
        while (j < rest.size() && !is_sep(rest[j], rules)) ++j;
        std::string_view part = rest.substr(i, j - i);
        i = j;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." cancels the name before it but not another "..", so the relative "a/../../b"
            // becomes "../b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                continue;
            }
            if (absolute) continue;  // ".." above a root stays at the root
        }
        parts.push_back(part);
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out.push_back(rules.separator);
        out.append(parts[k]);
    }
    // A relative path whose segments all cancel, such as "a/..", becomes "."; so does an empty
    // one.
    if (out.empty()) out.push_back('.');
    if (out.size() < root_len) out.resize(root_len);
    if (rules.case_insensitive) {
        for (char& c : out) c = fold(c);
    }
    return out;
}

}  // namespace quiva
