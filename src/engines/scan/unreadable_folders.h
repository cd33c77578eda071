#pragma once

#include "engines/scan/scan_arena.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quiva {

struct UnreadableFolderPath {
    std::string path;    // exact bytes
    std::string reason;  // the system's text; empty when it gave none
};

// The first `limit` folders of the tree that could not be listed, in the
// order the tree lists them (largest first), with why. Iterative.
std::vector<UnreadableFolderPath> unreadable_folder_paths(const ScanArena& arena, std::size_t limit);

}  // namespace quiva
