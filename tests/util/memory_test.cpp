#include "util/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(MemoryAvailable, FollowsTheSystemFigure) {
    const std::size_t available = mem_available();
    ASSERT_GT(available, 0u);
    EXPECT_TRUE(mem_fits(1, kMiB));
    EXPECT_TRUE(mem_fits(0, 8));
    // More than any machine this runs on holds, and products that overflow.
    EXPECT_FALSE(mem_fits(std::size_t{1} << 50, 8));
    EXPECT_FALSE(mem_fits(std::numeric_limits<std::size_t>::max() / 4, 8));
    EXPECT_FALSE(mem_fits(std::size_t{1} << 40, 8, std::numeric_limits<std::size_t>::max()));
    if (available != std::numeric_limits<std::size_t>::max()) {
        // Other processes change the figure between two readings: ask for far more.
        EXPECT_FALSE(mem_fits(available / 2, 8));
    }
}

// Under an address-space limit the system's MemAvailable is not what the process can get: the
// limit less the process's present size is.
// The figures a process under a limit of 200 MB beside its present size sees: 0 when right,
// else the number of the check that failed.
int limited_figures() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (!f || std::fscanf(f, "%llu", &pages) != 1) return 2;
    std::fclose(f);
    rlimit now{};
    getrlimit(RLIMIT_AS, &now);
    const rlim_t used = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit tight{used + 200 * kMiB, now.rlim_max};
    if (setrlimit(RLIMIT_AS, &tight) != 0) return 3;
    const std::size_t left = mem_available();
    if (left > 200 * kMiB || left < 100 * kMiB) return 4;
    if (mem_fits(300, kMiB)) return 5;
    if (!mem_fits(50, kMiB)) return 6;
    if (mem_fits(50, kMiB, 5)) return 7;
    return 0;
}

// Under an address-space limit the system's MemAvailable is not what the process can get: the
// limit less the process's present size is.
TEST(MemoryAvailable, HonoursTheAddressSpaceLimit) {
    EXPECT_EXIT(std::_Exit(limited_figures()), ::testing::ExitedWithCode(0), "");
}

TEST(MemoryAvailable, UncaughtExhaustionSaysOutOfMemory) {
    mem_install_terminate_handler();
    EXPECT_DEATH(
        {
            try {
                throw std::bad_alloc();
            } catch (...) {
                std::terminate();
            }
        },
        "^Out of memory\n");
}

}  // namespace
