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

struct TempCase {
    const char* model;  // the temperature parameters on the card
    double temp, tnom;  // Celsius
    double vtotc, tcv, betatce, bex, xti, eg;
};

// At T from TNOM: VTO + (VTOTC - TCV) dT; BETA 1.01^(BETATCE dT) (T/TNOM)^BEX; IS (T/TNOM)^XTI
// exp((T/TNOM - 1) EG / Vt(T)); PB = PB T/TNOM - 3 Vt ln(T/TNOM) - Eg(TNOM) T/TNOM + Eg(T)
// (Eg of silicon); CGS, CGD by 1 + (4e-4 dT - (PB(T) - PB) / PB) / 2. Seen in saturation (the
// drain current), with the gate forward-biased (the junction current) and in .ac (the
// zero-bias gate capacitance).
TEST(SimJfet, ThresholdGainSaturationCurrentAndCapacitancesFollowTheTemperature) {
    const TempCase cases[] = {
        {"", 75, 27, 0, 0, 0, 0, 3, 1.11},
        {"VTOTC=-2m BETATCE=-0.5", 75, 27, -2e-3, 0, -0.5, 0, 3, 1.11},
        {"TCV=1.5m BEX=-1.5 XTI=2 EG=1.2", -20, 27, 0, 1.5e-3, 0, -1.5, 2, 1.2},
        {"TNOM=50 VTOTC=1m", 27, 50, 1e-3, 0, 0, 0, 3, 1.11},
    };
    const double vto = -2, beta = 1e-3, lambda = 0.01, is = 1e-14, cgs = 5e-12, cgd = 2e-12,
                 pb = 0.8;
    const double k = 1.380649e-23, q = 1.602176634e-19;
    for (const TempCase& c : cases) {
        SCOPED_TRACE(c.model);
        const double t = c.temp + 273.15, tn = c.tnom + 273.15, dt = t - tn, ratio = t / tn;
        const double vt = k * t / q;
        const double vto_t = vto + (c.vtotc - c.tcv) * dt;
        const double beta_t = beta * std::pow(1.01, c.betatce * dt) * std::pow(ratio, c.bex);
        const double is_t = is * std::pow(ratio, c.xti) * std::exp((ratio - 1) * c.eg / vt);
        auto gap = [](double x) { return 1.16 - 7.02e-4 * x * x / (x + 1108); };
        const double pb_t = pb * ratio - 3 * vt * std::log(ratio) - gap(tn) * ratio + gap(t);
        const double cfac = 1 + 0.5 * (4e-4 * dt - (pb_t - pb) / pb);
        char model[200];
        std::snprintf(model, sizeof model,
                      ".model jm NJF VTO=-2 BETA=1m LAMBDA=0.01 IS=1e-14 CGS=5p CGD=2p PB=0.8 %s\n"
                      ".temp %g\n",
                      c.model, c.temp);

        // Saturation: vgs = 0, vds = 5.
        test::SimOut sat =
            simulate(std::string("t\nVG g 0 0\nVD d 0 5\nJ1 d g 0 jm\n") + model + ".op\n");
        ASSERT_TRUE(sat.ok) << sat.error;
        double id = beta_t * vto_t * vto_t * (1 + lambda * 5);
        double igd = is_t * std::expm1(-5 / vt) - kGmin * 5;
        EXPECT_NEAR(-real_at(sat.plots[0], 0, "i(vd)"), id + kGmin * 5 - igd, 1e-9 * id);

        // The gate forward at 0.4 V, drain and source at ground: two junctions, no channel
        // current; at zero bias the gate's capacitance.
        test::SimOut fwd =
            simulate(std::string("t\nVG g 0 DC 0.4\nJ1 0 g 0 jm\n") + model + ".op\n");
        ASSERT_TRUE(fwd.ok) << fwd.error;
        double ig = 2 * (is_t * std::expm1(0.4 / vt) + kGmin * 0.4);
        EXPECT_NEAR(-real_at(fwd.plots[0], 0, "i(vg)"), ig, 1e-9 * ig);
        test::SimOut ac = simulate(std::string("t\nVG g 0 DC 0 AC 1\nJ1 0 g 0 jm\n") + model +
                                   ".ac lin 1 1meg 1meg\n");
        ASSERT_TRUE(ac.ok) << ac.error;
        double cg = (cgs + cgd) * cfac;
        EXPECT_NEAR(-complex_at(ac.plots[0], 0, "i(vg)").imag(), 2 * kPi * 1e6 * cg,
                    1e-9 * 2 * kPi * 1e6 * cg);
    }
}

}  // namespace
}  // namespace korva
