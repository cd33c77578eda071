#pragma once

#include <cstdint>
#include <string>

namespace quiva {

// The disk pages' size text: "0 B", "1.0 B", "1.5 KB", "931.32 GB", "1024.0 PB".
// Unit from a double-precision logarithm base 1024 (at most PB), value rounded to
// two decimals (ties to even), trailing zeros dropped down to one decimal.
std::string format_size(std::uint64_t size_bytes);

}  // namespace quiva
