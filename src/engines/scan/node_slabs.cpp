#include "engines/scan/node_slabs.h"

#include "platform/large_pages.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace quiva {

namespace {

constexpr std::size_t kSlabBytes = std::size_t{2} << 20;  // also the alignment: one large page
constexpr std::size_t kHeader = 64;
// Until its owner thread moves on, a block's count starts this high, so frees
// from other threads never take it to zero; the owner settles it when it leaves.
constexpr std::size_t kOpen = kSlabBytes;

struct Slab {
    std::atomic<std::size_t> live{kOpen};
    std::size_t used = kHeader;
    std::size_t cells = 0;  // owner only
};

void drop(Slab* slab, std::size_t count) {
    if (slab->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        slab->~Slab();
        ::operator delete(static_cast<void*>(slab), std::align_val_t(kSlabBytes));
    }
}

void close(Slab* slab) { drop(slab, kOpen - slab->cells); }

struct CurrentSlab {
    Slab* slab = nullptr;
    ~CurrentSlab() {
        if (slab) close(slab);
    }
};

thread_local CurrentSlab current;

}  // namespace

void* slab_allocate(std::size_t bytes) {
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > (kSlabBytes - kHeader) / 16) throw std::bad_alloc();
    Slab* slab = current.slab;
    if (!slab || slab->used + bytes > kSlabBytes) {
        void* memory = ::operator new(kSlabBytes, std::align_val_t(kSlabBytes));
        advise_large_pages(memory, kSlabBytes);
        Slab* fresh = new (memory) Slab();
        if (slab) close(slab);
        current.slab = slab = fresh;
    }
    void* cell = reinterpret_cast<char*>(slab) + slab->used;
    slab->used += bytes;
    ++slab->cells;
    return cell;
}

void slab_deallocate(void* p) noexcept {
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabBytes - 1));
    drop(slab, 1);
}

}  // namespace quiva
