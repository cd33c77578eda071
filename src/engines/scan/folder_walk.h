#pragma once

// Reading the user's folders outside a scan (a listing, a search) the way the
// scan reads them: one enumeration per folder through DirListing, sub-folders
// opened relative to their parent without following links, and folders of
// another file system left unentered.

#include "platform/dir_listing.h"
#include "platform/path_rules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quiva {

struct FolderEntry {
    std::string name;  // exact bytes
    bool is_directory = false;
    std::uint64_t size = 0;    // a file's own size; 0 for a folder
    bool other_mount = false;  // a folder of another file system (never entered)
};

// One folder's entries in listing order; absent when it cannot be read or on a stop.
std::optional<std::vector<FolderEntry>> read_folder(DirListing& listing, const std::string& path,
                                                    std::stop_token stop = {});

// Visits `top` and every folder below it on its file system, a folder before
// its sub-folders, sub-folders in listing order. Folders that cannot be read
// are skipped. Iterative: depth is no limit. A stop ends the walk between two folders.
using FolderVisit = std::function<void(const std::string& path, const std::vector<FolderEntry>& entries)>;
void walk_folders(DirListing& listing, const std::string& top, const PathRules& rules, const FolderVisit& visit,
                  std::stop_token stop = {});

}  // namespace quiva
