/*
 * Reports the process's soft limit on open descriptors, or nothing when it is unlimited or
 * unreadable.
 */
#include "platform/descriptor_budget.h"

#include <sys/resource.h>

namespace quiva {

std::optional<std::uint64_t> open_file_limit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace quiva
