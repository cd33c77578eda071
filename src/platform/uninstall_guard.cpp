/*
 * Decides from path text alone whether a folder may be deleted directly, and builds the lists of
 * protected places for POSIX and Windows. The folder and each guard entry are brought to the same
 * normal form, a root plus components, and then compared component by component. The checks run in
 * a fixed order and the first match supplies the phrase returned. The disk is not consulted, so
 * symbolic links are not resolved.
 */
#include "platform/uninstall_guard.h"

#include <algorithm>

namespace quiva {

namespace {

const char* const kNotAbsolute = "不完整的路径";
const char* const kRoot = "文件系统或驱动器的根目录";
const char* const kHome = "用户主目录或其中的文件夹";
const char* const kSharedBinaries = "共享的程序目录";
const char* const kSystem = "系统目录";

// An absolute path in comparable form: `parts` holds no empty, "." or ".." component, and Windows
// text is lower-cased. Empty `parts` means the path is the root itself.
struct NormalPath {
    std::string root;  // "/", "c:" or "\\server\share"
    std::vector<std::string> parts;

    bool operator==(const NormalPath&) const = default;
};

// Folds A to Z only, so the bytes of non-ASCII UTF-8 characters pass through unchanged whatever
// the locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text;
}

// Resolves components as it splits: "/usr//./lib/../bin/" gives "usr", "bin". A ".." with nothing
// before it is dropped, so the result cannot climb above the root.
std::vector<std::string> split_components(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    auto flush = [&] {
        if (current.empty() || current == ".") {
        } else if (current == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(current);
        }
        current.clear();
    };
    for (char c : text) {
        if (c == separator) {
            flush();
        } else {
            current += c;
        }
    }
    // The last component has no separator after it and is added here; after a trailing separator
    // `current` is empty and nothing is added.
    flush();
    return parts;
}

std::optional<NormalPath> normalise_posix(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    return NormalPath{"/", split_components(path, '/')};
}

std::optional<NormalPath> normalise_windows(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = lowered(path);
    // The longer prefix is tried first because the shorter one matches it too and would leave
    // "unc\server\share" without its leading backslashes. It is spelled in lower case since the
    // path has already been lowered.
    if (path.rfind("\\\\?\\unc\\", 0) == 0) {
        path = "\\\\" + path.substr(8);
    } else if (path.rfind("\\\\?\\", 0) == 0) {
        path = path.substr(4);
    }
    if (path.rfind("\\\\", 0) == 0) {
        auto parts = split_components(path.substr(2), '\\');
        if (parts.size() < 2) return std::nullopt;
        // Server and share together form the root, so "\\srv\data" has no parts and counts as a
        // root, while "\\srv\data\x" has one.
        NormalPath normal{"\\\\" + parts[0] + "\\" + parts[1], {}};
        normal.parts.assign(parts.begin() + 2, parts.end());
        return normal;
    }
    const bool drive = path.size() >= 2 && path[1] == ':' && path[0] >= 'a' && path[0] <= 'z';
    // "c:" alone passes as the drive's root, but "c:x" depends on that drive's current folder and
    // so is not absolute.
    if (!drive || (path.size() > 2 && path[2] != '\\')) return std::nullopt;
    return NormalPath{path.substr(0, 2), split_components(path.substr(2), '\\')};
}

std::optional<NormalPath> normalise(const std::string& path, bool windows) {
    return windows ? normalise_windows(path) : normalise_posix(path);
}

// Whole components are compared, so "/usr" is no ancestor of "/usrlocal". The size test also keeps
// std::equal from reading past the end of `path.parts`.
bool is_proper_ancestor(const NormalPath& ancestor, const NormalPath& path) {
    return ancestor.root == path.root && ancestor.parts.size() < path.parts.size() &&
           std::equal(ancestor.parts.begin(), ancestor.parts.end(), path.parts.begin());
}

bool is_within(const NormalPath& tree, const NormalPath& path) {
    return tree == path || is_proper_ancestor(tree, path);
}

bool is_direct_child(const NormalPath& parent, const NormalPath& path) {
    return is_proper_ancestor(parent, path) && path.parts.size() == parent.parts.size() + 1;
}

// Entries that are empty or not absolute are left out and match nothing.
std::vector<NormalPath> normalise_all(const std::vector<std::string>& paths, bool windows) {
    std::vector<NormalPath> out;
    for (const auto& path : paths) {
        if (auto normal = normalise(path, windows)) out.push_back(*normal);
    }
    return out;
}

}  // namespace

std::optional<std::string> direct_deletion_refusal(const std::string& folder, const DeletionGuard& guard) {
    const bool windows = guard.windows_paths;
    const auto path = normalise(folder, windows);
    if (!path) return kNotAbsolute;

    if (path->parts.empty()) return kRoot;
    for (const auto& mount : normalise_all(guard.mount_points, windows)) {
        if (mount == *path) return kRoot;
    }

    // `path` stands in the tree position here, which refuses the home and everything above it.
    // With home "/home/ann", "/home" and "/home/ann/apps" are refused, while "/home/ann/apps/tool"
    // passes on to the later checks.
    if (const auto home = normalise(guard.home, windows)) {
        if (is_within(*path, *home) || is_direct_child(*home, *path)) return kHome;
    }
    for (const auto& users : normalise_all(guard.users_folders, windows)) {
        if (is_direct_child(users, *path)) return kHome;
    }

    // back() needs at least one component, which the root check above ensures.
    const std::string& last = path->parts.back();
    if (last == "bin" || last == "sbin") return kSharedBinaries;

    // A tree blocks in both directions: "/etc/x" lies below one, and "/usr" lies above
    // "/usr/include".
    for (const auto& tree : normalise_all(guard.system_trees, windows)) {
        if (is_within(tree, *path) || is_proper_ancestor(*path, tree)) return kSystem;
    }
    // Unlike a tree, a system folder does not cover what is below it: "/opt" is refused,
    // "/opt/tool" is not.
    for (const auto& system : normalise_all(guard.system_folders, windows)) {
        if (is_within(*path, system)) return kSystem;
    }
    return std::nullopt;
}

DeletionGuard posix_deletion_guard(const std::string& home, const std::vector<std::string>& mount_points,
                                   const std::string& temp_dir) {
    DeletionGuard guard;
    guard.home = home;
    guard.users_folders = {"/home"};
    guard.mount_points = mount_points;
    guard.system_trees = {"/proc", "/sys",     "/dev",     "/etc",         "/boot",        "/run",
                          "/lib",  "/lib32",   "/lib64",   "/libx32",      "/usr/include", "/usr/libexec",
                          "/var/lib", "/var/log", "/var/cache", "/var/spool", "/lost+found"};
    guard.system_folders = {"/usr",       "/usr/lib",       "/usr/lib32",      "/usr/lib64",
                            "/usr/share", "/usr/src",       "/usr/games",      "/usr/local",
                            "/usr/local/lib", "/usr/local/share", "/usr/local/games", "/usr/local/etc",
                            "/opt",       "/var",           "/var/opt",        "/var/tmp",
                            "/tmp",       "/srv",           "/mnt",            "/media",
                            "/root",      "/snap"};
    if (!temp_dir.empty()) guard.system_folders.push_back(temp_dir);
    return guard;
}

// A variable set to empty text counts as unset. The drive feeds the other defaults: with
// SystemDrive "D:" and no SystemRoot, the tree is "D:\Windows".
DeletionGuard windows_deletion_guard(const EnvLookup& env) {
    auto value_or = [&](const char* name, const std::string& fallback) {
        auto value = env(name);
        return (value && !value->empty()) ? *value : fallback;
    };
    const std::string drive = value_or("SystemDrive", "C:");
    DeletionGuard guard;
    guard.windows_paths = true;
    guard.home = value_or("USERPROFILE", "");
    guard.users_folders = {drive + "\\Users"};
    guard.system_trees = {value_or("SystemRoot", drive + "\\Windows")};
    guard.system_folders = {value_or("ProgramFiles", drive + "\\Program Files"),
                            value_or("ProgramFiles(x86)", drive + "\\Program Files (x86)"),
                            value_or("ProgramData", drive + "\\ProgramData"),
                            value_or("PUBLIC", drive + "\\Users\\Public")};
    for (const char* name : {"TEMP", "TMP", "APPDATA", "LOCALAPPDATA"}) {
        if (auto value = env(name); value && !value->empty()) guard.system_folders.push_back(*value);
    }
    if (!guard.home.empty()) {
        // Protects the per-user programs folder itself, while a program's own folder inside it
        // stays deletable.
        guard.system_folders.push_back(guard.home + "\\AppData\\Local\\Programs");
    }
    return guard;
}

}  // namespace quiva
