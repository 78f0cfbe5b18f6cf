#include "util/memory.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void out_of_memory(std::size_t count) {
    std::fprintf(stderr, "Out of memory: could not allocate %zu bytes\n", count);
    std::abort();
}

}  // namespace

void* mem_alloc(std::size_t count) {
    if (count == 0) return nullptr;
    void* block = std::calloc(1, count);
    if (!block) out_of_memory(count);
    return block;
}

void* mem_alloc_array(std::size_t count, std::size_t size) {
    if (count == 0 || size == 0) return nullptr;
    if (count > std::numeric_limits<std::size_t>::max() / size) out_of_memory(count);
    void* block = std::calloc(count, size);
    if (!block) out_of_memory(count * size);
    return block;
}

void* mem_realloc(void* block, std::size_t size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, size);
    if (!grown) out_of_memory(size);
    return grown;
}

void mem_free(void* block) { std::free(block); }

void mem_copy(const void* source, void* destination, std::size_t count) {
    if (count) std::memmove(destination, source, count);
}

void mem_zero(void* block, std::size_t count) {
    if (count) std::memset(block, 0, count);
}

void mem_advise_large_pages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    if (!block || bytes < 2 * kHuge) return;
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (p + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (p + bytes) & ~(kHuge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
