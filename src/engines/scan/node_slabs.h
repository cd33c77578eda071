#pragma once

#include <cstddef>

namespace quiva {

// Memory for the nodes the walk makes, carved from large blocks: half a million
// small allocations from several threads would otherwise grow the heap a page
// at a time. A block goes back when its last node is freed, on any thread.
void* slab_allocate(std::size_t bytes);
void slab_deallocate(void* p) noexcept;

// For std::allocate_shared: node and control block in one slab cell.
template <class T>
struct SlabAllocator {
    using value_type = T;
    static_assert(alignof(T) <= 8, "slab cells are 8-byte aligned");

    SlabAllocator() = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(slab_allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { slab_deallocate(p); }

    template <class U>
    bool operator==(const SlabAllocator<U>&) const noexcept { return true; }
};

}  // namespace quiva
