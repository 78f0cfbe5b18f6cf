/*
 * Checks how numparse reads a number off the front of a text. Every test points a string_view
 * cursor at a text and looks at the optional value, at what is left in the cursor, or at both. The
 * last argument of numparse demands that the number fill the whole text. The session takes part
 * too: its strictnumparse setting changes what is accepted, and debug.parser makes each number a
 * report.
 */
#include "interp/numparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "support/capture_sink.h"

namespace {

// rest is what the cursor must still hold. Letters after the number are consumed as units, so
// 2stage.raw gives 2 and leaves .raw, while in 2.raw the point belongs to the number and nothing
// is left. An e without digits is a unit too: 1e is 1.
struct NumCase {
    const char* text;
    double value;
    const char* rest;
};

// clang-format off
const NumCase kNumbers[] = {
    {"1k", 1e3, ""},          {"1meg", 1e6, ""},        {"1MEG", 1e6, ""},
    {"2.5Meg", 2.5e6, ""},    {"1m", 1e-3, ""},         {"1mil", 2.54e-5, ""},
    {"2MIL", 5.08e-5, ""},    {"1e-3", 1e-3, ""},       {"3E+2", 300.0, ""},
    {"1e0.5", std::sqrt(10.0), ""},                     {"10pF", 10e-12, ""},
    {"5V", 5.0, ""},          {"2_ohm", 2.0, ""},       {"-2.5u", -2.5e-6, ""},
    {"+3n", 3e-9, ""},        {".5", 0.5, ""},          {"1t", 1e12, ""},
    {"1G", 1e9, ""},          {"4f", 4e-15, ""},        {"1e", 1.0, ""},
    {"7me", 7e-3, ""},        {"4 x", 4.0, " x"},       {"2stage.raw", 2.0, ".raw"},
    {"2e3.raw", 2e3, ".raw"}, {"1.", 1.0, ""},         {"3+4", 3.0, "+4"},
    {"5./3", 5.0, "/3"},      {"1.e2", 100.0, ""},      {"2.*v", 2.0, "*v"},
    {"2.raw", 2.0, ""},      {"1..", 1.0, "."},
    {"1e999", HUGE_VAL, ""},  {"1e-999", 0.0, ""},      {"0e999999999999", 0.0, ""},
};
// clang-format on

TEST(Numparse, SuffixesAndUnits) {
    TestSession t;
    for (const NumCase& c : kNumbers) {
        SCOPED_TRACE(c.text);
        std::string_view cursor = c.text;
        std::optional<double> v = numparse(t.session, &cursor, false);
        ASSERT_TRUE(v.has_value());
        // Scaling by a suffix may round in the last bits, so this comparison allows 4 ULPs; equal
        // infinities pass, as 1e999 needs.
        EXPECT_DOUBLE_EQ(*v, c.value);
        EXPECT_EQ(cursor, c.rest);
    }
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(Numparse, DecimalTextsAreCorrectlyRounded) {
    // Values a user types must come back as the same double that the C library reads, so
    // that a variable set to them prints back unchanged.
    TestSession t;
    for (const char* text :
         {"0.1", "12345.678", "0.3", "1.7976931348623157e308", "2.2250738585072014e-308",
          "123456789012345678901234567890", "9.87654321e-5"}) {
        SCOPED_TRACE(text);
        std::string_view cursor = text;
        std::optional<double> v = numparse(t.session, &cursor, true);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, std::strtod(text, nullptr));
    }
}

TEST(Numparse, NotANumberLeavesTheCursor) {
    TestSession t;
    for (const char* text : {"", "-", "+", ".", ".x", "abc", "+-1", "e5", "k", "-.e1"}) {
        SCOPED_TRACE(text);
        std::string_view cursor = text;
        EXPECT_FALSE(numparse(t.session, &cursor, false).has_value());
        // A sign or point read before the failure is given back: after +-1 the cursor still holds
        // +-1.
        EXPECT_EQ(cursor, text);
    }
}

TEST(Numparse, WholeTextMode) {
    TestSession t;
    struct WholeCase {
        const char* text;
        bool ok;
    };
    // A scale suffix may end the text but units may not: 1k passes, while 5V fails although prefix
    // mode reads it as 5.
    const WholeCase cases[] = {{"1k", true},   {"1meg", true}, {"-1e-3", true},   {"5V", false},
                               {"4 x", false}, {"1m.", false}, {"2e3.raw", false}};
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view cursor = c.text;
        EXPECT_EQ(numparse(t.session, &cursor, true).has_value(), c.ok);
        EXPECT_EQ(cursor.empty(), c.ok);
    }
}

TEST(Numparse, StrictNumbersNeedAnUnderscoreBeforeUnits) {
    TestSession t;
    t.session.var.strictnumparse = true;
    struct StrictCase {
        const char* text;
        bool ok;
        const char* rest;
    };
    // 5V is refused with the cursor untouched, but 1kV passes, as the k stands between digits and
    // unit.
    const StrictCase cases[] = {{"5V", false, "5V"}, {"5_V", true, ""},   {"1kV", true, ""},
                                {"5", true, ""},     {"3+4", true, "+4"}, {"2 V", true, " V"}};
    for (const StrictCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string_view cursor = c.text;
        EXPECT_EQ(numparse(t.session, &cursor, false).has_value(), c.ok);
        EXPECT_EQ(cursor, c.rest);
    }
}

TEST(Numparse, ParserDebugReportsEachNumber) {
    TestSession t;
    t.session.var.debug.parser = true;
    std::string_view cursor = "2k ohm";
    ASSERT_TRUE(numparse(t.session, &cursor, false).has_value());
    // Two blanks precede ohm: one from the message, one still in the cursor, since a blank ends
    // the number.
    EXPECT_EQ(t.sink.reports(), "numparse: got 2.000000e+03, left =  ohm\n");
}

}  // namespace
