/*
 * Replaces the program's global new and delete with a malloc-based pair. The pair keeps a running
 * total of live heap bytes and its high-water mark, which the bench functions read and reset.
 */
#include "bench/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_heap{0};
std::atomic<long long> g_heapPeak{0};

// Each block carries its size in front of it (16 bytes keep the alignment).
void* Allocate(std::size_t n) {
    // n = 100 asks malloc for 116 bytes: the size sits in the first 16, and the caller gets the
    // address 16 bytes in.
    auto* p = static_cast<std::size_t*>(std::malloc(n + 16));
    if (!p) throw std::bad_alloc();
    *p = n;
    const long long now = g_heap += static_cast<long long>(n);
    long long peak = g_heapPeak.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once the stored peak is at
    // least now.
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<char*>(p) + 16;
}

void Release(void* q) {
    if (!q) return;
    auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(q) - 16);
    g_heap -= static_cast<long long>(*p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace bench {
long long HeapBytes() { return g_heap.load(); }
long long HeapPeak() { return g_heapPeak.load(); }
void ResetHeapPeak() { g_heapPeak = g_heap.load(); }
}  // namespace bench
