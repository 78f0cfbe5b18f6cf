#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rawfile/raw_input.h"

namespace {

// " %lf" reads what strtod reads; the scanner must agree with it on every input, including
// those where std::from_chars alone differs: "+" signs, hex floats, out-of-range exponents.
TEST(RawNumbers, DoublesReadAsStrtodReadsThem) {
    const char* kInputs[] = {
        "1",     "+2",       "-3.25",  "1.5e+000", "1.5E-3", ".5",      "5.",      "-.5e1", "inf",
        "-INF",  "infinity", "nan",    "NaN(123)", "0x1p3",  "0X1.8P1", "-0x10",   "0x",    "0xg",
        "1e400", "-1e400",   "1e-400", "4.9e-324", "1e",     "1e+",     "1,2",     "12abc", "+-1",
        "-",     ".",        "abc",    "",         ",5",     "-0",      "00012.5",
    };
    for (const char* text : kInputs) {
        SCOPED_TRACE(text);
        char* strtod_end = nullptr;
        double expected = std::strtod(text, &strtod_end);
        const char* end = text + std::strlen(text);
        double value = -12345;
        const char* got = raw_scan_double(text, end, &value);
        if (strtod_end == text) {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(value, -12345);  // untouched
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got - text, strtod_end - text);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, expected);
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        }
    }
}

// A number is never read past the end it is given, even when more digits would follow.
TEST(RawNumbers, StopsAtTheGivenEnd) {
    const char* text = "123.456e7";
    double value = 0;
    EXPECT_EQ(raw_scan_double(text, text + 3, &value), text + 3);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(raw_scan_double(text, text, &value), nullptr);
}

TEST(RawNumbers, Indexes) {
    struct Case {
        const char* text;
        int consumed;  // -1: no number
    };
    const Case kCases[] = {{"12 x", 2},
                           {"+7", 2},
                           {"-0", 2},
                           {"x", -1},
                           {"-", -1},
                           {"", -1},
                           {"99999999999999999999999", 23}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const char* end = c.text + std::strlen(c.text);
        const char* got = raw_scan_int(c.text, end);
        EXPECT_EQ(got ? got - c.text : -1, c.consumed);
    }
}

}  // namespace
