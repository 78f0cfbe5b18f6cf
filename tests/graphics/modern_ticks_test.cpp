/*
 * Checks how axis limits, steps and tick positions are chosen and how values, units and captions
 * are turned into text. Most tests walk a table of cases, with a trace naming the failing row, and
 * compare the returned TickChoice or string with what the row wants. Linear and logarithmic axes
 * are covered apart, since one divides its span into equal steps and the other into decades. The
 * tick tests pass plain numbers, while the unit tests also need a session, whose degrees setting
 * decides the unit of a phase.
 */
#include "graphics/modern_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

// Joins the labels with single spaces, so a row can state a whole axis as one string and a
// missing, extra or misplaced label shows up in one comparison.
std::string labels_of(const TickChoice& t) { return joined(t.labels); }

TEST(ModernTicks, LinearStepsAndLabels) {
    struct Case {
        double low, high;
        bool typed;
        double want_low, want_high;  // NAN: not checked
        double step;
        const char* labels;
    };
    const Case cases[] = {
        // Typed limits are kept exactly, whatever they are.
        {0, 1, true, 0, 1, 0.2, "0 200m 400m 600m 800m 1"},
        {0.1, 0.73, true, 0.1, 0.73, 0.1, "100m 200m 300m 400m 500m 600m 700m"},
        {-120, 20, true, -120, 20, 20, "-120 -100 -80 -60 -40 -20 0 20"},
        {0, 2500, true, 0, 2500, 500, "0 500 1k 1.5k 2k 2.5k"},
        {1e-9, 5e-9, true, 1e-9, 5e-9, 1e-9, "1n 2n 3n 4n 5n"},
        {-1e-6, 1e-6, true, -1e-6, 1e-6, 5e-7, "-1µ -500n 0 500n 1µ"},
        {0, 7.3, true, 0, 7.3, 1, "0 1 2 3 4 5 6 7"},
        {1e6, 1.00004e6, true, 1e6, 1.00004e6, 10, "1M 1.00001M 1.00002M 1.00003M 1.00004M"},
        // Automatic limits get a few percent of headroom on each side.
        {0, 1, false, -0.04, 1.04, 0.2, "0 200m 400m 600m 800m 1"},
        {-70e-3, 70e-3, false, -75.6e-3, 75.6e-3, 20e-3, "-60m -40m -20m 0 20m 40m 60m"},
        // Equal limits are widened around the value.
        {5, 5, true, 4.5, 5.5, 0.2, "4.6 4.8 5 5.2 5.4"},
        // Past the prefixes the labels take an exponent.
        {0, 4e18, true, 0, 4e18, 1e18, "0 1e18 2e18 3e18 4e18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " " << c.high << (c.typed ? " typed" : ""));
        TickChoice t = gr_linear_ticks(c.low, c.high, c.typed);
        // The tolerance scales with the wanted span: a fixed 1e-9 would accept almost anything on
        // the axis from 1n to 5n.
        EXPECT_NEAR(t.low, c.want_low, 1e-9 * std::fabs(c.want_high - c.want_low));
        EXPECT_NEAR(t.high, c.want_high, 1e-9 * std::fabs(c.want_high - c.want_low));
        EXPECT_NEAR(t.step, c.step, c.step * 1e-9);
        // Counts steps over the whole axis, not labels, so it need not be whole: 0.1 to 0.73 in
        // steps of 0.1 is 6.3 divisions with seven labels. The 1M to 1.00004M row sits right on
        // the lower bound of 4, hence the slack for rounding.
        double divisions = (t.high - t.low) / t.step;
        EXPECT_GE(divisions, 4 - 1e-9);
        EXPECT_LE(divisions, 10 + 1e-9);
        EXPECT_EQ(labels_of(t), c.labels);
        // Labels belong to major ticks by index, so the two lists must have the same length.
        ASSERT_EQ(t.major.size(), t.labels.size());
        for (double v : t.major) {
            EXPECT_GE(v, t.low - 1e-9 * t.step);
            EXPECT_LE(v, t.high + 1e-9 * t.step);
        }
    }
}

TEST(ModernTicks, StepTheUserGave) {
    struct Case {
        double low, high, delta, step;
        const char* labels;
    };
    // A usable delta overrides the usual minimum of four divisions: 3 on 0 to 10 gives 3.33, and
    // the last label is 9 because 12 lies past the limit. A negative delta is passed over like one
    // that is too fine or too coarse.
    const Case cases[] = {
        {0, 1, 0.25, 0.25, "0 250m 500m 750m 1"},
        {0, 10, 3, 3, "0 3 6 9"},
        {0, 1, 1, 1, "0 1"},
        // More than a hundred divisions, or none: the 1-2-5 step stays.
        {0, 1, 0.001, 0.2, "0 200m 400m 600m 800m 1"},
        {0, 1, 5, 0.2, "0 200m 400m 600m 800m 1"},
        {0, 1, -0.5, 0.2, "0 200m 400m 600m 800m 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        TickChoice t = gr_linear_ticks(c.low, c.high, true, c.delta);
        EXPECT_DOUBLE_EQ(t.step, c.step);
        EXPECT_EQ(labels_of(t), c.labels);
    }
}

TEST(ModernTicks, DivisionsStayFromFourToTenOverManySpans) {
    // The factor 1.37 takes the span through roughly 175 values over 24 decades, landing on varied
    // leading digits, so the changes between steps of 1, 2 and 5 are all approached from many
    // sides.
    for (double span = 1e-12; span < 1e12; span *= 1.37) {
        SCOPED_TRACE(span);
        // Typed limits are not widened, so the axis is exactly span long and the divisions below
        // can be worked out from span alone. The window straddles zero.
        TickChoice t = gr_linear_ticks(-0.3 * span, 0.7 * span, true);
        double divisions = span / t.step;
        EXPECT_GE(divisions, 4 - 1e-9);
        EXPECT_LE(divisions, 10 + 1e-9);
        // Leading digit of the step: 0.2 has a logarithm of about -0.7, which floors to -1, and
        // 0.2 / 0.1 gives 2. The small addition keeps an exact power of ten, whose logarithm may
        // come out a hair low, from giving 10 instead of 1.
        double m = t.step / std::pow(10.0, std::floor(std::log10(t.step) + 1e-9));
        EXPECT_TRUE(std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6)
            << m;
    }
}

TEST(ModernTicks, SiLabels) {
    struct Case {
        double value;
        // The power counts factors of a thousand, so 2500 with power 1 is 2.5k. The decimals are
        // an upper bound, as trailing zeros are dropped: 2000 with three decimals is 2k. Zero
        // takes no prefix whatever the power, and power 5, past T, falls back to an exponent.
        int power, decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.5, -1, 0, "500m"},    {2500, 1, 1, "2.5k"},
        {-120, 0, 0, "-120"},    {0, 2, 3, "0"},
        {1e-15, -5, 0, "1f"},    {4.7e-12, -4, 1, "4.7p"},
        {3.3e-6, -2, 1, "3.3µ"}, {1e12, 4, 0, "1T"},
        {2000, 1, 3, "2k"},      {-0.0001, -2, 0, "-100µ"},
        {1.25e9, 3, 2, "1.25G"}, {5e18, 5, 0, "5e18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(gr_si_label(c.value, c.power, c.decimals), c.text);
    }
}

TEST(ModernTicks, ReadOutValuesWithUnits) {
    struct Case {
        double value;
        const char* unit;
        const char* text;
    };
    // Read-outs keep four significant digits, trailing zeros included. Rounding comes before the
    // final choice of prefix: 999.96 would round to 1000 V, so it reads 1.000 kV. Without a unit
    // the prefix sits directly on the number, and negative zero loses its sign.
    const Case cases[] = {
        {11100, "Hz", "11.10 kHz"},      {-13.7312, "dB", "-13.73 dB"},
        {0.5, "V", "500.0 mV"},          {-2.5e-6, "A", "-2.500 µA"},
        {999.96, "V", "1.000 kV"},       {0, "s", "0.000 s"},
        {-123.456, "deg", "-123.5 deg"}, {1e-18, "s", "1.000e-18 s"},
        {2.5e15, "Hz", "2.500e+15 Hz"},  {42.25, "", "42.25"},
        {123456, "", "123.5k"},          {0.012345, "", "12.35m"},
        {-0.0, "V", "0.000 V"},          {1.0 / 0.0, "V", "inf V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gr_si_value(c.value, c.unit), c.text);
    }
}

TEST(ModernTicks, LogDecadesMinorLinesAndLimits) {
    struct Case {
        double low, high;
        bool typed;
        double want_low, want_high;
        const char* labels;
        std::size_t minor;
    };
    // A full decade holds eight minor lines, at 2 to 9 times its start. From 20 to 5e4 that is 8
    // (20 to 90), 8, 8 and 4 (20k to 50k). Lines at 2 and 5 still count as minor when they are
    // labelled, as in the 150 to 900 row. Automatic limits are rounded outwards to whole decades,
    // so 3 to 7e4 becomes 1 to 1e5.
    const Case cases[] = {
        {1, 1e8, false, 1, 1e8, "1 10 100 1k 10k 100k 1M 10M 100M", 8 * 8},
        {3, 7e4, false, 1, 1e5, "1 10 100 1k 10k 100k", 8 * 5},
        // Typed limits stay where they are, inside the decades.
        {20, 5e4, true, 20, 5e4, "100 1k 10k", 8 + 8 + 8 + 4},
        // Less than two decades shown: the 2 and 5 lines are labelled as well.
        {150, 900, true, 150, 900, "200 500", 8},
        // Less than a decade and a half: 2 and 5 besides the decades, typed or rounded out.
        {800, 1.2e4, true, 800, 1.2e4, "1k 2k 5k 10k", 2 + 8},
        {20, 90, false, 10, 100, "10 20 50 100", 8},
        {20, 300, false, 10, 1000, "10 100 1k", 8 * 2},
        {1e-12, 1e-9, true, 1e-12, 1e-9, "1p 10p 100p 1n", 8 * 3},
        // Past the prefixes: powers of ten.
        {1e-20, 1e-17, true, 1e-20, 1e-17, "10⁻²⁰ 10⁻¹⁹ 10⁻¹⁸ 10⁻¹⁷", 8 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " " << c.high);
        TickChoice t = gr_log_ticks(c.low, c.high, c.typed);
        // The tolerance is relative to each limit, because the two ends can lie many decades
        // apart.
        EXPECT_NEAR(t.low, c.want_low, 1e-9 * c.want_low);
        EXPECT_NEAR(t.high, c.want_high, 1e-9 * c.want_high);
        EXPECT_EQ(labels_of(t), c.labels);
        EXPECT_EQ(t.minor.size(), c.minor);
        for (double v : t.minor) {
            EXPECT_GE(v, t.low * (1 - 1e-9));
            EXPECT_LE(v, t.high * (1 + 1e-9));
        }
    }
}

// Equal limits are widened by a decade each way: at the ends of the doubles that leaves no
// axis (found by fuzzing: the smallest subnormal made the lowest decade minus infinity).
TEST(ModernTicks, LogLimitsPastTheDoublesGiveNoAxis) {
    for (double v : {4.9e-324, 1.7e308}) {
        SCOPED_TRACE(v);
        for (bool typed : {true, false}) {
            TickChoice t = gr_log_ticks(v, v, typed);
            // Written as a negated comparison so that a limit that is not a number also counts as
            // no axis.
            EXPECT_FALSE(t.high > t.low);
            EXPECT_TRUE(t.major.empty());
        }
    }
    EXPECT_EQ(gr_log_ticks(1e-320, 1e-320, true).labels.front(), "10⁻³²¹");  // widened to 1e-321
}

TEST(ModernTicks, ManyDecadesAreLabelledEveryFewAndLoseTheirMinorLines) {
    TickChoice t = gr_log_ticks(1e-15, 1e15, true);
    // Thirty decades have 31 candidate ticks. Labelling every second one would give 16, so a
    // spacing of at least three is needed to stay within 11.
    EXPECT_LE(t.labels.size(), 11u);
    EXPECT_GE(t.labels.size(), 5u);
    EXPECT_TRUE(t.minor.empty());
    // 1e15 is past the prefixes, so every decade is a power of ten.
    EXPECT_EQ(t.labels.front(), "10⁻¹⁵");
    // The notation is settled for the axis as a whole: with the top at 1e14, still within reach of
    // T, the same lowest decade reads 1f instead of a power of ten.
    EXPECT_EQ(gr_log_ticks(1e-15, 1e14, true).labels.front(), "1f");
}

class ModernUnits : public GraphicsTest {};

TEST_F(ModernUnits, CaptionsNameTheUnit) {
    struct Case {
        const char* name;
        const char* type;
        bool degrees;
        const char* unit;
        const char* quantity;
    };
    // The function around the name gives dB or phase units even when the type says nothing, in
    // either case of letters and with a trailing space. The name dbx shows that the bracket is
    // required, and mag(v(out)) takes its unit from the vector's type.
    const Case cases[] = {
        {"time", "time", false, "s", "time"},
        {"frequency", "frequency", false, "Hz", "frequency"},
        {"v(out)", "voltage", false, "V", "voltage"},
        {"i(vdd)", "current", false, "A", "current"},
        {"db(v(out)) ", "notype", false, "dB", "magnitude"},
        {"DB(v(out))", "notype", false, "dB", "magnitude"},
        {"ph(v(out))", "notype", true, "deg", "phase"},
        {"phase(v(out))", "notype", false, "rad", "phase"},
        {"mag(v(out))", "voltage", false, "V", "voltage"},
        {"v(out)*2", "notype", false, "", ""},
        {"dbx", "notype", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector v;
        v.name = c.name;
        v.type = type_index(s(), c.type);
        // Set for each row, so that the degrees row does not carry over into the phase row
        // expected in radians.
        s().var.units_degrees = c.degrees;
        EXPECT_EQ(gr_curve_unit(s(), v), c.unit);
        EXPECT_EQ(gr_curve_quantity(s(), v), c.quantity);
    }
    // Either part may be empty: without a quantity the bracketed unit stands alone with no leading
    // space, and without a unit there are no empty brackets.
    EXPECT_EQ(gr_caption("time", "s"), "time (s)");
    EXPECT_EQ(gr_caption("", "V"), "(V)");
    EXPECT_EQ(gr_caption("real", ""), "real");
}

}  // namespace
