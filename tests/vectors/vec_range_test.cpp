#include "vectors/vec_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "vectors/db_helpers.h"
#include "vectors/vectors.h"

namespace {

std::unique_ptr<Vector> db_real(std::vector<double> values) {
    return db_test::real_vector("v", std::move(values), false);
}

TEST(VecRange, MinMax) {
    auto v = db_real({3, -1, NAN, 0, INFINITY, 2});
    MinMax all = vec_minmax(*v, true), positive = vec_minmax(*v, true, true);
    EXPECT_EQ(all.low, -1);
    EXPECT_EQ(all.high, 3);
    EXPECT_EQ(positive.low, 2);
    EXPECT_EQ(positive.high, 3);
    auto empty = db_real({});
    EXPECT_EQ(vec_minmax(*empty, true).low, HUGE_VAL);
    EXPECT_EQ(vec_minmax(*empty, true).high, -HUGE_VAL);
}

// A long vector keeps its range with its values: a copy sharing them gets the same, a change
// of the values (in place or in a copy) a new one.
TEST(VecRange, KeptRangeFollowsTheValues) {
    std::vector<double> values(100000);
    for (std::size_t i = 0; i < values.size(); i++) values[i] = static_cast<double>(i % 7 + 1);
    auto v = db_real(values);
    EXPECT_EQ(vec_minmax(*v, true).high, 7);
    std::unique_ptr<Vector> copy = vec_dup(v.get());
    copy->real_data.edit()[500] = 40;
    EXPECT_EQ(vec_minmax(*copy, true).high, 40);
    EXPECT_EQ(vec_minmax(*v, true).high, 7);
    v->real_data.edit()[7] = -5;
    EXPECT_EQ(vec_minmax(*v, true).low, -5);
    EXPECT_EQ(vec_minmax(*v, true, true).low, 1);
    v->real_data.edit()[9] = 0.5;
    EXPECT_EQ(vec_minmax(*v, true, true).low, 0.5);
}

// A vector this long is scanned a part per core: the limits, and the sign of a zero limit
// (the first zero met), are those of one pass, wherever the parts meet.
TEST(VecRange, LongVectorsScannedInParts) {
    const std::size_t n = 3000001;
    for (bool negative_first : {true, false}) {
        SCOPED_TRACE(negative_first ? "-0 first" : "+0 first");
        std::vector<double> values(n, 1.0);
        values[1500000] = negative_first ? -0.0 : 0.0;
        values[2900000] = negative_first ? 0.0 : -0.0;
        values[n - 1] = 9;
        values[7] = NAN;
        auto v = db_real(values);
        const MinMax m = vec_minmax(*v, true);
        EXPECT_EQ(m.low, 0.0);
        EXPECT_EQ(std::signbit(m.low), negative_first);
        EXPECT_EQ(m.high, 9);
        EXPECT_EQ(vec_minmax(*v, true, true).low, 1);
    }
}

// The limits are gathered several values at a time: where the limits lie among the values,
// lengths that leave a tail, and which of two equal zeros comes first must not change them.
TEST(VecRange, MinMaxWhereverTheLimitsLie) {
    for (int n : {2, 3, 4, 5, 7, 8, 9, 13}) {
        for (int low_at = 0; low_at < n; low_at++) {
            const int high_at = (low_at + 1) % n;
            SCOPED_TRACE(std::to_string(n) + " values, low at " + std::to_string(low_at));
            std::vector<double> values(n, 0.5);
            values[low_at] = -7;
            values[high_at] = 9;
            // Values left out, where there is room for them.
            if (n > 3) values[(low_at + 2) % n] = NAN;
            if (n > 4) values[(low_at + 3) % n] = INFINITY;
            auto v = db_real(values);
            MinMax m = vec_minmax(*v, true), log = vec_minmax(*v, true, true);
            EXPECT_EQ(m.low, -7);
            EXPECT_EQ(m.high, 9);
            EXPECT_EQ(log.low, n > 2 + (n > 3) + (n > 4) ? 0.5 : 9);
            EXPECT_EQ(log.high, 9);
        }
    }
    // The first zero met gives the limit its sign, as a walk from the first value would.
    struct Zeros {
        std::vector<double> values;
        bool negative;
    };
    const Zeros kZeros[] = {
        {{1, -0.0, 2, 3, 0.0, 4, 5}, true},
        {{1, 0.0, 2, 3, -0.0, 4, 5}, false},
        {{-1, -0.0, -2, -3, 0.0, -4}, true},
        {{-1, 0.0, -2, -3, -0.0, -4}, false},
    };
    for (const Zeros& z : kZeros) {
        auto v = db_real(z.values);
        MinMax m = vec_minmax(*v, true);
        const double zero = m.low == 0 ? m.low : m.high;
        ASSERT_EQ(zero, 0);
        EXPECT_EQ(std::signbit(zero), z.negative);
    }
}

TEST(VecRange, CompressAndExtend) {
    struct Case {
        std::vector<double> compression, indices;
        std::vector<double> result;
    };
    const Case cases[] = {
        {{}, {2, 5}, {2, 3, 4}},
        {{}, {0, 3}, {0, 1, 2}},                 // a range may start at 0
        {{}, {5, 3}, {0, 1, 2, 3, 4, 5, 6, 7}},  // out of order: unchanged
        {{}, {2, 9}, {0, 1, 2, 3, 4, 5, 6, 7}},  // past the end: unchanged
        {{3}, {}, {0, 3, 6}},
        {{3}, {1, 8}, {1, 4, 7}},
        {{8}, {}, {0, 1, 2, 3, 4, 5, 6, 7}},  // not below the length: unchanged
        {{1e30}, {-1e30, 1e30}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.compression) + ::testing::PrintToString(c.indices));
        auto v = db_real({0, 1, 2, 3, 4, 5, 6, 7});
        vec_compress(*v, c.compression.empty() ? nullptr : &c.compression,
                     c.indices.empty() ? nullptr : &c.indices);
        EXPECT_EQ(v->real_data, c.result);
        EXPECT_EQ(v->length(), static_cast<int>(c.result.size()));
    }
    auto v = db_real({1, 2});
    vec_extend(*v, 4);
    EXPECT_EQ(v->real_data, (std::vector<double>{1, 2, 2, 2}));
    vec_extend(*v, 1);
    EXPECT_EQ(v->real_data, (std::vector<double>{1}));
    EXPECT_EQ(v->length(), 1);
}

}  // namespace
