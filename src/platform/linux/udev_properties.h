#pragma once

#include <map>
#include <string>

namespace quiva {

// The E: properties udev recorded for a block device ("b{major}:{minor}") below
// `root`/run/udev/data; empty when udev keeps no database (as on many VMs).
std::map<std::string, std::string> udev_block_properties(const std::string& root, const std::string& numbers);

// udev's *_ENC values escape bytes as \xHH.
std::string udev_decode(const std::string& encoded);

}  // namespace quiva
