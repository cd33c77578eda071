#include "platform/path_rules.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace quiva {
namespace {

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
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

bool has_drive_letter(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits "C:\x" into ("C:", "\x") and "\\server\share\x" into ("\\server\share", "\x").
std::pair<std::string, std::string> split_windows_drive(const std::string& p) {
    if (has_drive_letter(p)) return {p.substr(0, 2), p.substr(2)};
    if (p.size() > 2 && p[0] == '\\' && p[1] == '\\' && p[2] != '\\') {
        std::size_t server_end = p.find('\\', 2);
        if (server_end == std::string::npos) return {p, ""};
        std::size_t share_end = p.find('\\', server_end + 1);
        if (share_end == std::string::npos) return {p, ""};
        return {p.substr(0, share_end), p.substr(share_end)};
    }
    return {"", p};
}

}  // namespace

std::string posix_absolute(const std::string& path, const std::string& cwd) {
    std::string joined = !path.empty() && path[0] == '/' ? path : cwd + "/" + path;
    std::string out;
    for (const std::string& part : resolve_components(joined, '/')) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string windows_absolute(const std::string& path, const std::string& cwd) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string c = cwd;
    std::replace(c.begin(), c.end(), '/', '\\');
    auto [cwd_drive, cwd_rest] = split_windows_drive(c);
    auto [drive, rest] = split_windows_drive(p);

    std::string full;
    if (drive.empty()) {
        full = !rest.empty() && rest[0] == '\\' ? cwd_drive + rest : c + "\\" + rest;
    } else if (!rest.empty() && rest[0] == '\\') {
        full = p;
    } else if (ascii_lower(drive) == ascii_lower(cwd_drive)) {
        full = c + "\\" + rest;
    } else {
        full = drive + "\\" + rest;
    }

    auto [full_drive, full_rest] = split_windows_drive(full);
    std::string out = full_drive;
    std::vector<std::string> parts = resolve_components(full_rest, '\\');
    if (parts.empty()) return out + "\\";
    for (const std::string& part : parts) out += "\\" + part;
    return out;
}

bool is_windows_system_path(const std::string& path, const std::string& cwd, const EnvLookup& env) {
    auto value = [&](const char* name, const char* fallback) {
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
    const std::string normalised = posix_absolute(path, cwd);
    return std::find(system_dirs.begin(), system_dirs.end(), normalised) != system_dirs.end();
}

std::string last_path_component(const std::string& path) {
    std::size_t pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string strip_trailing_separators(const std::string& path, bool windows) {
    const char* separators = windows ? "/\\" : "/";
    const std::size_t last = path.find_last_not_of(separators);
    if (last == std::string::npos) return path.empty() ? path : path.substr(0, 1);
    // "C:\\" is the root of drive C:, "C:" its current folder: keep the separator.
    if (windows && last == 1 && has_drive_letter(path) && path.size() > 2) return path.substr(0, 3);
    return path.substr(0, last + 1);
}

bool ends_in_dot_component(const std::string& path, bool windows) {
    std::string stripped = strip_trailing_separators(path, windows);
    if (windows && has_drive_letter(stripped)) stripped = stripped.substr(2);
    const std::size_t pos = stripped.find_last_of(windows ? "/\\" : "/");
    const std::string last = pos == std::string::npos ? stripped : stripped.substr(pos + 1);
    return last == "." || last == "..";
}

}  // namespace quiva
