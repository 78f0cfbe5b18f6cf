#include "util/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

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
    if (available != std::numeric_limits<std::size_t>::max())
        EXPECT_FALSE(mem_fits(available / 8 + 1, 8));
}

// Under an address-space limit the system's MemAvailable is not what the process can get: the
// limit less the process's present size is.
TEST(MemoryAvailable, HonoursTheAddressSpaceLimit) {
    EXPECT_EXIT(
        {
            rlimit now{};
            getrlimit(RLIMIT_AS, &now);
            FILE* f = std::fopen("/proc/self/statm", "r");
            unsigned long long pages = 0;
            if (!f || std::fscanf(f, "%llu", &pages) != 1) std::_Exit(2);
            std::fclose(f);
            const rlim_t used = pages * 4096;
            rlimit tight{used + 200 * kMiB, now.rlim_max};
            if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(3);
            const std::size_t left = mem_available();
            if (left > 200 * kMiB || left < 100 * kMiB) std::_Exit(4);
            if (mem_fits(300, kMiB)) std::_Exit(5);
            if (!mem_fits(50, kMiB)) std::_Exit(6);
            if (mem_fits(50, kMiB, 5)) std::_Exit(7);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryAvailable, UncaughtExhaustionSaysOutOfMemory) {
    mem_install_terminate_handler();
    EXPECT_DEATH(throw std::bad_alloc(), "^Out of memory\n");
}

}  // namespace
