// The multiplier m= on capacitors, inductors and controlled sources: m elements in parallel.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::complex_at;
using test::real_at;
using test::simulate;

struct MultCase {
    const char* cards;  // after "V1 in 0 DC 1 AC 1"
    const char* node;
    std::function<std::complex<double>(double)> want;  // of omega
};

// Each circuit's response at 1 kHz and 10 kHz against its closed form with the multiplied
// element: C m, L / m, gm m, gain m; E and H in parallel keep their voltage.
TEST(SimMultiplier, ParallelElementsInAc) {
    using C = std::complex<double>;
    const C j(0, 1);
    const MultCase cases[] = {
        {"R1 in out 1k\nC1 out 0 1u m=3", "v(out)",
         [=](double w) { return 1.0 / (1.0 + j * w * 1e3 * 3e-6); }},
        {"R1 in out 1k\nC1 out 0 1u IC=0 M=2", "v(out)",
         [=](double w) { return 1.0 / (1.0 + j * w * 1e3 * 2e-6); }},
        {"R1 in out 100\nL1 out 0 10m m=4", "v(out)",
         [=](double w) { return j * w * 2.5e-3 / (100.0 + j * w * 2.5e-3); }},
        {"G1 0 out in 0 2m m=3\nR1 out 0 1k", "v(out)", [](double) { return C(6.0); }},
        {"VS in x 0\nR0 x 0 1k\nF1 0 out VS 2 m=5\nR1 out 0 100", "v(out)",
         [](double) { return C(1.0); }},
        {"E1 out 0 in 0 4 m=3\nR1 out 0 1k", "v(out)", [](double) { return C(4.0); }},
        {"VS in x 0\nR0 x 0 1k\nH1 out 0 VS 2k m=2\nR1 out 0 1k", "v(out)",
         [](double) { return C(2.0); }},
    };
    for (const MultCase& c : cases) {
        SCOPED_TRACE(c.cards);
        test::SimOut r =
            simulate(std::string("t\nV1 in 0 DC 1 AC 1\n") + c.cards + "\n.ac dec 1 1k 10k\n");
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.plots[0].points, 2u);
        for (size_t k = 0; k < 2; ++k) {
            double w = kTwoPi * (k == 0 ? 1e3 : 1e4);
            C want = c.want(w);
            EXPECT_LT(std::abs(complex_at(r.plots[0], k, c.node) - want), 1e-12 * std::abs(want));
        }
    }
}

// A capacitor's IC= is the voltage of the parallel set; its charge is m times one.
TEST(SimMultiplier, InitialConditionAndChargeOfAParallelCapacitor) {
    test::SimOut r = simulate("t\nC1 a 0 1u IC=2 m=4\nR1 a 0 1k\n.tran 10u 1m uic\n");
    ASSERT_TRUE(r.ok) << r.error;
    const RawPlot& p = r.plots[0];
    EXPECT_DOUBLE_EQ(real_at(p, 0, "v(a)"), 2.0);
    // It discharges with R m C = 4 ms.
    double t = real_at(p, p.points - 1, "time");
    EXPECT_NEAR(real_at(p, p.points - 1, "v(a)"), 2 * std::exp(-t / 4e-3), 2e-3);
}

TEST(SimMultiplier, FaultsOfTheCard) {
    const char* const cards[][2] = {
        {"C1 a 0 1u m=0", "Error: test.cir:2: 'm' of 'c1' must be positive"},
        {"L1 a 0 1u m=-1", "Error: test.cir:2: 'm' of 'l1' must be positive"},
        {"G1 a 0 a 0 1m q=2", "Error: test.cir:2: unknown parameter 'q' in 'g1'"},
        {"E1 a 0 a 0 1 2", "Error: test.cir:2: extra value '2' in 'e1'"},
        {"F1 a 0 V1 2 m", "Error: test.cir:2: missing value for 'm' in 'f1'"},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c[0]);
        test::SimOut r = simulate(std::string("t\n") + c[0] + "\nV1 a 0 1\n.op\n");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c[1]);
    }
}

}  // namespace
}  // namespace korva
