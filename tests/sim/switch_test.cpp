// Voltage- and current-controlled switches with hysteresis.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_helpers.h"

namespace korva {
namespace {

using test::real_at;
using test::real_vec;
using test::simulate;

// A triangle from 0 to 2 and back drives the control: the switch closes above VT + VH = 1.2
// on the way up and opens only below VT - VH = 0.8 on the way down; between, it keeps its
// state. Closed, 1 V divides over RON and 1k; open, over ROFF.
TEST(SimSwitch, HysteresisOnTheWayUpAndDown) {
    const char* decks[] = {
        "t\nVC c 0 PWL(0 0 1m 2 2m 0)\nV1 in 0 1\nS1 in out c 0 sm\nRL out 0 1k\n"
        ".model sm SW VT=1 VH=0.2 RON=10 ROFF=1meg\n.tran 5u 2m\n",
        // The same with the control a current: 1 mA per volt of the triangle through VS.
        "t\nVC c 0 PWL(0 0 1m 2 2m 0)\nRC c x 1k\nVS x 0 0\nV1 in 0 1\nW1 in out VS wm\n"
        "RL out 0 1k\n.model wm CSW IT=1m IH=0.2m RON=10 ROFF=1meg\n.tran 5u 2m\n",
    };
    for (const char* deck : decks) {
        SCOPED_TRACE(deck);
        test::SimOut r = simulate(deck);
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(out)");
        const double closed = 1000 / 1010.0, open = 1000 / (1000 + 1e6);
        for (size_t k = 0; k < t.size(); ++k) {
            double c = t[k] <= 1e-3 ? 2 * t[k] / 1e-3 : 2 - 2 * (t[k] - 1e-3) / 1e-3;
            bool up = t[k] <= 1e-3;
            // Off the exact thresholds (a step may straddle one), the state is known.
            if (std::fabs(c - 1.2) < 0.02 || std::fabs(c - 0.8) < 0.02) continue;
            bool on = up ? c > 1.2 : c > 0.8;
            EXPECT_NEAR(v[k], on ? closed : open, 1e-9) << t[k];
        }
    }
}

// "on" on the card starts the switch closed where the control lies inside the hysteresis.
TEST(SimSwitch, InitialStateInsideTheHysteresis) {
    for (const char* state : {"on", "off"}) {
        SCOPED_TRACE(state);
        test::SimOut r = simulate(std::string("t\nVC c 0 1\nV1 in 0 1\nS1 in out c 0 sm ") + state +
                                  "\nRL out 0 1k\n.model sm SW VT=1 VH=0.5 RON=1 ROFF=1e9\n.op\n");
        ASSERT_TRUE(r.ok) << r.error;
        double expected = std::string(state) == "on" ? 1000 / 1001.0 : 1000 / (1000 + 1e9);
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(out)"), expected, 1e-12);
    }
}

}  // namespace
}  // namespace korva
