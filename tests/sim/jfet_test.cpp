// The Shichman-Hodges JFET against its equations in every region, its gate junctions and
// their depletion capacitances.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::complex_at;
using test::real_at;
using test::simulate;

const double kVtRoom = 1.380649e-23 * 300.15 / 1.602176634e-19;
constexpr double kGmin = 1e-12;

struct Bias {
    const char* type;
    double vg, vd;  // source at ground
};

// id = BETA vgst^2 (1 + LAMBDA vds) at and past pinch-off, BETA vds (2 vgst - vds)
// (1 + LAMBDA vds) below, zero at vgs <= VTO; drain and source swap when vds < 0; the gate
// junctions carry IS (exp(v / Vt) - 1) plus gmin. VTO is in the n-channel's polarity for both
// types (a depletion PJF has VTO < 0 too).
TEST(SimJfet, ShichmanHodgesInEveryRegion) {
    const double vto = -2, beta = 1.3e-3, lambda = 0.02, is = 1e-14;
    const Bias biases[] = {{"njf", -1, 5},  {"njf", 0, 0.5}, {"njf", -3, 5},   {"njf", -0.5, -1},
                           {"njf", 0.3, 2}, {"pjf", 1, -5},  {"pjf", 0, -0.5}, {"pjf", 0.5, 1}};
    for (const Bias& b : biases) {
        bool p = std::string(b.type) == "pjf";
        char net[300];
        std::snprintf(net, sizeof net,
                      "t\nVG g 0 %g\nVD d 0 %g\nJ1 d g 0 jm\n.model jm %s VTO=-2 BETA=1.3m "
                      "LAMBDA=0.02 IS=1e-14\n.op\n",
                      b.vg, b.vd, b.type);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double s = p ? -1 : 1;
        double vgs = s * b.vg, vds = s * b.vd, vgd = vgs - vds;
        double vg = vgs, vd = vds, dir = 1;
        if (vds < 0) vg = vgd, vd = -vds, dir = -1;
        double vgst = vg - vto, id = 0;
        if (vgst > 0 && vd >= vgst) id = beta * vgst * vgst * (1 + lambda * vd);
        if (vgst > 0 && vd < vgst) id = beta * vd * (2 * vgst - vd) * (1 + lambda * vd);
        double igd = is * std::expm1(vgd / kVtRoom) + kGmin * vgd;
        double igs = is * std::expm1(vgs / kVtRoom) + kGmin * vgs;
        // Into the drain: the channel (with gmin across it) less the gate-drain junction.
        double into_drain = s * (dir * id + kGmin * vds - igd);
        double into_gate = s * (igs + igd);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vd)"), into_drain, 1e-9 * std::fabs(id) + 1e-15);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vg)"), into_gate,
                    1e-9 * std::fabs(into_gate) + 1e-15);
    }
}

// The gate's quadrature current: CGS / sqrt(1 - vgs/PB) + CGD / sqrt(1 - vgd/PB); in phase,
// the junction conductances.
TEST(SimJfet, GateJunctionCapacitances) {
    const double omega = 2 * kPi * 1e6, pb = 0.8;
    for (double vg : {-3.0, -1.0, 0.2}) {
        char net[300];
        std::snprintf(net, sizeof net,
                      "t\nVG g 0 DC %g AC 1\nVD d 0 4\nJ1 d g 0 jm\n.model jm NJF VTO=-2 BETA=1m "
                      "CGS=5p CGD=2p PB=0.8\n.ac lin 1 1meg 1meg\n",
                      vg);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double vgd = vg - 4;
        double c = 5e-12 / std::sqrt(1 - vg / pb) + 2e-12 / std::sqrt(1 - vgd / pb);
        double g = 1e-14 * (std::exp(vg / kVtRoom) + std::exp(vgd / kVtRoom)) / kVtRoom + 2 * kGmin;
        std::complex<double> ig = -complex_at(r.plots[0], 0, "i(vg)");
        EXPECT_NEAR(ig.imag(), omega * c, 1e-9 * omega * c);
        EXPECT_NEAR(ig.real(), g, 1e-6 * g);
    }
}

}  // namespace
}  // namespace korva
