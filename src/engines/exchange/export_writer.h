#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace quiva {

class ScanArena;

// What the file says about itself beside the tree.
struct ExportHeader {
    std::string program = "quiva-scan";
    std::string version;
    std::int64_t timestamp = 0;  // seconds since 1970
    bool partial = false;        // the scan was cut short: folders are missing
};

// Writes a finished scan in the disk-usage exchange format
// (`[1,2,{metadata},[{root info},…]]`) straight from its arena, one entry at a
// time: each entry's own length and allocated space, the inode and link count
// of files with several links, the device of the start and of every folder on
// another device than its parent, mount points left unentered as
// `excluded:"otherfs"`, unreadable folders as `read_error`, links, pipes,
// sockets and devices as `notreg`. Names are written as their bytes, only `"`,
// `\` and control characters escaped, so names that are not UTF-8 survive.
// `root_name` is the start's absolute path. The arena must record usage.
void write_export(std::ostream& out, const ScanArena& arena, const std::string& root_name,
                  const ExportHeader& header);

}  // namespace quiva
