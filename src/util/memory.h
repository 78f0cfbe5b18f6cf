// Allocation wrappers over the heap and raw byte helpers.
// Blocks come back zero-filled; a zero-sized request yields null; exhaustion ends the program.
#pragma once

#include <cstddef>

// A zero-filled block of count bytes, or null for 0.
void* mem_alloc(std::size_t count);
// A zero-filled block of count * size bytes, or null when the product is 0 (or overflows).
void* mem_alloc_array(std::size_t count, std::size_t size);
// The block resized with its contents kept; null block allocates, size 0 frees and yields null.
void* mem_realloc(void* block, std::size_t size);
void mem_free(void* block);
void mem_copy(const void* source, void* destination, std::size_t count);
void mem_zero(void* block, std::size_t count);
