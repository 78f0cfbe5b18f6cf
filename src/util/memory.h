// Allocation wrappers over the heap and raw byte helpers.
// Blocks come back zero-filled; a zero-sized request yields null; exhaustion ends the program.
#pragma once

#include <cstddef>
#include <vector>

// A zero-filled block of count bytes, or null for 0.
void* mem_alloc(std::size_t count);
// A zero-filled block of count * size bytes, or null when the product is 0 (or overflows).
void* mem_alloc_array(std::size_t count, std::size_t size);
// The block resized with its contents kept; null block allocates, size 0 frees and yields null.
void* mem_realloc(void* block, std::size_t size);
void mem_free(void* block);
void mem_copy(const void* source, void* destination, std::size_t count);
void mem_zero(void* block, std::size_t count);

// Asks the system to back the whole large pages inside a block of bytes with large pages, so
// that the first touch of a big array costs a few page faults, not thousands. Only a hint.
void mem_advise_large_pages(void* block, std::size_t bytes);

// Sizes an array to n zero values, asking for large pages when it is big. Throws
// std::bad_alloc like resize.
template <class T>
void ft_size_array(std::vector<T>& a, std::size_t n) {
    a.clear();
    a.reserve(n);
    mem_advise_large_pages(a.data(), n * sizeof(T));
    a.resize(n);
}
