// The Gummel-Poon bipolar transistor against its published equations: the Ebers-Moll limit,
// the base charge of the Early voltages and knee currents, the small-signal model against the
// slope of the large-signal currents, and the junction and diffusion capacitances.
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
    double vb, vc;  // emitter at ground
};
const Bias kBiases[] = {
    {"npn", 0.65, 5}, {"npn", 0.7, 0.1},  {"npn", 0.3, -0.4},
    {"npn", -1, 2},   {"pnp", -0.65, -5}, {"pnp", -0.7, -0.1},
};

std::string bias_deck(const Bias& b, const char* model, const char* analysis) {
    char net[600];
    std::snprintf(net, sizeof net, "t\nVB b 0 %g\nVC c 0 %g\nQ1 c b 0 qm\n.model qm %s %s\n%s",
                  b.vb, b.vc, b.type, model, analysis);
    return net;
}

// With the Early voltages and knees at infinity and no recombination currents, Gummel-Poon is
// Ebers-Moll: ic = IS (e^vbe/NF Vt - e^vbc/NR Vt) - IS/BR (e^vbc/NR Vt - 1), with gmin across
// each junction in the transport current.
TEST(SimBjt, EbersMollLimitInEveryRegion) {
    const double is = 2e-15, bf = 150, br = 4, nf = 1.02, nr = 1.05;
    for (const Bias& b : kBiases) {
        std::string net = bias_deck(b, "IS=2e-15 BF=150 BR=4 NF=1.02 NR=1.05", ".op\n");
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double p = std::string(b.type) == "pnp" ? -1 : 1;
        double vbe = p * b.vb, vbc = p * (b.vb - b.vc);
        double cbe = is * std::expm1(vbe / (nf * kVtRoom)) + kGmin * vbe;
        double cbc = is * std::expm1(vbc / (nr * kVtRoom)) + kGmin * vbc;
        double ic = p * (cbe - cbc - cbc / br), ib = p * (cbe / bf + cbc / br);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vc)"), ic, 1e-9 * std::fabs(ic) + 1e-15);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vb)"), ib, 1e-9 * std::fabs(ib) + 1e-15);
    }
}

// The base charge qb = q1 (1 + sqrt(1 + 4 q2)) / 2 with q1 = 1 / (1 - vbc/VAF - vbe/VAR) and
// q2 = IF/IKF + IR/IKR divides the transport current; ISE/NE and ISC/NC add to the base.
TEST(SimBjt, BaseChargeAndRecombinationCurrents) {
    const double is = 1e-14, bf = 200, br = 3, vaf = 80, var = 15, ikf = 5e-3, ikr = 1e-3;
    const double ise = 5e-14, ne = 1.6, isc = 1e-13, nc = 1.9;
    const char* model =
        "IS=1e-14 BF=200 BR=3 VAF=80 VAR=15 IKF=5m IKR=1m ISE=5e-14 NE=1.6 ISC=1e-13 NC=1.9";
    for (const Bias& b : kBiases) {
        std::string net = bias_deck(b, model, ".op\n");
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double p = std::string(b.type) == "pnp" ? -1 : 1;
        double vbe = p * b.vb, vbc = p * (b.vb - b.vc);
        double cbe = is * std::expm1(vbe / kVtRoom) + kGmin * vbe;
        double cbc = is * std::expm1(vbc / kVtRoom) + kGmin * vbc;
        double q1 = 1 / (1 - vbc / vaf - vbe / var), q2 = cbe / ikf + cbc / ikr;
        double qb = q1 * (1 + std::sqrt(1 + 4 * q2)) / 2;
        double ben = ise * std::expm1(vbe / (ne * kVtRoom));
        double bcn = isc * std::expm1(vbc / (nc * kVtRoom));
        double ic = p * ((cbe - cbc) / qb - cbc / br - bcn);
        double ib = p * (cbe / bf + ben + cbc / br + bcn);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vc)"), ic, 1e-9 * std::fabs(ic) + 1e-15);
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vb)"), ib, 1e-9 * std::fabs(ib) + 1e-15);
    }
}

// The small-signal admittances are the slopes of the large-signal currents: AC at a bias
// against central differences of two operating points a microvolt apart.
TEST(SimBjt, SmallSignalIsTheSlopeOfTheCurrents) {
    const char* model = "IS=1e-14 BF=200 BR=3 VAF=80 VAR=15 IKF=5m IKR=1m ISE=5e-14 ISC=1e-13";
    for (const Bias& b : kBiases) {
        // In cutoff the currents are at the Newton tolerance itself: no slope to measure.
        if (b.vb == -1) continue;
        SCOPED_TRACE(std::string(b.type) + " " + std::to_string(b.vb) + " " + std::to_string(b.vc));
        const double dv = 1e-6;
        auto op = [&](double vb, double vc, const char* vec) {
            Bias x{b.type, vb, vc};
            test::SimOut r = simulate(bias_deck(x, model, ".op\n"));
            EXPECT_TRUE(r.ok) << r.error;
            return r.ok ? -real_at(r.plots[0], 0, vec) : 0.0;
        };
        char ac[200];
        std::snprintf(ac, sizeof ac,
                      "t\nVB b 0 DC %g AC 1\nVC c 0 %g\nQ1 c b 0 qm\n"
                      ".model qm %s %s\n.ac lin 1 1 1\n",
                      b.vb, b.vc, b.type, model);
        test::SimOut r = simulate(ac);
        ASSERT_TRUE(r.ok) << r.error;
        // Base driven: the collector's and base's currents per volt.
        double gmc = (op(b.vb + dv, b.vc, "i(vc)") - op(b.vb - dv, b.vc, "i(vc)")) / (2 * dv);
        double gmb = (op(b.vb + dv, b.vc, "i(vb)") - op(b.vb - dv, b.vc, "i(vb)")) / (2 * dv);
        std::complex<double> ic = -complex_at(r.plots[0], 0, "i(vc)");
        std::complex<double> ib = -complex_at(r.plots[0], 0, "i(vb)");
        EXPECT_NEAR(ic.real(), gmc, 1e-5 * std::fabs(gmc) + 1e-13);
        EXPECT_NEAR(ib.real(), gmb, 1e-5 * std::fabs(gmb) + 1e-13);
    }
}

// Depletion charges CJE and CJC (MJE, MJC, VJE, VJC) and the diffusion capacitance TF gbe of
// the base-emitter junction: the base's quadrature current with the collector held.
TEST(SimBjt, JunctionAndDiffusionCapacitances) {
    const double omega = 2 * kPi * 1e6, is = 1e-14, tf = 0.3e-9;
    struct Case {
        double vb, vc;
    };
    for (const Case& c : {Case{-1, 2}, Case{0.3, 3}, Case{0.68, 3}}) {
        char net[300];
        std::snprintf(net, sizeof net,
                      "t\nVB b 0 DC %g AC 1\nVC c 0 %g\nQ1 c b 0 qm\n"
                      ".model qm NPN IS=1e-14 BF=100 CJE=20p VJE=0.8 MJE=0.35 CJC=7p VJC=0.6 "
                      "MJC=0.45 TF=0.3n\n.ac lin 1 1meg 1meg\n",
                      c.vb, c.vc);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double vbe = c.vb, vbc = c.vb - c.vc;
        auto dep = [](double c0, double vj, double m, double v) {
            return v < 0.5 * vj ? c0 * std::pow(1 - v / vj, -m)
                                : c0 / std::pow(0.5, 1 + m) * (1 - 0.5 * (1 + m) + m * v / vj);
        };
        double gbe = is * std::exp(vbe / kVtRoom) / kVtRoom + kGmin;
        double cbe = dep(20e-12, 0.8, 0.35, vbe) + tf * gbe;
        double cbc = dep(7e-12, 0.6, 0.45, vbc);
        double expected = omega * (cbe + cbc);
        EXPECT_NEAR(-complex_at(r.plots[0], 0, "i(vb)").imag(), expected, 1e-9 * expected);
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// At 85 degrees from TNOM 27: IS (T/Tnom)^XTI exp((T/Tnom - 1) EG / Vt) and BF (T/Tnom)^XTB
// in the Ebers-Moll currents, at the thermal voltage of 85 degrees.
TEST(SimBjt, SaturationCurrentAndGainFollowTheTemperature) {
    const double t = 85 + 273.15, t0 = 27 + 273.15;
    const double vt = 1.380649e-23 * t / 1.602176634e-19;
    const double is = 1e-15 * std::pow(t / t0, 3.5) * std::exp((t / t0 - 1) * 1.12 / vt);
    const double bf = 120 * std::pow(t / t0, 1.5), br = 2 * std::pow(t / t0, 1.5);
    test::SimOut r = simulate(
        "t\nVB b 0 0.6\nVC c 0 3\nQ1 c b 0 qm\n"
        ".model qm NPN IS=1e-15 BF=120 BR=2 XTB=1.5 EG=1.12 XTI=3.5\n.temp 85\n.op\n");
    ASSERT_TRUE(r.ok) << r.error;
    double vbe = 0.6, vbc = 0.6 - 3;
    double cbe = is * std::expm1(vbe / vt) + kGmin * vbe;
    double cbc = is * std::expm1(vbc / vt) + kGmin * vbc;
    double ic = cbe - cbc - cbc / br, ib = cbe / bf + cbc / br;
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vc)"), ic, 1e-9 * ic);
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vb)"), ib, 1e-9 * ib);
}

}  // namespace
}  // namespace korva
