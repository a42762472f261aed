#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// glibc's own entry points, under the names that the interposed ones below forward to.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *memory, std::size_t size);
extern "C" void __libc_free(void *memory);

namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace

uint64_t frameinput::bench::ReadAllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

// Defined in the program, these take the place of the C library's for every module of the
// process, the library under test included.
extern "C" void *malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t count, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *memory, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(memory, size);
}
extern "C" void free(void *memory) { __libc_free(memory); }

void *operator new(std::size_t size) {
    if (void *memory = malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return operator new(size); }
void operator delete(void *memory) noexcept { free(memory); }
void operator delete[](void *memory) noexcept { free(memory); }
void operator delete(void *memory, std::size_t) noexcept { free(memory); }
void operator delete[](void *memory, std::size_t) noexcept { free(memory); }
