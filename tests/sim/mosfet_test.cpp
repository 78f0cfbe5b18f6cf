// The level-1 MOSFET's capacitances, resistances and derived parameters against the published
// equations, and a CMOS ring oscillator that oscillates.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::complex_at;
using test::real_at;
using test::real_vec;
using test::simulate;

constexpr double kEpsOx = 3.9 * 8.8541878128e-12;
const double kVtRoom = 1.380649e-23 * 300.15 / 1.602176634e-19;

// Meyer's gate capacitance to source, drain and bulk (vds >= 0, vgst = vgs - VT) for a channel
// of oxide capacitance cox = Cox W L.
void meyer_caps(double vgst, double vds, double phi, double cox, double c[3]) {
    c[0] = c[1] = c[2] = 0;
    if (vgst <= -phi) {
        c[2] = cox;
    } else if (vgst <= -phi / 2) {
        c[2] = -vgst / phi * cox;
    } else if (vgst <= 0) {
        c[2] = -vgst / phi * cox;
        c[0] = 2.0 / 3.0 * cox * (1 + 2 * vgst / phi);
    } else if (vds >= vgst) {
        c[0] = 2.0 / 3.0 * cox;
    } else {
        double a = 2 * vgst - vds;
        c[0] = 2.0 / 3.0 * cox * (1 - (vgst - vds) * (vgst - vds) / (a * a));
        c[1] = 2.0 / 3.0 * cox * (1 - vgst * vgst / (a * a));
    }
}

const char kNmos[] =
    ".model nch NMOS VTO=0.8 KP=50u GAMMA=0 PHI=0.6 LAMBDA=0.02 TOX=25n CGSO=0.3n CGDO=0.4n "
    "CGBO=0.2n\n";

// The gate's small-signal current with drain and source held: w (Cgs + Cgd + Cgb) in each of
// Meyer's regions, and the drain's share w Cgd, overlaps included.
TEST(SimMosfetCharges, MeyerCapacitancesInEveryRegion) {
    const double w = 10e-6, l = 2e-6, phi = 0.6, vto = 0.8;
    const double cox = kEpsOx / 25e-9 * w * l, omega = 2 * kPi * 1e6;
    const double cgso = 0.3e-9 * w, cgdo = 0.4e-9 * w, cgbo = 0.2e-9 * l;
    struct Bias {
        double vg, vd;
    };
    const Bias biases[] = {{-1, 5},    {0.1, 5}, {0.35, 5}, {0.6, 5},
                           {0.7, 0.5}, {2, 5},   {2, 0.5},  {5, 0.5}};
    for (const Bias& b : biases) {
        char net[400];
        std::snprintf(net, sizeof net,
                      "t\nVD d 0 %g\nVG g 0 DC %g AC 1\nM1 d g 0 0 nch W=10u L=2u\n%s"
                      ".ac lin 1 1meg 1meg\n",
                      b.vd, b.vg, kNmos);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double c[3];
        meyer_caps(b.vg - vto, b.vd, phi, cox, c);
        double cgg = c[0] + c[1] + c[2] + cgso + cgdo + cgbo;
        std::complex<double> ig = complex_at(r.plots[0], 0, "i(vg)");
        std::complex<double> id = complex_at(r.plots[0], 0, "i(vd)");
        EXPECT_NEAR(-ig.imag(), omega * cgg, 1e-6 * omega * cgg);
        EXPECT_NEAR(id.imag(), omega * (c[1] + cgdo), 1e-6 * omega * cgg);
    }
}

// Meyer's capacitances have no charge function; the charge the transient moves through the
// gate over a slow ramp from accumulation into strong inversion is their integral.
TEST(SimMosfetCharges, GateChargeOfARampIsTheCapacitanceIntegral) {
    const double w = 10e-6, l = 2e-6, phi = 0.6, vto = 0.8;
    const double cox = kEpsOx / 25e-9 * w * l;
    const double ov = 0.3e-9 * w + 0.4e-9 * w + 0.2e-9 * l;
    test::SimOut r =
        simulate(std::string("t\nVD d 0 5\nVG g 0 PWL(0 -1 1u 4)\n") +
                 "M1 d g 0 0 nch W=10u L=2u\n" + kNmos + ".options reltol=1e-6\n.tran 1n 1u\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), i = real_vec(r.plots[0], "i(vg)");
    double charge = 0;
    for (size_t k = 1; k < t.size(); ++k) charge -= 0.5 * (i[k] + i[k - 1]) * (t[k] - t[k - 1]);
    double integral = 0;
    const int n = 200000;
    for (int k = 0; k < n; ++k) {
        double v = -1 + 5.0 * (k + 0.5) / n, c[3];
        meyer_caps(v - vto, 5, phi, cox, c);
        integral += (c[0] + c[1] + c[2] + ov) * 5.0 / n;
    }
    EXPECT_NEAR(charge, integral, 5e-3 * integral);
}

// A reverse-biased bulk-drain junction: bottom CJ AD and sidewall CJSW PD, each graded by
// its own exponent; CBD replaces the bottom part.
TEST(SimMosfetCharges, BulkJunctionCapacitance) {
    const double omega = 2 * kPi * 1e6, vd = 2, pb = 0.8;
    struct Case {
        const char* model;
        double expected;
    };
    const Case cases[] = {
        {"CJ=0.3m CJSW=0.5n MJ=0.5 MJSW=0.33", 0.3e-3 * 30e-12 / std::pow(1 + vd / pb, 0.5) +
                                                   0.5e-9 * 16e-6 / std::pow(1 + vd / pb, 0.33)},
        {"CBD=10f MJ=0.4", 10e-15 / std::pow(1 + vd / pb, 0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        test::SimOut r = simulate(std::string("t\nVD d 0 DC 2 AC 1\n") +
                                  "M1 d 0 0 0 nch W=10u L=2u AD=30p AS=30p PD=16u PS=16u\n"
                                  ".model nch NMOS VTO=0.8 KP=50u PB=0.8 " +
                                  c.model + "\n.ac lin 1 1meg 1meg\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(-complex_at(r.plots[0], 0, "i(vd)").imag(), omega * c.expected,
                    1e-9 * omega * c.expected);
    }
}

// Parameters from the process: KP = UO Cox, PHI = 2 Vt ln(NSUB / ni),
// GAMMA = sqrt(2 q eps_si NSUB) / Cox, VTO from the flat-band voltage; the effective channel
// is W - 2 WD by L - 2 LD; RS degenerates the source.
TEST(SimMosfet, DerivedParametersAndSourceResistance) {
    const double tox = 20e-9, uo = 500, nsub = 1e16, nss = 1e10, q = 1.602176634e-19;
    const double cox = kEpsOx / tox, kp = uo * 1e-4 * cox;
    const double phi = 2 * kVtRoom * std::log(nsub * 1e6 / 1.45e16);
    const double gamma = std::sqrt(2 * 11.7 * 8.8541878128e-12 * q * nsub * 1e6) / cox;
    const double t = 300.15, eg = 1.16 - 7.02e-4 * t * t / (t + 1108);
    // Gate of the opposite type (TPG=1) on a p substrate.
    const double wkfng = 3.25 + 0.5 * eg - 0.5 * eg;
    const double vfb = wkfng - (3.25 + 0.5 * eg + 0.5 * phi) - nss * 1e4 * q / cox;
    const double vto = vfb + gamma * std::sqrt(phi) + phi;
    const double weff = 10e-6 - 2 * 0.5e-6, leff = 2e-6 - 2 * 0.2e-6, beta = kp * weff / leff;
    const double rs = 2e3, vg = 3;
    test::SimOut r = simulate(
        "t\nVD d 0 5\nVG g 0 3\nM1 d g s 0 nch W=10u L=2u\nVS s 0 0\n"
        ".model nch NMOS TOX=20n UO=500 NSUB=1e16 NSS=1e10 WD=0.5u LD=0.2u\n.op\n");
    ASSERT_TRUE(r.ok) << r.error;
    double vov = vg - vto;
    ASSERT_GT(vov, 0);
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vd)"), 0.5 * beta * vov * vov,
                2e-11);  // gmin leaks: 1e-11

    // With RS the saturated current solves id = beta/2 (vg - id RS - VT)^2, the source being at
    // ground behind RS (no body effect: GAMMA=0).
    r = simulate(
        "t\nVD d 0 5\nVG g 0 3\nM1 d g 0 0 n2 W=10u L=2u\n"
        ".model n2 NMOS VTO=1 KP=100u RS=2k\n.op\n");
    ASSERT_TRUE(r.ok) << r.error;
    const double b2 = 100e-6 * 5, x = vg - 1;  // id = b2/2 (x - id rs)^2
    const double a = b2 / 2 * rs * rs, bq = -(b2 * x * rs + 1), cq = b2 / 2 * x * x;
    const double id = (-bq - std::sqrt(bq * bq - 4 * a * cq)) / (2 * a);
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vd)"), id, 2e-11);
}

// Five inverters in a ring oscillate between the rails; gnucap gives a period of 3.3375 ns
// for this deck.
TEST(SimMosfetCharges, CmosRingOscillatorOscillates) {
    std::string net = "ring\nVDD vdd 0 5\nIKICK 0 1 PULSE(0 200u 0 0.1n 0.1n 1n 1)\n";
    for (int k = 1; k <= 5; ++k) {
        std::string in = std::to_string(k), out = std::to_string(k % 5 + 1);
        net += "MP" + in + " " + out + " " + in + " vdd vdd pch W=20u L=2u\n";
        net += "MN" + in + " " + out + " " + in + " 0 0 nch W=10u L=2u\n";
    }
    net +=
        ".model nch NMOS VTO=0.8 KP=50u GAMMA=0.5 PHI=0.6 LAMBDA=0.02 TOX=25n CGSO=0.3n "
        "CGDO=0.3n CBD=15f CBS=15f PB=0.8\n"
        ".model pch PMOS VTO=-0.8 KP=20u GAMMA=0.5 PHI=0.6 LAMBDA=0.03 TOX=25n CGSO=0.3n "
        "CGDO=0.3n CBD=15f CBS=15f PB=0.8\n"
        ".tran 0.01n 60n\n";
    test::SimOut r = simulate(net);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(1)");
    std::vector<double> rising;
    double lo = 1e9, hi = -1e9;
    for (size_t k = 1; k < t.size(); ++k) {
        if (t[k] < 20e-9) continue;
        lo = std::min(lo, v[k]), hi = std::max(hi, v[k]);
        if (v[k - 1] < 2.5 && v[k] >= 2.5)
            rising.push_back(t[k - 1] + (2.5 - v[k - 1]) * (t[k] - t[k - 1]) / (v[k] - v[k - 1]));
    }
    ASSERT_GE(rising.size(), 5u);
    EXPECT_LT(lo, 0.2);
    EXPECT_GT(hi, 4.8);
    double period = (rising.back() - rising.front()) / (rising.size() - 1);
    EXPECT_NEAR(period, 3.3375e-9, 0.02 * 3.3375e-9);
    for (size_t k = 1; k < rising.size(); ++k)
        EXPECT_NEAR(rising[k] - rising[k - 1], period, 0.01 * period);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// At 85 degrees: KP (T/Tnom)^-1.5; PHI(T) = PHI T/Tnom - 3 Vt ln(T/Tnom) - Eg(Tnom) T/Tnom
// + Eg(T); VTO through the built-in potential VTO - GAMMA sqrt(PHI) + (Eg(Tnom) - Eg(T))/2
// + (PHI(T) - PHI)/2, plus GAMMA sqrt(PHI(T)).
TEST(SimMosfet, LevelOneFollowsTheTemperature) {
    const double t = 85 + 273.15, t0 = 27 + 273.15, ratio = t / t0;
    const double vt = 1.380649e-23 * t / 1.602176634e-19;
    auto gap = [](double k) { return 1.16 - 7.02e-4 * k * k / (k + 1108); };
    const double gamma = 0.4, phi0 = 0.65, vto0 = 0.8;
    const double phi = phi0 * ratio - 3 * vt * std::log(ratio) - gap(t0) * ratio + gap(t);
    const double vbi =
        vto0 - gamma * std::sqrt(phi0) + 0.5 * (gap(t0) - gap(t)) + 0.5 * (phi - phi0);
    const double vto = vbi + gamma * std::sqrt(phi);
    const double beta = 120e-6 * std::pow(ratio, -1.5) * 10;
    test::SimOut r = simulate(
        "t\nVG g 0 3\nVD d 0 5\nM1 d g 0 0 mm W=20u L=2u\n"
        ".model mm NMOS VTO=0.8 KP=120u GAMMA=0.4 PHI=0.65\n.temp 85\n.op\n");
    ASSERT_TRUE(r.ok) << r.error;
    double id = 0.5 * beta * (3 - vto) * (3 - vto);
    // Beside the channel: gmin across it and across the bulk-drain junction (5 V each), and the
    // junction's saturation current IS exp(Eg(Tnom)/Vt(Tnom) - Eg(T)/Vt(T)).
    const double vt0 = 1.380649e-23 * t0 / 1.602176634e-19;
    const double is = 1e-14 * std::exp(gap(t0) / vt0 - gap(t) / vt);
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vd)"), id + 1e-11 + is, 1e-9 * id);
}

}  // namespace
}  // namespace korva
