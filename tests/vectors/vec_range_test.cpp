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
