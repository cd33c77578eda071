#pragma once

#include <map>
#include <string>
#include <vector>

namespace quiva {

// One block of /proc/cpuinfo: its "key : value" fields.
using CpuinfoBlock = std::map<std::string, std::string>;

// The processor blocks of a /proc/cpuinfo text, in file order. Blocks
// without a "processor" field (such as arm64's trailing summary) are kept
// too, because that is where some kernels put "Hardware" or "model name".
std::vector<CpuinfoBlock> parse_cpuinfo(const std::string& text);

}  // namespace quiva
