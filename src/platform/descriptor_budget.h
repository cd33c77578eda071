#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quiva {

// How many folders the walks keep open at once. Every open folder holds one
// of the process's descriptors, whose limit (RLIMIT_NOFILE: 1024 by default
// on Linux) the program's files, sockets and other walks share.
struct DescriptorBudget {
    // The parallel scan, across all its threads: a quarter of the limit,
    // at most 256 (depth-first order keeps far fewer in use on real trees;
    // past the budget a folder is reopened through its parent).
    std::size_t scan = 256;
    // One removal walk's window: a 64th of the limit, at most 16. It runs
    // depth first on one thread and reopens deeper folders through ".." on
    // the way back up, so a short window costs little.
    std::size_t removal = 16;
};

// The budget for a descriptor limit; absent (no limit, or one unknown) gives
// the caps.
DescriptorBudget descriptor_budget_for(std::optional<std::uint64_t> open_file_limit);

// This process's budget, from its limit when first asked.
const DescriptorBudget& descriptor_budget();

// The process's soft limit of open descriptors; absent where there is none
// that a walk could reach.
std::optional<std::uint64_t> open_file_limit();

}  // namespace quiva
