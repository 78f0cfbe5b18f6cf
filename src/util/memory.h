// Allocation wrappers over the heap, raw byte helpers, and the one check every allocation sized
// by the data goes through. Blocks come back zero-filled; a zero-sized request yields null;
// exhaustion of the small bookkeeping these wrappers serve ends the program ("Out of memory").
#pragma once

#include <cstddef>
#include <new>
#include <utility>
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

// The bytes this process can still be given: the smaller of the system's MemAvailable and
// what the address-space limit (ulimit -v) leaves beside the process's present size.
// SIZE_MAX when neither can be read.
std::size_t mem_available();
// True when count items of size bytes, held copies times at once (the result and the copies
// the operation makes on the way), fit in mem_available(). False when the product overflows.
// Requests under a few megabytes are let through unread: their failure is caught where they
// are made, and reading the system's figures for each would cost more than the allocation.
bool mem_fits(std::size_t count, std::size_t size, std::size_t copies = 1);
// Keeps what threads reserve of the address space small and fixed: no heaps of their own for
// threads (malloc gives each 64 MB however little it holds) and 2 MB stacks instead of 8 MB.
// Under an address-space limit (ulimit -v) how much of either was held (stacks are kept for
// reuse after their threads end) depended on how the threads happened to meet, and with it
// whether a command near the limit could have its memory. For programs to call first thing.
void mem_limit_thread_reserves();
// The address space the stack of a thread started now takes.
std::size_t mem_thread_stack_bytes();
// Makes an uncaught std::bad_alloc print "Out of memory" before the program ends, instead of
// the runtime's own text; for front ends to call once at start.
void mem_install_terminate_handler();
// Asks the system to back the whole large pages inside a block of bytes with large pages, so
// that the first touch of a big array costs a few page faults, not thousands. Only a hint.
void mem_advise_large_pages(void* block, std::size_t bytes);

// Sizes an array to n zero values, asking for large pages when it is big, with room for
// capacity values (at least n) that later growth fills without moving the array: the room
// beyond n stays untouched, so it costs no memory until it is used. Throws std::bad_alloc like
// resize.
template <class T>
void ft_size_array(std::vector<T>& a, std::size_t n, std::size_t capacity = 0) {
    capacity = capacity > n ? capacity : n;
    // Beyond the memory available the request would be granted lazily (the system overcommits)
    // and the program killed at the first touch: refuse it as the allocator would.
    if (!mem_fits(capacity, sizeof(T))) throw std::bad_alloc();
    a.clear();
    a.reserve(capacity);
    mem_advise_large_pages(a.data(), capacity * sizeof(T));
    a.resize(n);
}

// Makes into a copy of from, asking for large pages when it is big. Each value is written once:
// the fresh pages of a copy of millions of values cost more than the copying. Throws
// std::bad_alloc like assignment.
template <class T>
void mem_copy_array(const std::vector<T>& from, std::vector<T>& into) {
    std::vector<T> values;
    values.reserve(from.size());
    mem_advise_large_pages(values.data(), from.size() * sizeof(T));
    values.assign(from.begin(), from.end());
    into = std::move(values);
}
