// The short-channel MOSFET levels 2 and 3: drain currents against gnucap's on the same cards in
// every region and with every correction, the slopes Newton uses against the currents' own, the
// reduction to level 1 when the corrections are off, and what a card of the wrong level says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/devices/mos_channel.h"
#include "sim_helpers.h"

namespace korva {
namespace {

using test::real_at;
using test::simulate;

// The drain current of one transistor at the given terminal voltages (source grounded).
double drain_current(const std::string& model, double w, double l, double vg, double vd, double vb,
                     std::string* warnings = nullptr) {
    char net[600];
    std::snprintf(net, sizeof net,
                  "t\nVD d 0 %.17g\nVG g 0 %.17g\nVB b 0 %.17g\nM1 d g 0 b mm W=%.17g L=%.17g\n"
                  ".model mm %s\n.op\n",
                  vd, vg, vb, w, l, model.c_str());
    Netlist net_out;
    std::string error;
    if (warnings && netlist_parse_text(net, "t.cir", false, &net_out, &error)) {
        for (const std::string& s : net_out.warnings) *warnings += s + "\n";
    }
    test::SimOut r = simulate(net);
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok) return NAN;
    return -real_at(r.plots[0], 0, "i(vd)");
}

// Reference currents printed by gnucap (numdgt=9) for the same cards and voltages. The two
// programs take slightly different physical constants (the permittivity of silicon, the
// thermal voltage), which moves the currents by a few parts in a million, and by up to a few
// parts in ten thousand in weak inversion, where the current is exponential in them.
TEST(SimMosLevels, CurrentsAgreeWithThePeerInEveryRegion) {
    struct Case {
        int level;
        const char* type;
        const char* params;
        double w, l, vg, vd, vb, id;
    };
    const Case cases[] = {
        {2, "nmos", "vto=0.8 kp=5e-5 gamma=0.5 phi=0.65 tox=2e-8", 1e-05, 2e-06, 2, 0.5, 0,
         0.000110039874},
        {2, "nmos", "vto=0.8 kp=5e-5 gamma=0.5 phi=0.65 tox=2e-8 lambda=0.02", 1e-05, 2e-06, 2, 3,
         -1, 0.00010395574999999999},
        {2, "nmos", "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16", 2e-05, 1e-06, 1.5,
         0.5, 0, 0.00039105833999999995},
        {2, "nmos", "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16", 2e-05, 1e-06, 1.5, 3,
         0, 0.000467374271},
        {2, "nmos",
         "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u ld=0.05u uexp=0.1 "
         "ucrit=3e4 delta=0.5",
         2e-05, 1e-06, 2.5, 1, -0.2, 0.00175429215},
        {2, "nmos", "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u nfs=5e10",
         2e-05, 1e-06, 1.4, 1, -0.2, 0.000375387838},
        {2, "nmos",
         "vto=0.8 kp=2.5e-5 gamma=0.5 phi=0.7 tox=1.5e-8 nsub=1e16 xj=0.2u vmax=1e5 neff=2", 1e-05,
         1e-06, 2, 3, -0.5, 0.00022963246899999998},
        {2, "nmos", "vto=0.8 kp=2.5e-5 gamma=0.5 phi=0.7 tox=1.5e-8 nsub=1e16 vmax=1e5", 1e-05,
         1e-06, 2.5, 0.5, 0, 0.000172801909},
        {2, "pmos", "vto=-0.8 kp=2.5e-5 gamma=0.5 phi=0.7 tox=1.5e-8 nsub=1e16 xj=0.2u vmax=1e5",
         1e-05, 1e-06, -1.6, -2, 0.3, -0.00011391711499999999},
        {3, "nmos", "vto=0.8 kp=5e-5 gamma=0.5 phi=0.65 tox=2e-8 theta=0.1", 1e-05, 2e-06, 2, 0.5,
         -1, 7.829263989999999e-05},
        {3, "nmos", "vto=0.8 kp=5e-5 gamma=0.5 phi=0.65 tox=2e-8 theta=0.1", 1e-05, 2e-06, 2, 3, -1,
         9.595062459999999e-05},
        {3, "nmos",
         "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u ld=0.05u eta=0.2 "
         "kappa=0.3",
         2e-05, 1e-06, 2, 3, 0, 0.00202296043},
        {3, "nmos",
         "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u ld=0.05u delta=0.5 "
         "theta=0.08 eta=0.2 vmax=1.2e5 kappa=0.3",
         2e-05, 1e-06, 1.8, 0.4, -0.2, 0.000382649092},
        {3, "nmos",
         "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u ld=0.05u delta=0.5 "
         "theta=0.08 eta=0.2 vmax=1.2e5 kappa=0.3",
         2e-05, 1e-06, 1.8, 3, -0.2, 0.000749426447},
        {3, "nmos", "vto=0.7 kp=6e-5 gamma=0.45 phi=0.7 tox=1.5e-8 nsub=2e16 xj=0.2u nfs=5e10",
         2e-05, 1e-06, 0.75, 1, 0, 7.07997321e-06},
        {3, "pmos",
         "vto=-0.8 kp=2.5e-5 gamma=0.5 phi=0.7 tox=1.5e-8 nsub=1e16 xj=0.2u theta=0.05 eta=0.1 "
         "vmax=1e5",
         1e-05, 1e-06, -2, -3, 0.5, -0.00012249812},
    };
    for (const Case& c : cases) {
        std::string model =
            std::string(c.type) + " level=" + std::to_string(c.level) + " " + c.params;
        SCOPED_TRACE(model + " vg=" + std::to_string(c.vg) + " vd=" + std::to_string(c.vd) +
                     " vb=" + std::to_string(c.vb));
        double id = drain_current(model, c.w, c.l, c.vg, c.vd, c.vb);
        bool weak = std::strstr(c.params, "nfs") && std::fabs(c.id) < 1e-5;
        EXPECT_NEAR(id, c.id, (weak ? 1e-3 : 1e-5) * std::fabs(c.id));
    }
}

// With no body effect, no channel-length modulation and no short-channel corrections, the three
// levels are the same square law.
TEST(SimMosLevels, WithoutCorrectionsEveryLevelIsTheSquareLaw) {
    const char* base = "vto=0.7 kp=40u gamma=0 phi=0.6 tox=20n";
    const double beta = 40e-6 * 10.0 / 2.0;
    struct Bias {
        double vg, vd;
    };
    for (Bias b : {Bias{1.5, 0.3}, Bias{1.5, 3.0}, Bias{3.0, 1.0}}) {
        double vgst = b.vg - 0.7;
        double expect = b.vd < vgst ? beta * (vgst - 0.5 * b.vd) * b.vd : 0.5 * beta * vgst * vgst;
        for (int level = 1; level <= 3; ++level) {
            SCOPED_TRACE("level " + std::to_string(level) + " vg=" + std::to_string(b.vg) +
                         " vd=" + std::to_string(b.vd));
            std::string model = "nmos level=" + std::to_string(level) + " " + base;
            // gmin across the channel and the junctions adds picoamperes.
            EXPECT_NEAR(drain_current(model, 10e-6, 2e-6, b.vg, b.vd, 0), expect, 1e-10);
        }
    }
}

// gm, gds and gmb are the current's slopes along vgs, vds and vbs, in each region and with
// every correction on, so Newton converges quadratically and small-signal results are right.
TEST(SimMosLevels, SlopesAreTheCurrentsDerivatives) {
    using dev::MosChannelModel;
    MosChannelModel two;
    two.level = 2, two.vto = 0.7, two.kp = 6e-5, two.gamma = 0.45, two.phi = 0.7;
    two.cox = 3.9 * 8.8541878128e-12 / 15e-9, two.nsub = 2e16, two.xj = 0.2e-6, two.ld = 0.05e-6;
    two.delta = 0.5, two.nfs = 5e10, two.uexp = 0.1, two.ucrit = 3e4, two.vt = 0.025865;
    MosChannelModel fast = two;
    fast.vmax = 1e5, fast.neff = 2;
    MosChannelModel three = two;
    three.level = 3, three.theta = 0.08, three.eta = 0.2, three.kappa = 0.3, three.vmax = 1.2e5;
    MosChannelModel slow3 = three;
    slow3.vmax = 0;
    struct Named {
        const char* name;
        const MosChannelModel* m;
    };
    const Named models[] = {{"level 2", &two},
                            {"level 2 vmax", &fast},
                            {"level 3", &three},
                            {"level 3 no vmax", &slow3}};
    const double biases[][3] = {{0.5, 1.0, 0.0},  {0.8, 0.05, -0.3}, {1.2, 0.3, 0.0},
                                {1.5, 0.6, -1.0}, {2.5, 3.0, -0.5},  {3.0, 1.2, 0.2}};
    for (const Named& n : models) {
        for (const auto& b : biases) {
            SCOPED_TRACE(std::string(n.name) + " vgs=" + std::to_string(b[0]) +
                         " vds=" + std::to_string(b[1]) + " vbs=" + std::to_string(b[2]));
            auto at = [&](double g, double d, double s) {
                return dev::mos_channel(*n.m, 20e-6, 0.9e-6, 1.0, g, d, s).id;
            };
            dev::MosChannelPoint p = dev::mos_channel(*n.m, 20e-6, 0.9e-6, 1.0, b[0], b[1], b[2]);
            ASSERT_GT(p.id, 0.0);
            const double h = 1e-6;
            double gm = (at(b[0] + h, b[1], b[2]) - at(b[0] - h, b[1], b[2])) / (2 * h);
            double gds = (at(b[0], b[1] + h, b[2]) - at(b[0], b[1] - h, b[2])) / (2 * h);
            double gmb = (at(b[0], b[1], b[2] + h) - at(b[0], b[1], b[2] - h)) / (2 * h);
            double scale = std::fabs(gm) + std::fabs(gds) + std::fabs(gmb);
            EXPECT_NEAR(p.gm, gm, 1e-5 * scale);
            EXPECT_NEAR(p.gds, gds, 1e-5 * scale);
            EXPECT_NEAR(p.gmb, gmb, 1e-5 * scale);
        }
    }
}

// CMOS cards of each level: inverters of a 10u/2u NMOS and a 20u/2u PMOS with overlaps and
// junction capacitances.
std::string cmos_models(int level) {
    const char* extra_n[] = {"LAMBDA=0.02", "NSUB=1e16 VMAX=1e5",
                             "NSUB=1e16 THETA=0.1 ETA=0.1 VMAX=1e5 KAPPA=0.3 XJ=0.3u"};
    const char* extra_p[] = {"LAMBDA=0.03", "NSUB=1e16 VMAX=8e4",
                             "NSUB=1e16 THETA=0.1 VMAX=8e4 XJ=0.3u"};
    std::string lv = " level=" + std::to_string(level) + " ";
    return ".model nch NMOS" + lv +
           "VTO=0.8 KP=50u GAMMA=0.5 PHI=0.6 TOX=25n CGSO=0.3n CGDO=0.3n CBD=15f CBS=15f "
           "PB=0.8 " +
           extra_n[level - 1] + "\n.model pch PMOS" + lv +
           "VTO=-0.8 KP=20u GAMMA=0.5 PHI=0.6 TOX=25n CGSO=0.3n CGDO=0.3n CBD=15f CBS=15f "
           "PB=0.8 " +
           extra_p[level - 1] + "\n";
}

std::string inverter(const std::string& in, const std::string& out) {
    return "MP" + out + " " + out + " " + in + " vdd vdd pch W=20u L=2u\nMN" + out + " " + out +
           " " + in + " 0 0 nch W=10u L=2u\n";
}

// The time the waveform v first crosses level after t0, rising or falling, interpolated.
double crossing(const std::vector<double>& t, const std::vector<double>& v, double level,
                bool rising) {
    for (size_t k = 1; k < t.size(); ++k) {
        bool hit = rising ? v[k - 1] < level && v[k] >= level : v[k - 1] > level && v[k] <= level;
        if (hit) return t[k - 1] + (level - v[k - 1]) * (t[k] - t[k - 1]) / (v[k] - v[k - 1]);
    }
    return NAN;
}

// A chain of 15 inverters driven by a pulse: the delay from the input's rising 50 % point to
// the last output's falling one, against gnucap's on the same deck (4.8147, 5.2735 and
// 10.532 ns for levels 1, 2 and 3).
TEST(SimMosLevels, FifteenInverterChainDelayAgreesWithThePeer) {
    const double peer[] = {4.814740e-9, 5.273479e-9, 10.53229e-9};
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::string net = "chain\nVDD vdd 0 5\nVIN in 0 PULSE(0 5 1n 0.5n 0.5n 20n 40n)\n";
        for (int k = 0; k < 15; ++k)
            net += inverter(k == 0 ? "in" : std::to_string(k), std::to_string(k + 1));
        net += cmos_models(level) + ".tran 0.01n 30n\n";
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = test::real_vec(r.plots[0], "time");
        double delay = crossing(t, test::real_vec(r.plots[0], "v(15)"), 2.5, false) -
                       crossing(t, test::real_vec(r.plots[0], "v(in)"), 2.5, true);
        EXPECT_NEAR(delay, peer[level - 1], 0.02 * peer[level - 1]);
    }
}

// The small-signal gate current of an inverter at its steepest point, where the Miller effect
// of the gate-drain capacitances is largest, against gnucap with its tolerances tightened (at
// its defaults it keeps capacitances of an earlier iteration).
TEST(SimMosLevels, InverterGateCurrentAgreesWithThePeer) {
    std::string net = "inv\nVDD vdd 0 5\nVIN in 0 DC 2.2 AC 1\n" + inverter("in", "out") +
                      "CL out 0 50f\n" + cmos_models(1) + ".ac dec 1 1meg 1g\n";
    test::SimOut r = simulate(net);
    ASSERT_TRUE(r.ok) << r.error;
    const double peer[] = {9.8849485e-07, 9.88286e-06, 9.6833823e-05, 6.015614e-04};
    ASSERT_EQ(r.plots[0].points, 4u);
    for (size_t k = 0; k < 4; ++k) {
        double ig = std::abs(test::complex_at(r.plots[0], k, "i(vin)"));
        EXPECT_NEAR(ig, peer[k], 1e-4 * peer[k]) << "point " << k;
    }
}

// Each level takes its own parameters: the others are said once as not used; a level that is
// not modelled stops the card with the levels there are.
TEST(SimMosLevels, ParametersOfAnotherLevelAreNotUsed) {
    std::string warnings;
    drain_current("nmos level=3 vto=0.7 kp=40u ucrit=2e4 theta=0.1", 10e-6, 2e-6, 2, 2, 0,
                  &warnings);
    EXPECT_NE(warnings.find("Warning: model mm: parameter ucrit not used"), std::string::npos);
    EXPECT_EQ(warnings.find("theta"), std::string::npos) << warnings;
    warnings.clear();
    drain_current("nmos level=1 vto=0.7 kp=40u kappa=0.3 lambda=0.01", 10e-6, 2e-6, 2, 2, 0,
                  &warnings);
    EXPECT_NE(warnings.find("Warning: model mm: parameter kappa not used"), std::string::npos);
    EXPECT_EQ(warnings.find("lambda"), std::string::npos) << warnings;

    test::SimOut r = simulate("t\nM1 d g 0 0 mm\n.model mm nmos (vto=0.7 level=4)\n.op\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("level 4 is not modelled (levels 1, 2, 3), in '.model mm'"),
              std::string::npos)
        << r.error;
}

}  // namespace
}  // namespace korva
