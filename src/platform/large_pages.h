#pragma once

#include <cstddef>

namespace quiva {

// Tells the system that a large, aligned block will be filled densely, so it may
// back it with large pages (far fewer page faults). A hint: ignored where unsupported.
void advise_large_pages(void* block, std::size_t bytes) noexcept;

// Maps a page-aligned piece about to be written, in one call instead of a
// fault per page. A hint: ignored where unsupported.
void prepare_for_writing(void* piece, std::size_t bytes) noexcept;

}  // namespace quiva
