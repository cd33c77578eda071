/*
 * Cuts a text into blocks at blank lines and gathers the fields of each block in a map, where a
 * repeated key keeps its last value.
 */
#include "platform/linux/cpuinfo.h"

#include "platform/linux/sysfs_text.h"

namespace quiva {

std::vector<CpuinfoBlock> parse_cpuinfo(const std::string& text) {
    std::vector<CpuinfoBlock> blocks;
    CpuinfoBlock current;
    for (const auto& line : sysfs::split_lines(text)) {
        if (sysfs::trim(line).empty()) {
            if (!current.empty()) blocks.push_back(std::move(current));
            // A moved-from map has no promised content, so it is emptied before the next block.
            current.clear();
            continue;
        }
        std::string key, value;
        if (sysfs::split_key_value(line, ':', key, value)) current[key] = value;
    }
    // The text may end without a blank line.
    if (!current.empty()) blocks.push_back(std::move(current));
    return blocks;
}

}  // namespace quiva
