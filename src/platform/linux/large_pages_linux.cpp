#include "platform/large_pages.h"

#include <sys/mman.h>

namespace quiva {

void advise_large_pages(void* block, std::size_t bytes) noexcept { ::madvise(block, bytes, MADV_HUGEPAGE); }

void prepare_for_writing(void* piece, std::size_t bytes) noexcept {
    ::madvise(piece, bytes, MADV_POPULATE_WRITE);  // kernels before 5.14 refuse it: the faults come as before
}

}  // namespace quiva
