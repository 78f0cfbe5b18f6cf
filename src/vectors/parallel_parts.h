// Work over a long stretch of values split into parts, one core each, for the scans of whole
// vectors (ranges, orders, pyramids): each part computed as one pass would, then joined.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// Below this many values one part does it all.
constexpr std::size_t kParallelValues = std::size_t{1} << 20;
constexpr unsigned kMaxParts = 8;

// Runs work(t, parts) for t in [0, parts), on several threads when count is large; what a
// thread that cannot be started would have done is done here. Returns parts.
template <class Work>
unsigned vec_run_parts(std::size_t count, Work work) {
    const unsigned parts =
        count < kParallelValues
            ? 1u
            : std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxParts);
    std::vector<std::thread> pool;
    unsigned started = 1;
    try {
        for (; started < parts; started++) pool.emplace_back(work, started, parts);
    } catch (const std::system_error&) {
        for (unsigned t = started; t < parts; t++) work(t, parts);
    }
    work(0u, parts);
    for (std::thread& t : pool) t.join();
    return parts;
}

// Where part t of parts begins in count values.
inline std::size_t vec_part_start(std::size_t count, unsigned t, unsigned parts) {
    return count * t / parts;
}
