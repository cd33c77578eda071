#pragma once

// File-system questions the disk browser asks directly (not through the scan
// tree). Paths are exact bytes. Built on std::filesystem only, so no Qt here.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quiva {

// One folder as the top-down walk visits it: its path and its entry names,
// folders (symbolic links to folders included) apart from everything else,
// each in listing order.
struct WalkedFolder {
    std::string path;
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Visits `top` and every folder below it, a folder before its sub-folders and
// sub-folders in listing order, without entering symbolic links to folders.
// Folders that cannot be listed are skipped. Iterative: depth is no limit.
// A stop request ends the walk between two entries.
void walk_top_down(const std::string& top, const std::function<void(const WalkedFolder&)>& visit,
                   std::stop_token stop = {});

// One folder's entries, each with its own size for a file (links not followed,
// 0 for anything but a regular file) and 0 for a folder (only real folders
// count as folders). Absent when the folder cannot be listed or on a stop request.
struct ListedEntry {
    std::string name;
    bool is_directory;
    std::uint64_t size;
};
std::optional<std::vector<ListedEntry>> list_folder(const std::string& path, std::stop_token stop = {});

// Last modification, seconds since the epoch, links followed; absent when unreadable.
std::optional<std::int64_t> modification_time(const std::string& path);
// True when `path` names an existing folder (links followed).
bool is_existing_directory(const std::string& path);
// True when `path` exists (links followed; a dangling link does not).
bool path_exists(const std::string& path);
// Size of an existing file, links followed (0 for a non-regular one); absent
// when it cannot be read.
std::optional<std::uint64_t> existing_file_size(const std::string& path);

}  // namespace quiva
