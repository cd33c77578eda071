#pragma once

#include "engines/browse/subtree_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quiva {

struct LargeFile {
    std::string path;  // exact bytes
    std::uint64_t size = 0;
    std::size_t name_at = 0;  // where the name starts in `path`

    std::string name() const { return path.substr(name_at); }
    // Its folder, without a separator at the end except for a root ("/", "C:\\").
    std::string folder() const;
};

// The `count` largest files anywhere below the view's folder, largest first;
// among equal sizes the one the walk met first. Files of 0 bytes
// and second links to a file counted elsewhere are left out. Keeps only
// `count` candidates while it walks (no full sort). Empty when `cancelled`
// returns true (polled now and then).
std::vector<LargeFile> largest_files(const SubtreeView& view, std::size_t count,
                                     const std::function<bool()>& cancelled = nullptr);

}  // namespace quiva
