/*
 * Builds the list of places where the program's desktop entry may lie, from environment variables
 * and the user-dirs.dirs file. The user's data folder comes first, then the data folders of the
 * system, then the desktop folder. Nothing checks that the entries exist, and a folder named twice
 * is listed twice.
 */
#include "platform/linux/xdg_desktop_entries.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace quiva {

namespace {

const char* const kEntryName = "quiva.desktop";

// A relative value counts as unset, so the caller's fallback applies.
std::optional<std::string> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

std::vector<std::string> split_colons(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    // The added colon ends the last part, which would otherwise be lost. Empty and relative parts
    // are dropped: "/a::b:/c" gives "/a" and "/c".
    for (char c : text + ":") {
        if (c != ':') {
            current += c;
            continue;
        }
        if (!current.empty() && current[0] == '/') parts.push_back(current);
        current.clear();
    }
    return parts;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" as xdg-user-dirs writes it.
std::optional<std::string> desktop_from_user_dirs(const std::string& config_home, const std::string& home) {
    std::ifstream file(config_home + "/user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=";
    // A file that cannot be opened runs the loop zero times and ends in nullopt.
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // The file is shell syntax, but only a leading $HOME is expanded: with home "/home/u",
        // "$HOME/Desktop" becomes "/home/u/Desktop". A value still not absolute is passed over and
        // the search goes on.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> program_desktop_entries() {
    const std::string home = absolute_env("HOME").value_or("");
    std::vector<std::string> entries;
    if (auto data_home = absolute_env("XDG_DATA_HOME")) {
        entries.push_back(*data_home + "/applications/" + kEntryName);
    } else if (!home.empty()) {
        entries.push_back(home + "/.local/share/applications/" + kEntryName);
    }

    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset and gets the same default folders.
    const std::string dirs = (data_dirs != nullptr && data_dirs[0] != '\0') ? data_dirs : "/usr/local/share:/usr/share";
    for (const auto& dir : split_colons(dirs)) entries.push_back(dir + "/applications/" + kEntryName);

    const std::string config_home =
        absolute_env("XDG_CONFIG_HOME").value_or(home.empty() ? std::string() : home + "/.config");
    auto desktop = config_home.empty() ? std::nullopt : desktop_from_user_dirs(config_home, home);
    // The user-dirs.dirs entry wins; the environment variable is asked only when the file gives
    // none, and ~/Desktop comes last.
    if (!desktop) desktop = absolute_env("XDG_DESKTOP_DIR");
    if (!desktop && !home.empty()) desktop = home + "/Desktop";
    if (desktop) entries.push_back(*desktop + "/" + kEntryName);
    return entries;
}

}  // namespace quiva
