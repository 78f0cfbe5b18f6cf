// How a transient begins: the sources' waveform values at t = 0, initial conditions with uic,
// a start time on a source corner, and the word about IC= without uic.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::real_vec;
using test::simulate;

// A DC value beside a waveform is for .op and .dc; the transient starts from the waveform's
// value at t = 0 (here the pulse's 0 V, while the DC value is 5 V).
TEST(SimTransientStart, WaveformValueAtTimeZeroNotTheDcValue) {
    test::SimOut r = simulate(
        "t\nV1 1 0 DC 5 PULSE(0 1 1m 1u 1u 1m 2m)\nR1 1 2 1k\nC1 2 0 1u\n"
        ".op\n.tran 10u 3m\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_DOUBLE_EQ(test::real_at(r.plots[0], 0, "v(2)"), 5.0);
    std::vector<double> t = real_vec(r.plots[1], "time"), v = real_vec(r.plots[1], "v(2)");
    EXPECT_EQ(t[0], 0.0);
    EXPECT_NEAR(v[0], 0.0, 1e-12);
    // Before the pulse starts nothing moves; a millisecond into it the RC has charged to
    // 1 - exp(-1) of the step.
    double before = 0.0;
    for (size_t j = 0; j < t.size() && t[j] <= 1e-3; ++j)
        before = std::max(before, std::fabs(v[j]));
    EXPECT_LT(before, 1e-9);
    double at2m = NAN;
    for (size_t j = 0; j < t.size(); ++j)
        if (std::fabs(t[j] - 2.001e-3) < 1e-12) at2m = v[j];
    EXPECT_NEAR(at2m, 1 - std::exp(-(1e-3 - 0.5e-6) / 1e-3), 2e-3);

    // A sine source starts at its offset plus the phase term, an EXP at its first value.
    r = simulate(
        "t\nV1 a 0 DC 3 SIN(1 2 1k 0 0 30)\nR1 a 0 1k\nV2 b 0 2 EXP(-1 1 1m 1m)\nR2 b 0 1k\n"
        ".tran 10u 0.5m\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(test::real_at(r.plots[0], 0, "v(a)"), 1 + 2 * std::sin(kPi / 6), 1e-12);
    EXPECT_NEAR(test::real_at(r.plots[0], 0, "v(b)"), -1.0, 1e-12);
}

// With uic the first row holds the initial conditions the run starts from.
TEST(SimTransientStart, UicFirstRowHoldsTheInitialConditions) {
    test::SimOut r = simulate("t\nC1 1 0 1u IC=1\nR1 1 0 1k\n.tran 10u 1m uic\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(1)");
    EXPECT_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_NEAR(v.back(), std::exp(-1.0), 2e-4);
    // A capacitor whose upper plate is ground puts the IC below it.
    r = simulate("t\nC1 0 1 1u IC=2\nR1 1 0 1k\n.tran 10u 1m uic\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_DOUBLE_EQ(test::real_at(r.plots[0], 0, "v(1)"), -2.0);
}

// A start time on a corner of a periodic pulse (where the repeated corners meet the start in
// the last bits) neither aborts nor writes a point before the start.
TEST(SimTransientStart, StartTimeOnASourceCorner) {
    const std::pair<const char*, double> kStarts[] = {{"0.9m", 0.9e-3}, {"1.5m", 1.5e-3}};
    for (const auto& [tstart, start] : kStarts) {
        SCOPED_TRACE(tstart);
        test::SimOut r = simulate(std::string("t\nV1 1 0 PULSE(0 1 0 100n 100n 50u 100u)\n") +
                                  "R1 1 2 1k\nC1 2 0 1n\n.tran 1u 3m " + tstart + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(2)");
        EXPECT_NEAR(t.front(), start, 1e-15);
        EXPECT_DOUBLE_EQ(t.back(), 3e-3);
        // The RC (1 us) follows the 50 us pulses: high just before each falling corner.
        for (size_t j = 0; j < t.size(); ++j) {
            double u = std::fmod(t[j] + 1e-12, 100e-6);
            if (u > 40e-6 && u < 50e-6) {
                EXPECT_GT(v[j], 0.99) << t[j];
            } else if (u > 90e-6 && u < 99e-6) {
                EXPECT_LT(v[j], 0.01) << t[j];
            }
        }
    }
}

// A pulse whose period is shorter than the pulse itself (a mistyped 10f) is one pulse, as its
// corners say, not a waveform with a corner every few femtoseconds.
TEST(SimTransientStart, PulsePeriodShorterThanThePulseRepeatsNothing) {
    test::SimOut r = simulate("t\nV1 a 0 PULSE(0 1 1n 1n 1n 5n 10f)\nR1 a 0 1k\n.tran 0.1n 20n\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(a)");
    EXPECT_LT(t.size(), 1000u);
    for (size_t k = 0; k < t.size(); ++k) {
        double expected = t[k] <= 1e-9   ? 0
                          : t[k] <= 2e-9 ? (t[k] - 1e-9) / 1e-9
                          : t[k] <= 7e-9 ? 1
                          : t[k] <= 8e-9 ? 1 - (t[k] - 7e-9) / 1e-9
                                         : 0;
        EXPECT_NEAR(v[k], expected, 1e-9) << t[k];
    }
}

// IC= without uic keeps the classic rule (not used) and says so once per element.
TEST(SimTransientStart, IcWithoutUicIsNamed) {
    Netlist n;
    std::string err;
    ASSERT_TRUE(
        netlist_parse_text("t\nV1 a 0 1\nR1 a b 1k\nC1 b 0 1u IC=3\nL1 b 0 1m IC=1m\n"
                           ".tran 1u 10u\n.tran 1u 20u\n",
                           "t.cir", false, &n, &err))
        << err;
    std::vector<std::string> expect = {"Warning: IC= on c1 is used only with uic",
                                       "Warning: IC= on l1 is used only with uic"};
    EXPECT_EQ(n.warnings, expect);
    ASSERT_TRUE(netlist_parse_text("t\nR1 b 0 1k\nC1 b 0 1u IC=3\n.tran 1u 10u uic\n", "t.cir",
                                   false, &n, &err));
    EXPECT_TRUE(n.warnings.empty());
    // Without uic the capacitor starts at the operating point, 0 V.
    test::SimOut r = simulate("t\nR1 b 0 1k\nC1 b 0 1u IC=3\n.tran 1u 10u\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(test::real_at(r.plots[0], 0, "v(b)"), 0.0);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// A deck that can only crawl (a gate capacitance of 5.5e47 F, found by the fuzzer) ends with
// "time step too small" and the points so far instead of running for hours.
TEST(SimTransientStart, CrawlingRunEndsWithAMessage) {
    test::SimOut r = test::simulate(
        "t\nVDD vdd 0 15\nJ1 vdd g s jn 2\nJ2 s g 2 jp area=1 off\nRS s 5 2.2k\n"
        ".model jn NJF BETA=1.3m IS=1e-14 CGS=5.5e47 CGD=2p PB=0.8 RD=20 RS=15\n"
        ".model jp PJF VTO=-1.5 BETA=1m\n.tran 1n 10n\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("Error: test.cir:8: time step too small at time ", 0), 0u) << r.error;
}

}  // namespace
}  // namespace korva
