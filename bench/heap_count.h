/*
 * Replaces global operator new and delete, in their plain, array, sized and aligned forms, with
 * versions that keep a running count of heap bytes in one atomic. counted_alloc adds the usable
 * size malloc reports for each new block. counted_free subtracts the same figure, read from the
 * pointer itself, so the count stays matched to the live blocks whatever size or alignment is
 * passed to delete.
 */
#pragma once
// Counts the heap the program holds, for benchmarks that report memory:
// every operator new and delete of the program goes through here. Include
// in exactly one source file of a benchmark program.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_heap {
inline std::atomic<std::size_t> g_current{0};

inline void* counted_alloc(std::size_t n, std::size_t align = 0) {
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        // posix_memalign serves over-aligned requests, and the std::free in counted_free releases
        // such blocks as well. A size of zero becomes one byte, so a distinct non-null pointer
        // comes back.
        if (posix_memalign(&p, align, n == 0 ? 1 : n) != 0) p = nullptr;
    } else {
        p = std::malloc(n == 0 ? 1 : n);
    }
    if (p == nullptr) throw std::bad_alloc();
    // Relaxed order is enough, since the counter orders no other memory.
    g_current.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

inline void counted_free(void* p) {
    if (p == nullptr) return;
    g_current.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

// Bytes held now.
inline std::size_t held() { return g_current.load(); }
}  // namespace bench_heap

void* operator new(std::size_t n) { return bench_heap::counted_alloc(n); }
void* operator new[](std::size_t n) { return bench_heap::counted_alloc(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    return bench_heap::counted_alloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return bench_heap::counted_alloc(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { bench_heap::counted_free(p); }
void operator delete[](void* p) noexcept { bench_heap::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { bench_heap::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_heap::counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { bench_heap::counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench_heap::counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { bench_heap::counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { bench_heap::counted_free(p); }
