/*
 * Compares MinMaxPyramid and vec_scale_order with plain scans or with answers known by
 * construction. The pyramid summarises an array and does not replace it: the same data pointer is
 * passed again to range and first, so the values must stay alive and unchanged. Both work on
 * stretches that include a and exclude b. vec_scale_order tells whether a whole scale rises, falls
 * or does neither, and the answer must not depend on how the work is shared among cores.
 */
#include "vectors/minmax_pyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Bounds and searches over random stretches against a plain scan, on lengths around the block
// size and across many levels, with and without NaN among the values.
TEST(MinMaxPyramid, RangesAndSearchesMatchAScan) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::size_t n : {1u, 63u, 64u, 65u, 129u, 1000u, 100003u}) {
        for (bool nan : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (nan ? " with NaN" : ""));
            std::vector<double> v(n);
            for (std::size_t i = 0; i < n; i++)
                v[i] = (nan && i % 997 == 13) ? NAN : std::floor(unit(rng) * 50) - 25;
            const MinMaxPyramid p(v.data(), n);
            // The summary may take an eighth of the data plus 64 bytes: for one value that is 65
            // bytes.
            EXPECT_LE(p.bytes() * 8, n * sizeof(double) + 64 * sizeof(double));
            for (int k = 0; k < 300; k++) {
                std::size_t a = static_cast<std::size_t>(unit(rng) * n);
                // b is at least a + 1, so the stretch is not empty, and the cap below keeps it
                // within the data.
                std::size_t b = a + 1 + static_cast<std::size_t>(unit(rng) * (n - a));
                b = std::min(b, n);
                const MinMaxPyramid::Range r = p.range(v.data(), a, b);
                bool has_nan = false;
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (std::size_t j = a; j < b; j++) {
                    has_nan |= std::isnan(v[j]);
                    if (!std::isnan(v[j])) lo = std::min(lo, v[j]), hi = std::max(hi, v[j]);
                }
                ASSERT_EQ(r.has_nan, has_nan) << a << " " << b;
                // With a NaN inside, only the flag is compared; low, high and the search are left
                // out.
                if (has_nan) continue;
                ASSERT_EQ(r.low, lo) << a << " " << b;
                ASSERT_EQ(r.high, hi) << a << " " << b;
                // Values lie in -25 to 24 and limits in -30 to 29, so a search can match nothing,
                // and must then return b, or match at once, at a.
                const double limit = std::floor(unit(rng) * 60) - 30;
                // The first test can rule out a whole block by its low; the second decides on
                // single values.
                const std::size_t found = p.first(
                    v.data(), a, b, [&](double low, double) { return low <= limit; },
                    [&](double x) { return x <= limit; });
                std::size_t expected = a;
                while (expected < b && !(v[expected] <= limit)) expected++;
                ASSERT_EQ(found, expected) << a << " " << b << " " << limit;
            }
        }
    }
}

TEST(MinMaxPyramid, ScaleOrder) {
    struct Case {
        const char* name;
        std::vector<double> values;
        ScaleOrder order;
    };
    // Equal neighbours do not break an order, and a scale without two different values counts as
    // rising.
    const Case cases[] = {
        {"empty", {}, ScaleOrder::Rising},
        {"one", {4}, ScaleOrder::Rising},
        {"rising, equal neighbours", {1, 2, 2, 3}, ScaleOrder::Rising},
        {"constant", {5, 5, 5}, ScaleOrder::Rising},
        {"falling", {3, 2, 2, -1}, ScaleOrder::Falling},
        {"back and forth", {1, 2, 1}, ScaleOrder::None},
        {"NaN", {1, NAN, 3}, ScaleOrder::None},
        {"infinite", {1, 2, HUGE_VAL}, ScaleOrder::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vec_scale_order(c.values.data(), c.values.size()), c.order);
    }
    // Long enough to be looked at on several cores: a step back anywhere, also where one
    // core's stretch meets the next one's, spoils it.
    const std::size_t n = (std::size_t{1} << 21) + 5;
    std::vector<double> ramp(n);
    for (std::size_t i = 0; i < n; i++) ramp[i] = static_cast<double>(i);
    EXPECT_EQ(vec_scale_order(ramp.data(), n), ScaleOrder::Rising);
    for (unsigned parts : {2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        for (unsigned t = 1; t < parts; t++) {
            const std::size_t at = n * t / parts;
            std::vector<double> v = ramp;
            // A single step back: with two parts, v[1048578] becomes 1048576.5 after 1048577, and
            // the next value rises again.
            v[at] = v[at - 1] - 0.5;
            ASSERT_EQ(vec_scale_order(v.data(), n), ScaleOrder::None) << parts << " " << t;
        }
    }
    std::reverse(ramp.begin(), ramp.end());
    EXPECT_EQ(vec_scale_order(ramp.data(), n), ScaleOrder::Falling);
}

}  // namespace
