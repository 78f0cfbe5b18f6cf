// Small-signal AC against closed-form transfer functions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using cd = std::complex<double>;
using test::complex_at;
using test::simulate;

TEST(SimAc, RcLowPassCornerAndPhase) {
    struct Case {
        double r, c;
    };
    for (const Case& k : {Case{1e3, 1e-6}, Case{47e3, 3.3e-9}, Case{10, 1e-3}}) {
        double fc = 1 / (2 * kPi * k.r * k.c);
        char net[300];
        std::snprintf(net, sizeof net,
                      "rc\nV1 in 0 AC 1\nR1 in out %.17g\nC1 out 0 %.17g\n.ac dec 20 %.17g %.17g\n"
                      ".ac lin 1 %.17g %.17g\n",
                      k.r, k.c, fc / 1000, fc * 1000, fc, fc);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        const RawPlot& sweep = r.plots[0];
        EXPECT_EQ(sweep.name, "AC Analysis");
        EXPECT_TRUE(sweep.complex);
        EXPECT_EQ(sweep.vars[0].grid, 3);
        ASSERT_EQ(sweep.points, 121u);  // 6 decades at 20 a decade, both ends
        for (size_t j = 0; j < sweep.points; ++j) {
            double f = complex_at(sweep, j, "frequency").real();
            EXPECT_NEAR(f, fc / 1000 * std::pow(10.0, j / 20.0), 1e-12 * f);
            cd h = 1.0 / (1.0 + cd(0, 2 * kPi * f * k.r * k.c));
            EXPECT_NEAR(std::abs(complex_at(sweep, j, "v(out)") - h), 0, 1e-12);
        }
        cd at = complex_at(r.plots[1], 0, "v(out)");
        EXPECT_EQ(r.plots[1].vars[0].grid, 0);
        EXPECT_NEAR(20 * std::log10(std::abs(at)), -3.0103, 1e-4);
        EXPECT_NEAR(std::arg(at) * 180 / kPi, -45.0, 1e-9);
    }
}

// Series RLC, output across R: unity gain and zero phase at 1 / (2 pi sqrt(LC)); the -3 dB
// points lie f0 / Q apart with Q = sqrt(L / C) / R.
TEST(SimAc, SeriesRlcResonanceAndQ) {
    struct Case {
        double r, l, c;
    };
    for (const Case& k : {Case{10, 1e-3, 1e-6}, Case{100, 10e-3, 100e-9}, Case{1, 1e-6, 1e-9}}) {
        double f0 = 1 / (2 * kPi * std::sqrt(k.l * k.c));
        double q = std::sqrt(k.l / k.c) / k.r;
        char net[300];
        std::snprintf(
            net, sizeof net,
            "rlc\nV1 in 0 AC 1\nL1 in a %.17g\nC1 a b %.17g\nR1 b 0 %.17g\n.ac lin 1 %.17g %.17g\n"
            ".ac lin 20001 %.17g %.17g\n",
            k.l, k.c, k.r, f0, f0, f0 * 0.5, f0 * 1.5);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        cd at = complex_at(r.plots[0], 0, "v(b)");
        EXPECT_NEAR(std::abs(at), 1.0, 1e-9);
        EXPECT_NEAR(std::arg(at), 0.0, 1e-9);
        // The half-power points by linear interpolation in the fine sweep.
        const RawPlot& p = r.plots[1];
        std::vector<double> cross;
        double target = 1 / std::sqrt(2.0);
        for (size_t j = 1; j < p.points; ++j) {
            double m0 = std::abs(complex_at(p, j - 1, "v(b)")),
                   m1 = std::abs(complex_at(p, j, "v(b)"));
            if ((m0 - target) * (m1 - target) <= 0 && m0 != m1) {
                double f0j = complex_at(p, j - 1, "frequency").real(),
                       f1j = complex_at(p, j, "frequency").real();
                cross.push_back(f0j + (target - m0) / (m1 - m0) * (f1j - f0j));
            }
        }
        ASSERT_EQ(cross.size(), 2u);
        EXPECT_NEAR((cross[1] - cross[0]) / (f0 / q), 1.0, 1e-4);
        for (size_t j = 0; j < p.points; j += 500) {
            double w = 2 * kPi * complex_at(p, j, "frequency").real();
            cd h = k.r / (k.r + cd(0, w * k.l) + 1.0 / cd(0, w * k.c));
            EXPECT_NEAR(std::abs(complex_at(p, j, "v(b)") - h), 0, 1e-10);
        }
    }
}

TEST(SimAc, CoupledInductorsAndOctaveSweep) {
    // Unity coupling: the secondary sees M / L1 = sqrt(L2 / L1) times the primary voltage.
    test::SimOut r = simulate(
        "xfmr\nV1 p 0 AC 2 30\nRs p a 1\nL1 a 0 1m\nL2 s 0 4m\nK1 L1 L2 1\nRL s 0 1k\n.ac oct 4 "
        "100 1600\n");
    ASSERT_TRUE(r.ok) << r.error;
    const RawPlot& p = r.plots[0];
    ASSERT_EQ(p.points, 17u);
    EXPECT_EQ(p.vars[0].grid, 3);
    for (size_t j = 0; j < p.points; ++j) {
        cd ratio = complex_at(p, j, "v(s)") / complex_at(p, j, "v(a)");
        EXPECT_NEAR(std::abs(ratio - 2.0), 0, 1e-9);
    }
    EXPECT_NEAR(std::arg(complex_at(p, 0, "v(p)")) * 180 / kPi, 30.0, 1e-9);
}

// A common-source stage about its operating point: gain -gm RD with gm = KP W/L (VGS - VTO).
TEST(SimAc, MosfetCommonSourceGain) {
    test::SimOut r = simulate(
        "cs\nVDD vdd 0 10\nVG g 0 DC 2 AC 1m\nRD vdd d 5k\nM1 d g 0 0 nm W=10u L=1u\n"
        ".model nm NMOS VTO=1 KP=50u\n.op\n.ac dec 5 10 10k\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Saturation at VGS - VTO = 1; gmin (1e-12 S) lies across the channel and across the
    // reverse-biased bulk-drain junction, which also carries its saturation current IS.
    double id = 0.5 * 50e-6 * 10 * 1.0, gmin = 1e-12, is = 1e-14;
    EXPECT_NEAR(test::real_at(r.plots[0], 0, "v(d)"), (10 - (id + is) * 5e3) / (1 + 2 * gmin * 5e3),
                1e-12);
    double gm = 50e-6 * 10 * 1.0;
    double rout = 1 / (1 / 5e3 + 2 * gmin);
    cd v = complex_at(r.plots[1], 3, "v(d)");
    EXPECT_NEAR(v.real(), -gm * rout * 1e-3, 1e-15);
    EXPECT_NEAR(v.imag(), 0, 1e-15);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// A diode's small-signal admittance: g_d + gmin in phase, and in quadrature w (CJ + TT g_d),
// with the depletion capacitance CJO / (1 - V/VJ)^M below FC VJ and its linear continuation above.
TEST(SimAc, DiodeJunctionAndDiffusionCapacitance) {
    const double is = 1e-14, n = 1.0, cjo = 10e-12, vj = 0.7, m = 0.4, tt = 5e-9, fc = 0.5, f = 1e6;
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    for (double vd : {-5.0, -0.5, 0.0, 0.3, 0.5, 0.62}) {
        char net[300];
        std::snprintf(
            net, sizeof net,
            "t\nV1 a 0 DC %g AC 1\nD1 a 0 dd\n.model dd D IS=1e-14 CJO=10p VJ=0.7 M=0.4 TT=5n\n"
            ".ac lin 1 1meg 1meg\n",
            vd);
        SCOPED_TRACE(vd);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double gd = is / (n * vt) * std::exp(vd / (n * vt));
        double cj = vd < fc * vj ? cjo * std::pow(1 - vd / vj, -m)
                                 : cjo / std::pow(1 - fc, 1 + m) * (1 - fc * (1 + m) + m * vd / vj);
        cd y = -complex_at(r.plots[0], 0, "i(v1)");
        EXPECT_NEAR(y.real(), gd + 1e-12, 1e-9 * gd + 1e-18);
        EXPECT_NEAR(y.imag(), 2 * kPi * f * (cj + tt * gd), 1e-9 * y.imag());
    }
}

}  // namespace
}  // namespace korva
