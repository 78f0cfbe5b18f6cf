// Source waveforms as other simulators write them: PWL delayed and repeated, PULSE, SIN and
// EXP with their trailing fields left out, and AC magnitude with phase.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "sim_helpers.h"
#include "support/constants.h"
#include "support/watchdog.h"

namespace korva {
namespace {

using test::complex_at;
using test::real_vec;
using test::simulate;

struct WaveCase {
    const char* source;
    std::function<double(double)> value;  // of time
    std::vector<double> corners;          // times the run must step onto
};

double tri(double u) { return u <= 1e-3 ? u / 1e-3 : 1 - (u - 1e-3) / 1e-3; }

// Each waveform at every time point of .tran 0.1m 5m against its formula, and its corners
// among the time points.
TEST(SimWaveform, DelayedRepeatedAndShortForms) {
    const WaveCase cases[] = {
        // A triangle, later by 0.5 ms and repeated from its start.
        {"PWL(0 0 1m 1 2m 0) TD=0.5m R=0",
         [](double t) { return t <= 0.5e-3 ? 0 : tri(std::fmod(t - 0.5e-3, 2e-3)); },
         {0.5e-3, 1.5e-3, 2.5e-3, 3.5e-3, 4.5e-3}},
        // The same with the keywords inside the parentheses.
        {"PWL(0 0 1m 1 2m 0 r=0 td=0.5m)",
         [](double t) { return t <= 0.5e-3 ? 0 : tri(std::fmod(t - 0.5e-3, 2e-3)); },
         {0.5e-3, 2.5e-3, 4.5e-3}},
        // Repeated from 1 ms: the falling half again and again, a sawtooth; where a period
        // ends the value is the last one.
        {"PWL(0 0 1m 1 2m 0) R=1m",
         [](double t) {
             if (t <= 2e-3) return tri(t);
             double w = std::fmod(t - 1e-3, 1e-3);
             return w > 0 ? 1 - w / 1e-3 : 0.0;
         },
         {1e-3, 2e-3, 3e-3, 4e-3}},
        // A delay alone holds the first value, then shifts the table.
        {"PWL(0 1 1m 3) TD=2m",
         [](double t) { return t <= 2e-3  ? 1
                               : t < 3e-3 ? 1 + 2 * (t - 2e-3) / 1e-3
                                          : 3; },
         {2e-3, 3e-3}},
        // PULSE without TR, TF, PW, PER: edges of TSTEP, high until TSTOP.
        {"PULSE(0 1 0.2m)",
         [](double t) { return t <= 0.2e-3  ? 0
                               : t < 0.3e-3 ? (t - 0.2e-3) / 0.1e-3
                                            : 1; },
         {0.2e-3, 0.3e-3}},
        // Without PER: one pulse.
        {"PULSE(0 1 0.2m 0.05m 0.05m 0.3m)",
         [](double t) {
             if (t <= 0.2e-3) return 0.0;
             if (t < 0.25e-3) return (t - 0.2e-3) / 0.05e-3;
             if (t <= 0.55e-3) return 1.0;
             if (t < 0.6e-3) return 1 - (t - 0.55e-3) / 0.05e-3;
             return 0.0;
         },
         {0.25e-3, 0.55e-3, 0.6e-3}},
        // SIN with a delay, no damping, no phase; and damped.
        {"SIN(0.5 1 1k 0.2m)",
         [](double t) { return t <= 0.2e-3 ? 0.5 : 0.5 + std::sin(kTwoPi * 1e3 * (t - 0.2e-3)); },
         {0.2e-3}},
        {"SIN(0 1 1k 0 500)",
         [](double t) { return std::exp(-500 * t) * std::sin(kTwoPi * 1e3 * t); },
         {}},
        // EXP without TAU1, TD2, TAU2: TSTEP, TD1 + TSTEP, TSTEP.
        {"EXP(0 1 0.2m)",
         [](double t) {
             double v = t <= 0.2e-3 ? 0 : 1 - std::exp(-(t - 0.2e-3) / 0.1e-3);
             if (t > 0.3e-3) v -= 1 - std::exp(-(t - 0.3e-3) / 0.1e-3);
             return v;
         },
         {0.2e-3, 0.3e-3}},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.source);
        test::SimOut r =
            simulate(std::string("t\nV1 a 0 ") + c.source + "\nR1 a 0 1k\n.tran 0.1m 5m\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(a)");
        ASSERT_GT(t.size(), 50u);
        for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(v[k], c.value(t[k]), 1e-9) << t[k];
        for (double corner : c.corners) {
            bool hit = false;
            for (double x : t) hit = hit || std::fabs(x - corner) < 1e-12;
            EXPECT_TRUE(hit) << "no time point at " << corner;
        }
    }
}

TEST(SimWaveform, RepeatOutsideTheTableIsRefused) {
    const char* const cards[][2] = {
        {"V1 a 0 PWL(0 0 1m 1 2m 0) R=2m",
         "Error: test.cir:2: r= of 'v1' must lie within its pwl times, before the last"},
        {"V1 a 0 PWL(1m 0 2m 1) R=0",
         "Error: test.cir:2: r= of 'v1' must lie within its pwl times, before the last"},
        {"V1 a 0 PWL(0 0 1m 1 td=)", "Error: test.cir:2: missing value for 'td' in 'v1'"},
        {"V1 a 0 PULSE(0 1) R=0", "Error: test.cir:2: unknown parameter 'r' in 'v1'"},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c[0]);
        test::SimOut r = simulate(std::string("t\n") + c[0] + "\nR1 a 0 1k\n.tran 0.1m 1m\n");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c[1]);
    }
}

// A delay far below zero: the corners start at the period under way at time 0 (the list of
// corners once counted its way up from the delay for ever).
TEST(SimWaveform, DelayFarBelowZeroEndsTheCornerList) {
    Watchdog guard("corners of a delay of -1e300", std::chrono::seconds(60));
    for (const char* source : {"PULSE(0 1 -1e300 1n 1n 1n 4n)", "PWL(0 0 1n 1 2n 0) TD=-1e300 R=0",
                               "PULSE(0 1 -1e10 1n 1n 1n 4n)", "PWL(0 0 1n 1 2n 0) TD=-1e10 R=0"}) {
        SCOPED_TRACE(source);
        test::SimOut r =
            simulate(std::string("t\nV1 a 0 ") + source + "\nR1 a 0 1k\n.tran 0.1n 20n\n");
        ASSERT_TRUE(r.ok) << r.error;
        const RawPlot& p = r.plots[0];
        EXPECT_DOUBLE_EQ(test::real_at(p, p.points - 1, "time"), 20e-9);
        for (double v : real_vec(p, "v(a)")) EXPECT_TRUE(v >= -1e-9 && v <= 1 + 1e-9) << v;
    }
}

// .ac drives with magnitude and phase (degrees): a voltage source across a divider, a current
// source into a resistor (its current leaves the first node).
TEST(SimWaveform, AcMagnitudeAndPhase) {
    test::SimOut r = simulate(
        "t\nV1 a 0 DC 1 AC 2 30\nR1 a b 1k\nR2 b 0 3k\nI1 0 c AC 1m -90\nR3 c 0 2k\n"
        ".ac lin 1 1k 1k\n");
    ASSERT_TRUE(r.ok) << r.error;
    const double deg = kPi / 180;
    std::complex<double> vb = complex_at(r.plots[0], 0, "v(b)"),
                         vc = complex_at(r.plots[0], 0, "v(c)");
    EXPECT_LT(std::abs(vb - std::polar(2 * 0.75, 30 * deg)), 1e-12);
    EXPECT_LT(std::abs(vc - std::polar(2.0, -90 * deg)), 1e-12);
}

}  // namespace
}  // namespace korva
