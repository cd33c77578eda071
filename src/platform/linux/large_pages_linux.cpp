#include "platform/large_pages.h"

#include <sys/mman.h>

namespace quiva {

void advise_large_pages(void* block, std::size_t bytes) noexcept { ::madvise(block, bytes, MADV_HUGEPAGE); }

}  // namespace quiva
