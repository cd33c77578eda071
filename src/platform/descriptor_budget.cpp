/*
 * Turns the open-file limit into clamped shares for the walks, computed once per process.
 */
#include "platform/descriptor_budget.h"

#include <algorithm>

namespace quiva {

DescriptorBudget descriptor_budget_for(std::optional<std::uint64_t> open_file_limit) {
    const DescriptorBudget caps;
    if (!open_file_limit) return caps;
    // A limit of 256 gives scan 64 and removal 4; 20 divides to 5 and 0, raised to 16 and 4.
    const auto share = [&](std::uint64_t divisor, std::size_t floor, std::size_t cap) {
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(*open_file_limit / divisor, floor, cap));
    };
    return {share(4, 16, caps.scan), share(64, 4, caps.removal)};
}

const DescriptorBudget& descriptor_budget() {
    static const DescriptorBudget budget = descriptor_budget_for(open_file_limit());
    return budget;
}

}  // namespace quiva
