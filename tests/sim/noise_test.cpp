// Noise and transfer-function analyses against their closed forms: an RC low pass integrates to
// kT/C, a divider's output noise is that of its two resistors in parallel, a diode's shot
// noise 2qI appears across its small-signal resistance nVt/I, .tf gives a divider's gain
// and resistances, and .sens a divider's and a bridge's derivatives by each value.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::real_at;
using test::real_vec;
using test::simulate;

constexpr double kBoltzmann = 1.380649e-23;
constexpr double kCharge = 1.602176634e-19;
constexpr double kTemp = 300.15;

// Thermal noise of R shaped by the low pass, 4kTR / (1 + (wRC)^2), over eleven decades; the
// integral is kT/C whatever R is.
TEST(SimNoise, RcLowPassDensityAndKtOverC) {
    const double r = 10e3, cap = 1e-9;
    test::SimOut s = simulate(
        "rc\nV1 in 0 DC 0 AC 1\nR1 in out 10k\nC1 out 0 1n\n.noise v(out) V1 dec 20 1 1e11\n");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.plots.size(), 2u);
    const RawPlot& p = s.plots[0];
    EXPECT_EQ(p.name, "Noise Spectral Density Curves");
    EXPECT_EQ(p.vars[1].type, "voltage-density");
    std::vector<double> f = real_vec(p, "frequency"), on = real_vec(p, "onoise_spectrum"),
                        in = real_vec(p, "inoise_spectrum");
    ASSERT_EQ(f.size(), 221u);
    for (size_t j = 0; j < f.size(); j += 7) {
        SCOPED_TRACE(f[j]);
        double wrc = 2 * kPi * f[j] * r * cap;
        double want = std::sqrt(4 * kBoltzmann * kTemp * r / (1 + wrc * wrc));
        EXPECT_NEAR(on[j], want, 1e-9 * want);
        // Input referred: through the low pass's gain 1 / |1 + j w R C|.
        EXPECT_NEAR(in[j], want * std::sqrt(1 + wrc * wrc), 1e-9 * in[j]);
    }
    const RawPlot& t = s.plots[1];
    EXPECT_EQ(t.name, "Integrated Noise");
    EXPECT_NEAR(real_at(t, 0, "onoise_total"), std::sqrt(kBoltzmann * kTemp / cap),
                1e-3 * std::sqrt(kBoltzmann * kTemp / cap));
}

// Two resistors from a source: the output sees 4kT (R1 || R2), the input half the gain.
TEST(SimNoise, DividerOfTwoResistors) {
    test::SimOut s = simulate(
        "div\nV1 in 0 DC 1 AC 1\nR1 in out 3k\nR2 out 0 6k\n.noise v(out) V1 lin 3 1k 3k\n");
    ASSERT_TRUE(s.ok) << s.error;
    const double rp = 2e3, gain = 6.0 / 9.0;
    double want = std::sqrt(4 * kBoltzmann * kTemp * rp);
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(real_at(s.plots[0], j, "onoise_spectrum"), want, 1e-9 * want);
        EXPECT_NEAR(real_at(s.plots[0], j, "inoise_spectrum"), want / gain, 1e-9 * want);
    }
    // Flat over 2 kHz.
    EXPECT_NEAR(real_at(s.plots[1], 0, "onoise_total"), want * std::sqrt(2e3), 1e-9);
}

// A current source through a diode: the shot noise current 2qI flows through the diode's
// own small-signal resistance nVt/I (RS = 0), input-referred as a current density.
TEST(SimNoise, DiodeShotNoise) {
    test::SimOut s = simulate(
        "shot\nI1 0 a DC 1m AC 1\nD1 a 0 dd\n.model dd D IS=1e-14 N=1.5\n"
        ".noise v(a) I1 dec 1 1k 10k\n");
    ASSERT_TRUE(s.ok) << s.error;
    const double i = 1e-3, vt = kBoltzmann * kTemp / kCharge;
    double rd = 1.5 * vt / i;
    double want = std::sqrt(2 * kCharge * i) * rd;
    const RawPlot& p = s.plots[0];
    EXPECT_EQ(p.vars[2].type, "current-density");
    // Within the operating point's Newton tolerance (vntol over nVt of the current).
    EXPECT_NEAR(real_at(p, 0, "onoise_spectrum"), want, 2e-4 * want);
    EXPECT_NEAR(real_at(p, 0, "inoise_spectrum"), std::sqrt(2 * kCharge * i),
                2e-4 * std::sqrt(2 * kCharge * i));
}

// A common-emitter stage with an ideal transistor (no Early effect, no resistances): the
// collector's shot noise 2qIc and the load's 4kT/RL flow in RL; driven from a current source,
// the base's shot noise 2qIb flows in r_pi and comes out BF times larger. Ic from the
// operating point: (VCC - v(c)) / RL.
TEST(SimNoise, BipolarCollectorAndBaseShotNoise) {
    struct Case {
        const char* name;
        const char* drive;
        const char* input;
        bool base_noise;  // a current drive leaves the base's noise unshorted
    };
    const Case cases[] = {
        {"voltage drive", "V1 b 0 DC 0.65 AC 1\n", "V1", false},
        {"current drive", "I1 0 b DC 10u AC 1\n", "I1", true},
    };
    const double rl = 1e3, vcc = 5, bf = 80, kt = kBoltzmann * kTemp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimOut s = simulate(std::string("ce\n") + c.drive +
                                  "VCC vcc 0 5\nRL vcc c 1k\nQ1 c b 0 qn\n"
                                  ".model qn npn IS=1e-14 BF=80\n.op\n.noise v(c) " +
                                  c.input + " dec 1 1k 10k\n");
        ASSERT_TRUE(s.ok) << s.error;
        ASSERT_EQ(s.plots.size(), 3u);
        const double ic = (vcc - real_at(s.plots[0], 0, "v(c)")) / rl;
        const double ib = ic / bf;
        double want = 2 * kCharge * ic * rl * rl + 4 * kt * rl;
        if (c.base_noise) want += bf * bf * 2 * kCharge * ib * rl * rl;
        const RawPlot& p = s.plots[1];
        for (size_t j = 0; j < p.points; ++j) {
            EXPECT_NEAR(real_at(p, j, "onoise_spectrum"), std::sqrt(want), 1e-6 * std::sqrt(want));
            // Input referred through the stage's gain: gm RL from the base voltage, BF RL from
            // the base current.
            const double gain = c.base_noise ? bf * rl : ic / (kt / kCharge) * rl;
            EXPECT_NEAR(real_at(p, j, "inoise_spectrum"), std::sqrt(want) / gain,
                        1e-6 * std::sqrt(want) / gain);
        }
    }
}

// .tf of a divider driven by a voltage source and of a resistor fed by a current source.
TEST(SimTransferFunction, GainAndResistances) {
    struct Case {
        const char* netlist;
        double gain, rin, rout;
    };
    const Case cases[] = {
        {"t\nV1 in 0 5\nR1 in out 3k\nR2 out 0 6k\n.tf v(out) V1\n", 6.0 / 9.0, 9e3, 2e3},
        {"t\nV1 in 0 5\nR1 in a 3k\nR2 a b 6k\nR3 b 0 1k\n.tf v(a,b) V1\n", 0.6, 10e3,
         6e3 * 4e3 / 10e3},
        {"t\nI1 0 a 1m\nR1 a 0 2k\nR2 a b 5k\n.tf v(b) I1\n", 2e3, 2e3, 7e3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netlist);
        test::SimOut s = simulate(c.netlist);
        ASSERT_TRUE(s.ok) << s.error;
        const RawPlot& p = s.plots[0];
        ASSERT_EQ(p.vars.size(), 3u);
        EXPECT_NEAR(p.data[0], c.gain, 1e-9 * c.gain);
        EXPECT_NEAR(p.data[1], c.rout, 1e-6 * c.rout);
        EXPECT_NEAR(p.data[2], c.rin, 1e-6 * c.rin);
    }
    test::SimOut s = simulate("t\nV1 in 0 5\nR1 in 0 1k\n.tf v(nowhere) V1\n");
    EXPECT_EQ(s.error, "Error: test.cir:4: unknown node 'nowhere' in '.tf'");
    s = simulate("t\nV1 in 0 5\nR1 in 0 1k\n.noise v(in) V7 dec 1 1 10\n");
    EXPECT_EQ(s.error, "Error: test.cir:4: unknown source 'v7' in '.noise'");
}

// .sens against the derivatives of the closed forms: a divider's v(out) = V R2 / (R1 + R2) and
// its source current, with R2 given as 12k m=2 (the card's value is what is varied), and a
// bridge v(a,b) = V R2/(R1+R2) + I R1 R2/(R1+R2) - V R4/(R3+R4) fed by a current into a.
TEST(SimSensitivity, DividerAndBridgeAgainstClosedForms) {
    struct Value {
        const char* name;
        double value, slope;
    };
    struct Case {
        const char* netlist;
        const char* unit;
        std::vector<Value> want;
    };
    const double v = 10, r1 = 3e3, r2 = 6e3, s12 = (r1 + r2) * (r1 + r2);
    const double i = 1e-3, r3 = 2e3, r4 = 5e3, s34 = (r3 + r4) * (r3 + r4);
    const Case cases[] = {
        {"d\nV1 in 0 10\nR1 in out 3k\nR2 out 0 12k m=2\n.sens v(out)\n",
         "voltage",
         {{"r1", r1, -v * r2 / s12},
          {"r2", 2 * r2, 0.5 * v * r1 / s12},
          {"v1", v, r2 / (r1 + r2)}}},
        {"d\nV1 in 0 10\nR1 in out 3k\nR2 out 0 6k\n.sens i(V1) dc\n",
         "current",
         {{"r1", r1, v / s12}, {"r2", r2, v / s12}, {"v1", v, -1 / (r1 + r2)}}},
        {"b\nV1 top 0 10\nR1 top a 3k\nR2 a 0 6k\nR3 top b 2k\nR4 b 0 5k\nI1 0 a 1m\n"
         ".sens v(a,b)\n",
         "voltage",
         {{"v1", v, r2 / (r1 + r2) - r4 / (r3 + r4)},
          {"r1", r1, (-v * r2 + i * r2 * r2) / s12},
          {"r2", r2, (v * r1 + i * r1 * r1) / s12},
          {"r3", r3, v * r4 / s34},
          {"r4", r4, -v * r3 / s34},
          {"i1", i, r1 * r2 / (r1 + r2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.netlist);
        test::SimOut s = simulate(c.netlist);
        ASSERT_TRUE(s.ok) << s.error;
        const RawPlot& p = s.plots[0];
        EXPECT_EQ(p.name, "Sensitivity Analysis");
        ASSERT_EQ(p.points, 1u);
        ASSERT_EQ(p.vars.size(), 2 * c.want.size());
        for (const Value& w : c.want) {
            SCOPED_TRACE(w.name);
            const std::string norm = std::string(w.name) + "_norm";
            EXPECT_EQ(p.vars[test::column(p, w.name)].type, "notype");
            EXPECT_EQ(p.vars[test::column(p, norm)].type, c.unit);
            EXPECT_NEAR(real_at(p, 0, w.name), w.slope, 1e-9 * std::fabs(w.slope));
            // Per percent of the value.
            EXPECT_NEAR(real_at(p, 0, norm), w.slope * w.value / 100,
                        1e-9 * std::fabs(w.slope * w.value));
        }
    }
    const std::pair<const char*, const char*> errors[] = {
        {"t\nV1 a 0 1\nR1 a 0 1k\n.sens v(b)\n", "Error: test.cir:4: unknown node 'b' in '.sens'"},
        {"t\nV1 a 0 1\nR1 a 0 1k\n.sens i(R1)\n",
         "Error: test.cir:4: no voltage source 'r1' for the current in '.sens'"},
        {"t\nV1 a 0 1\nR1 a 0 1k\n.sens a\n",
         "Error: test.cir:4: missing output 'v(NODE)' or 'i(SOURCE)' in '.sens'"},
    };
    for (const auto& [netlist, message] : errors) {
        SCOPED_TRACE(netlist);
        EXPECT_EQ(simulate(netlist).error, message);
    }
    // AC sensitivities, as other simulators take them: the DC ones, and a word that they are.
    test::SimOut s = simulate("t\nV1 a 0 1\nR1 a b 1k\nR2 b 0 1k\n.sens v(b) ac dec 10 1 1k\n");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.warnings, std::vector<std::string>{"Warning: test.cir:5: '.sens' computes DC "
                                                   "sensitivities only: 'ac' and what follows "
                                                   "ignored"});
    EXPECT_NEAR(real_at(s.plots[0], 0, "v1"), 0.5, 1e-12);
}

}  // namespace
}  // namespace korva
