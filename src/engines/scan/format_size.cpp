/*
 * Picks a unit by the base-1024 logarithm, scales the value and trims the printed decimals. The
 * unit is chosen before rounding, so 1048575 bytes prints as "1024.0 KB", not "1.0 MB".
 */
#include "engines/scan/format_size.h"

#include <cmath>
#include <cstdio>

namespace quiva {

std::string format_size(std::uint64_t size_bytes) {
    if (size_bytes == 0) return "0 B";
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    const double n = static_cast<double>(size_bytes);
    int i = static_cast<int>(std::floor(std::log(n) / std::log(1024.0)));
    // From 2^60 bytes on the exponent would be 6, past the table; held at 5, that size reads
    // "1024.0 PB".
    if (i > 5) i = 5;
    if (i < 0) i = 0;
    const double v = n / std::pow(1024.0, i);
    // printf rounds the exact binary value, exact ties to even.
    char text[64];
    int len = std::snprintf(text, sizeof text, "%.2f", v);
    if (len >= 2 && text[len - 1] == '0') --len;  // "5.00" -> "5.0", "1.50" -> "1.5"
    if (len >= 2 && text[len - 1] == '0' && text[len - 2] != '.') --len;
    return std::string(text, static_cast<std::size_t>(len)) + " " + units[i];
}

}  // namespace quiva
