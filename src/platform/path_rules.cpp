/*
 * Takes paths apart and puts them together as text, under the rules passed in, so paths of either
 * system can be handled on both. No call touches the file system: links are not followed and the
 * current folder comes in as an argument. The root helpers measure the part that must survive, and
 * the other routines cut or join only after it. absolute_path resolves against that folder, and
 * is_system_path compares the result with a list of folders. normalise_path instead leaves a
 * relative path relative.
 */
#include "platform/path_rules.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quiva {

PathRules linux_path_rules() { return PathRules{'/', false, false}; }
PathRules windows_path_rules() { return PathRules{'\\', true, true}; }

namespace {

// Under Linux rules a backslash is an ordinary character of a name.
bool is_sep(char c, const PathRules& rules) { return c == rules.separator || (rules.windows && c == '/'); }

bool has_drive_letter(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Length of a "C:" drive prefix on Windows, else 0.
std::size_t drive_length(std::string_view path, const PathRules& rules) {
    return rules.windows && has_drive_letter(path) ? 2 : 0;
}

// Length of the drive ("C:") or share ("\\server\share") that leads `path`
// on Windows, else 0.
std::size_t prefix_length(std::string_view path, const PathRules& rules) {
    if (!rules.windows) return 0;
    if (const std::size_t drive = drive_length(path, rules)) return drive;
    // A share needs exactly two leading separators, then a server name.
    if (path.size() <= 2 || !is_sep(path[0], rules) || !is_sep(path[1], rules) || is_sep(path[2], rules)) return 0;
    std::size_t seps = 0;
    for (std::size_t i = 2; i < path.size(); ++i) {
        // The second separator after the leading pair ends the share: "\\server\share\x" gives 14,
        // leaving "\x". With fewer, the whole path is the prefix.
        if (is_sep(path[i], rules) && ++seps == 2) return i;
    }
    return path.size();
}

// Length of the root that leads `path`, its drive or share with the
// separator after it ("/", "C:", "C:/", "//server/share/" and the same with
// backslashes); 0 for a relative path.
std::size_t root_length(std::string_view path, const PathRules& rules) {
    std::size_t n = prefix_length(path, rules);
    if (n < path.size() && is_sep(path[n], rules)) ++n;
    return n;
}

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass unchanged.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Expects the text after the root. A ".." with nothing left to remove is dropped, so the result
// cannot climb above the root: "a//b/../../../c" gives just "c".
std::vector<std::string> resolve_components(std::string_view rest, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find(sep, start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string ascii_lower(std::string text) {
    for (char& c : text) c = fold(c);
    return text;
}

// Splits "C:\x" into ("C:", "\x") and "\\server\share\x" into ("\\server\share", "\x").
std::pair<std::string, std::string> split_windows_drive(const std::string& p) {
    const std::size_t n = prefix_length(p, windows_path_rules());
    return {p.substr(0, n), p.substr(n)};
}

}  // namespace

std::string join_path(std::string_view dir, std::string_view name, const PathRules& rules) {
    std::string out = child_prefix(dir, rules);
    out.append(name);
    return out;
}

std::string child_prefix(std::string_view dir, const PathRules& rules) {
    std::string out(dir);
    // "/a" becomes "/a/" while "/" stays as it is, so join_path does not double the separator. An
    // empty dir gives a lone separator, and joining a name to it makes a rooted path.
    if (out.empty() || out.back() != rules.separator) out.push_back(rules.separator);
    return out;
}

std::string directory_name(std::string_view path, const PathRules& rules) {
    // Starting after the drive makes "C:foo" yield "foo".
    std::size_t start = drive_length(path, rules);
    for (std::size_t i = path.size(); i > start; --i) {
        if (is_sep(path[i - 1], rules)) {
            start = i;
            break;
        }
    }
    std::string_view last = path.substr(start);
    // Nothing follows the last separator in "/" or "C:\", so such a path is returned whole rather
    // than as an empty name.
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
    const bool absolute = !rest.empty() && is_sep(rest.front(), rules);
    if (absolute) out.push_back(rules.separator);
    const std::size_t root_len = out.size();

    // The parts are views into the caller's text, which must stay alive until they are joined
    // below.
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
            // A relative path keeps the ".." it cannot cancel: "a/../../b" drops "a" with the
            // first one, stores the second and gives "../b". A stored ".." must not be popped by
            // the next, or "../.." would come out as the current folder.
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
    // A relative path that cancels out, such as "a/..", is the current folder.
    if (out.empty()) out.push_back('.');
    if (out.size() < root_len) out.resize(root_len);
    // Folding comes last and covers the drive letter too, so paths differing only in ASCII case
    // come out equal.
    if (rules.case_insensitive) {
        for (char& c : out) c = fold(c);
    }
    return out;
}

std::optional<std::string> parent_path(std::string_view path, const PathRules& rules) {
    const std::size_t root = root_length(path, rules);
    std::size_t end = path.size();
    while (end > root && is_sep(path[end - 1], rules)) --end;
    // A bare root and an empty path have no parent, which ends a walk upwards.
    if (end <= root) return std::nullopt;
    // Cuts the last name, then the separators before it, but never into the root: "/usr//lib/"
    // gives "/usr" and "/a" gives "/".
    std::size_t cut = end;
    while (cut > root && !is_sep(path[cut - 1], rules)) --cut;
    while (cut > root && is_sep(path[cut - 1], rules)) --cut;
    // Only a single relative name, such as "a", leaves nothing; its parent is the current folder.
    if (cut == 0) return std::string(".");
    return std::string(path.substr(0, cut));
}

namespace {

std::string posix_absolute(const std::string& path, const std::string& cwd) {
    // An absolute path ignores cwd; an empty one resolves to cwd itself.
    std::string joined = !path.empty() && path[0] == '/' ? path : cwd + "/" + path;
    std::string out;
    for (const std::string& part : resolve_components(joined, '/')) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string windows_absolute(const std::string& path, const std::string& cwd) {
    std::string p = path;
    // From here on only backslashes separate, which the rest[0] tests and resolve_components rely
    // on.
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string c = cwd;
    std::replace(c.begin(), c.end(), '/', '\\');
    auto [cwd_drive, cwd_rest] = split_windows_drive(c);
    auto [drive, rest] = split_windows_drive(p);

    std::string full;
    if (drive.empty()) {
        // With cwd "C:\work", "\x" takes only the drive and gives "C:\x", while "x" gives
        // "C:\work\x".
        full = !rest.empty() && rest[0] == '\\' ? cwd_drive + rest : c + "\\" + rest;
    } else if (!rest.empty() && rest[0] == '\\') {
        full = p;
    } else if (ascii_lower(drive) == ascii_lower(cwd_drive)) {
        // "C:x" is relative to the current folder of its drive, which is cwd when the drives
        // match: "C:\work\x".
        full = c + "\\" + rest;
    } else {
        // The current folder of another drive is not known here, so "D:x" is taken from the root
        // as "D:\x".
        full = drive + "\\" + rest;
    }

    // Splitting again keeps the drive or share out of reach of "..": "C:\..\x" gives "C:\x".
    auto [full_drive, full_rest] = split_windows_drive(full);
    std::string out = full_drive;
    std::vector<std::string> parts = resolve_components(full_rest, '\\');
    // The root keeps its backslash, since "C:" alone would mean the drive's current folder.
    if (parts.empty()) return out + "\\";
    for (const std::string& part : parts) out += "\\" + part;
    return out;
}

bool is_windows_system_path(const std::string& path, const std::string& cwd, const EnvLookup& env) {
    auto value = [&](const char* name, const char* fallback) {
        // Both an empty `env` and an unset variable lead to the fallback.
        std::optional<std::string> v = env ? env(name) : std::nullopt;
        return v ? *v : std::string(fallback);
    };
    const std::array<std::string, 4> entries = {
        value("SystemRoot", "C:\\Windows"),
        value("ProgramFiles", "C:\\Program Files"),
        value("ProgramFiles(x86)", "C:\\Program Files (x86)"),
        value("SystemDrive", "C:") + "\\",
    };
    const std::string normalised = ascii_lower(windows_absolute(path, cwd));
    for (const std::string& entry : entries) {
        const std::string lower = ascii_lower(entry);
        // Only the folder itself matches, not what lies below it: "c:\windows\system32" is no
        // match for "c:\windows". The second form serves an entry that is a bare drive, as
        // windows_absolute writes a root with its backslash.
        if (normalised == lower || normalised == lower + "\\") return true;
    }
    return false;
}

bool is_posix_system_path(const std::string& path, const std::string& cwd) {
    static constexpr std::array<std::string_view, 25> system_dirs = {
        "/",          "/bin",         "/boot",      "/dev",      "/etc",      "/lib",      "/lib32",
        "/lib64",     "/libx32",      "/opt",       "/proc",     "/run",      "/sbin",     "/sys",
        "/usr",       "/usr/bin",     "/usr/lib",   "/usr/lib32", "/usr/lib64", "/usr/libexec",
        "/usr/local", "/usr/sbin",    "/usr/share", "/var",      "/srv",
    };
    // Resolving first lets "/usr/" and "/usr/lib/.." match "/usr". The match is exact, so a folder
    // below a listed one counts only if it is listed too.
    const std::string normalised = posix_absolute(path, cwd);
    return std::find(system_dirs.begin(), system_dirs.end(), normalised) != system_dirs.end();
}

}  // namespace

std::string absolute_path(const std::string& path, const std::string& cwd, const PathRules& rules) {
    return rules.windows ? windows_absolute(path, cwd) : posix_absolute(path, cwd);
}

bool is_system_path(const std::string& path, const std::string& cwd, const PathRules& rules, const EnvLookup& env) {
    return rules.windows ? is_windows_system_path(path, cwd, env) : is_posix_system_path(path, cwd);
}

std::string strip_trailing_separators(const std::string& path, const PathRules& rules) {
    const bool windows = rules.windows;
    const char* separators = windows ? "/\\" : "/";
    const std::size_t last = path.find_last_not_of(separators);
    // A path of separators alone keeps one, so "///" stays a root as "/"; an empty path stays
    // empty.
    if (last == std::string::npos) return path.empty() ? path : path.substr(0, 1);
    // "C:\\" is the root of drive C:, "C:" its current folder: keep the separator.
    if (windows && last == 1 && has_drive_letter(path) && path.size() > 2) return path.substr(0, 3);
    return path.substr(0, last + 1);
}

bool ends_in_dot_component(const std::string& path, const PathRules& rules) {
    const bool windows = rules.windows;
    // Works on the path as written, since resolving would remove the very component looked for.
    // Stripping first makes "a/../" count like "a/..".
    std::string stripped = strip_trailing_separators(path, rules);
    // Without the drive, "C:.." leaves ".." and is recognised.
    if (windows && has_drive_letter(stripped)) stripped = stripped.substr(2);
    const std::size_t pos = stripped.find_last_of(windows ? "/\\" : "/");
    const std::string last = pos == std::string::npos ? stripped : stripped.substr(pos + 1);
    return last == "." || last == "..";
}

}  // namespace quiva
