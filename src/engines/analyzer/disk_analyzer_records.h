#pragma once

#include "engines/analyzer/disk_analyzer.h"

namespace quiva {

// One entry of a directory listing; its full path is the listing's prefix plus the name.
struct DiskAnalyzer::ListingEntry {
    std::string name;
    bool is_dir = false;
    std::uint64_t size = 0;  // 0 for a directory
};

struct DiskAnalyzer::DirListingResult {
    std::shared_ptr<const std::string> prefix;  // the directory's path with one trailing separator
    std::vector<ListingEntry> entries;          // listing order
    std::uint64_t immediate_size = 0;           // the entries that are not directories

    std::string full_path(const ListingEntry& entry) const { return *prefix + entry.name; }
};

}  // namespace quiva
