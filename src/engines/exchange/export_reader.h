#pragma once

#include "platform/path_rules.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>

namespace quiva {

class ScanArena;

struct ImportLimits {
    std::size_t max_depth = 1'000'000;     // folders inside folders
    std::size_t max_root_name = 1 << 16;   // bytes of the start's path
    std::uint64_t max_entries = 1'000'000'000;
};

struct ImportResult {
    // The tree in the same storage a scan gives (sizes summed, children sorted,
    // allocated space recorded); null when the file could not be read, then
    // `error` says why and where.
    std::shared_ptr<ScanArena> arena;
    std::string error;
    std::string program;   // the metadata's progname
    bool partial = false;  // the writer marked its scan as cut short
};

// Reads a disk-usage export (`[1,minor,{metadata},[{root},…]]`, plain or gzip)
// as quiva-scan, ncdu and gdu write it. One pass, no document kept and no
// recursion: memory grows with the tree and the widest open folder, never with
// nesting on the call stack. A file with several links counts once by device
// and inode. `progress(bytes)` is called now and then with the input bytes
// taken; a false return cancels. Errors name the byte offset in the JSON text.
ImportResult import_export(std::istream& in, PathRules rules, const std::function<bool(std::uint64_t)>& progress = {},
                           const ImportLimits& limits = {});

}  // namespace quiva
