/*
 * Computes one-decimal percentages and creates the Windows statistics object.
 */
#include "platform/windows/windows_system_stats.h"

#include <cmath>

namespace quiva {

double percent_of(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0.0;
    // 1 of 3 gives 333.3, rounded to 333, then 33.3.
    return std::round(static_cast<double>(part) / static_cast<double>(whole) * 1000.0) / 10.0;
}

std::shared_ptr<SystemStats> default_system_stats() { return std::make_shared<WindowsSystemStats>(); }

}  // namespace quiva
