/*
 * Wraps the C allocator so that a failed request ends the process with a message instead of
 * returning null, and estimates beforehand whether a large one would fit. The estimate takes the
 * smaller of what the system and the address-space limit leave. It reserves nothing, so an
 * allocation that follows can still fail. The remaining functions adjust process-wide thread
 * defaults, report uncaught exceptions and ask for huge pages.
 */
#include "util/memory.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

namespace {

// Stands for "no figure". As the largest value it drops out of the minimum in mem_available(), and
// when neither source gives a figure mem_fits() refuses only on overflow.
constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();
// Below this many bytes a request is not checked against the system's figures.
constexpr std::size_t kSmallRequest = std::size_t{4} << 20;
constexpr std::size_t kSmallThreadStack = std::size_t{2} << 20;

[[noreturn]] void out_of_memory(std::size_t count) {
    std::fprintf(stderr, "Out of memory: could not allocate %zu bytes\n", count);
    std::abort();
}

// MemAvailable from /proc/meminfo in bytes; kUnknown when the file or the line is missing.
std::size_t system_available() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return kUnknown;
    char line[256];
    std::size_t result = kUnknown;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            result = kb > kUnknown / 1024 ? kUnknown : static_cast<std::size_t>(kb * 1024);
            break;
        }
    }
    std::fclose(f);
    return result;
}

// What RLIMIT_AS leaves beside the process's present virtual size; kUnknown without a limit.
std::size_t address_space_left() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return kUnknown;
    unsigned long long pages = 0;
    const bool read = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    if (!read) return kUnknown;
    const long page = sysconf(_SC_PAGESIZE);
    const unsigned long long used = pages * static_cast<unsigned long long>(page > 0 ? page : 4096);
    // The limit may lie below what is already mapped, and the unsigned subtraction would then wrap
    // to a huge figure.
    if (used >= limit.rlim_cur) return 0;
    return static_cast<std::size_t>(limit.rlim_cur - used);
}

void terminate_handler() {
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the handler learns the exception's type; other types get no
            // message here, and every path ends in abort().
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            std::fputs("Out of memory\n", stderr);
        } catch (...) {
        }
    }
    std::abort();
}

}  // namespace

// The block comes zeroed. Null means a request for 0 bytes, not a failure.
void* mem_alloc(std::size_t count) {
    if (count == 0) return nullptr;
    void* block = std::calloc(1, count);
    if (!block) out_of_memory(count);
    return block;
}

void* mem_alloc_array(std::size_t count, std::size_t size) {
    if (count == 0 || size == 0) return nullptr;
    // Dividing first keeps the product from wrapping; the message then gives the element count, as
    // the byte count does not fit the type.
    if (count > std::numeric_limits<std::size_t>::max() / size) out_of_memory(count);
    void* block = std::calloc(count, size);
    if (!block) out_of_memory(count * size);
    return block;
}

// Unlike mem_alloc(), this leaves the added bytes unset when a block grows. Size 0 frees the
// block.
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
    // memmove allows the two ranges to overlap. Note that the source comes first, the reverse of
    // the C order.
    if (count) std::memmove(destination, source, count);
}

void mem_zero(void* block, std::size_t count) {
    if (count) std::memset(block, 0, count);
}

std::size_t mem_available() {
    const std::size_t system = system_available();
    const std::size_t left = address_space_left();
    return system < left ? system : left;
}

bool mem_fits(std::size_t count, std::size_t size, std::size_t copies) {
    if (count == 0 || size == 0 || copies == 0) return true;
    // A total too large for size_t cannot fit, so overflow answers false before the product is
    // formed.
    if (count > kUnknown / size || count * size > kUnknown / copies) return false;
    const std::size_t bytes = count * size * copies;
    if (bytes < kSmallRequest) return true;
    return bytes <= mem_available();
}

void mem_limit_thread_reserves() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    // The present defaults are read first so that only the stack size changes; threads already
    // running keep theirs.
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_setstacksize(&attr, kSmallThreadStack);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
#endif
}

std::size_t mem_thread_stack_bytes() {
    std::size_t bytes = std::size_t{8} << 20;  // the usual default
#if defined(__GLIBC__)
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) == 0) {
        std::size_t size = 0;
        if (pthread_attr_getstacksize(&attr, &size) == 0 && size > 0) bytes = size;
        pthread_attr_destroy(&attr);
    }
#endif
    return bytes;
}

void mem_install_terminate_handler() { std::set_terminate(terminate_handler); }
void mem_advise_large_pages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    if (!block || bytes < 2 * kHuge) return;
    const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(block);
    // The range shrinks inward to whole 2 MiB pages: 6 MiB starting at address 3 MiB is advised
    // from 4 to 8 MiB. The call is only a hint, so its result is ignored.
    const std::uintptr_t start = (p + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (p + bytes) & ~(kHuge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
