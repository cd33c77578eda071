#include "platform/descriptor_budget.h"

namespace quiva {

// Windows has no small per-process handle limit; the caps apply.
std::optional<std::uint64_t> open_file_limit() { return std::nullopt; }

}  // namespace quiva
