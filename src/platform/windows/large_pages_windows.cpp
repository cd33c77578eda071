#include "platform/large_pages.h"

namespace quiva {

// Large pages need a privilege on Windows; ordinary pages serve.
void advise_large_pages(void*, std::size_t) noexcept {}

void prepare_for_writing(void*, std::size_t) noexcept {}

}  // namespace quiva
