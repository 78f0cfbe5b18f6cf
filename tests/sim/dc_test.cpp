// Operating points and DC sweeps against closed-form answers.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/circuit.h"
#include "sim_helpers.h"

namespace korva {
namespace {

using test::real_at;
using test::simulate;

// A zero value would demand an exact match, because the tolerance applied to it is purely
// relative.
struct Expect {
    const char* vec;
    double value;
};

struct OpCase {
    const char* name;
    const char* netlist;
    std::vector<Expect> expect;
};

// The bridge's two inner nodes by Cramer's rule on its nodal equations.
std::pair<double, double> bridge(double v, double r1, double r2, double r3, double r4, double r5) {
    // Each diagonal term sums the conductances meeting at one inner node, r5 couples the two
    // nodes, and the right side is the current v drives in through r1 or r3. No resistance may be
    // zero.
    double a11 = 1 / r1 + 1 / r2 + 1 / r5, a12 = -1 / r5, b1 = v / r1;
    double a21 = -1 / r5, a22 = 1 / r3 + 1 / r4 + 1 / r5, b2 = v / r3;
    double det = a11 * a22 - a12 * a21;
    return {(b1 * a22 - a12 * b2) / det, (a11 * b2 - a21 * b1) / det};
}

TEST(SimOperatingPoint, LinearNetworksToClosedForm) {
    auto [va, vb] = bridge(12, 1e3, 2e3, 3e3, 4e3, 5e3);
    // Source currents count from the plus terminal through the source, so a delivering source
    // reads negative: 10 V over 10k gives i(v1) = -1 mA. The controlled sources inherit that sign:
    // F1 draws 3 * -1 mA out of o, which lifts it to +3 V, and H1 gives 500 * -1 mA = -0.5 V. G1
    // takes +2 mA out of o, hence -2 V. In the ladder, R3 + R4 = 2k parallel to R2 makes 1k, so
    // v(b) is half the supply.
    const OpCase cases[] = {
        {"divider",
         "t\nV1 in 0 10\nR1 in out 3k\nR2 out 0 7k\n.op\n",
         {{"v(out)", 7.0}, {"v(in)", 10.0}, {"i(v1)", -1e-3}}},
        {"ladder",
         "t\nV1 a 0 1\nR1 a b 1k\nR2 b 0 2k\nR3 b c 1k\nR4 c 0 1k\n.op\n",
         {{"v(b)", 0.5}, {"v(c)", 0.25}, {"i(v1)", -0.5e-3}}},
        {"bridge",
         "t\nV1 top 0 12\nR1 top a 1k\nR2 a 0 2k\nR3 top b 3k\nR4 b 0 4k\nR5 a b 5k\n.op\n",
         {{"v(a)", va}, {"v(b)", vb}}},
        {"current source", "t\nI1 0 a 2m\nR1 a 0 1k\nR2 a 0 3k\n.op\n", {{"v(a)", 1.5}}},
        {"vcvs", "t\nV1 in 0 0.3\nR0 in 0 1k\nE1 o 0 in 0 10\nR1 o 0 1k\n.op\n", {{"v(o)", 3.0}}},
        {"vccs", "t\nV1 in 0 1\nR0 in 0 1k\nG1 o 0 in 0 2m\nR1 o 0 1k\n.op\n", {{"v(o)", -2.0}}},
        {"cccs", "t\nV1 in 0 1\nR0 in 0 1k\nF1 o 0 v1 3\nR1 o 0 1k\n.op\n", {{"v(o)", 3.0}}},
        {"ccvs",
         "t\nV1 in 0 1\nR0 in 0 1k\nH1 o 0 v1 500\nR1 o 0 1k\n.op\n",
         {{"v(o)", -0.5}, {"i(v1)", -1e-3}}},
        {"inductor is a short",
         "t\nV1 in 0 5\nR1 in a 1k\nL1 a b 1m\nR2 b 0 4k\nC1 b 0 1u\n.op\n",
         {{"v(b)", 4.0}, {"v(a)", 4.0}, {"i(l1)", 1e-3}}},
        {"ground alias and case",
         "t\nv1 IN gnd 2\nR1 in OUT 1k\nr2 out GND 1k\n.OP\n",
         {{"v(out)", 1.0}}},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimOut r = simulate(c.netlist);
        // ASSERT ends the whole test, remaining cases included, since the plot read below needs a
        // successful run; the value checks use EXPECT so that one mismatch does not hide the
        // others.
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.plots[0].name, "Operating Point");
        ASSERT_EQ(r.plots[0].points, 1u);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(e.vec);
            EXPECT_NEAR(real_at(r.plots[0], 0, e.vec), e.value, 1e-12 * std::fabs(e.value));
        }
    }
}

// Shockley with series resistance, solved by bisection on the junction voltage. The junction
// carries the simulator's gmin (1e-12 S) in parallel, as every junction does.
constexpr double kGmin = 1e-12;
// Returns the voltage at the diode's terminals, junction plus rs drop, and stores its current in
// *current. Needs v >= 0, as the root is sought between 0 and v.
double diode_vd(double v, double r, double is, double n, double rs, double* current) {
    // The emission coefficient times kT/q at 27 C (300.15 K), about 25.865 mV for n = 1.
    double nvt = n * 1.380649e-23 * 300.15 / 1.602176634e-19;
    double lo = 0, hi = v;
    // The residual falls steadily as vj rises, so its sign tells which half holds the root. 200
    // halvings go well past the resolution of a double. A first guess of 25 V overflows expm1 to
    // infinity, which merely makes the residual negative and moves hi down.
    for (int k = 0; k < 200; ++k) {
        double vj = 0.5 * (lo + hi);
        double i = is * std::expm1(vj / nvt) + kGmin * vj;
        (v - vj - i * (r + rs) > 0 ? lo : hi) = vj;
    }
    double i = is * std::expm1(lo / nvt) + kGmin * lo;
    *current = i;
    return lo + i * rs;
}

TEST(SimDiode, ForwardVoltageMatchesShockley) {
    struct Case {
        double v, r, is, n, rs;
    };
    const Case cases[] = {
        {5, 1e3, 1e-14, 1, 0},   {1, 100, 1e-14, 1, 0},    {10, 10, 2.5e-9, 1.8, 0.5},
        {0.3, 1e3, 1e-12, 1, 0}, {50, 1e4, 1e-16, 1.2, 2}, {2, 1, 1e-14, 1, 0.1},
    };
    for (const Case& c : cases) {
        char net[256];
        // %.17g carries a double through text without loss, so the simulator and diode_vd solve
        // with identical values.
        std::snprintf(net, sizeof net,
                      "t\nV1 in 0 %.17g\nR1 in a %.17g\nD1 a 0 dm\n.model dm D IS=%.17g N=%.17g "
                      "RS=%.17g\n.op\n",
                      c.v, c.r, c.is, c.n, c.rs);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        double i = 0;
        double vd = diode_vd(c.v, c.r, c.is, c.n, c.rs, &i);
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(a)"), vd, 1e-9 + 1e-9 * vd);
        // The loop has a single branch, so the diode current is the source current with its sign
        // turned.
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(v1)"), i, 1e-9 * i + 1e-13);
    }
}

TEST(SimDiode, ReverseBreakdownHoldsNearBv) {
    test::SimOut r =
        simulate("t\nV1 in 0 -20\nR1 in a 1k\nD1 a 0 z\n.model z D IS=1e-14 BV=5.1\n.op\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Negative here: the cathode is grounded and the -20 V supply pulls the anode down until the
    // diode breaks down.
    double v = real_at(r.plots[0], 0, "v(a)");
    // 14.9 mA through the breakdown exponential: |v| = BV + vt ln(I / IS).
    double i = (20 + v) / 1e3;
    double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    // The current comes from the simulated voltage through R1, so this checks that the solved
    // point lies on both the load line and the breakdown curve. The logarithm adds about 0.72 V to
    // BV, putting |v| near 5.82 V.
    EXPECT_NEAR(-v, 5.1 + vt * std::log(i / 1e-14), 1e-9);
}

// Voltages as applied to the terminals with the source grounded, so a conducting pmos has negative
// vgs and vds.
struct MosCase {
    const char* type;
    double vgs, vds, vbs;
};

TEST(SimMosfet, LevelOneSaturationAndTriode) {
    const double vto = 0.8, kp = 120e-6, lambda = 0.03, gamma = 0.4, phi = 0.65, w = 20e-6,
                 l = 2e-6;
    const MosCase cases[] = {
        {"nmos", 3, 5, 0},   {"nmos", 3, 0.5, 0},     {"nmos", 2, 1.2, -1.5}, {"nmos", 0.5, 3, 0},
        {"pmos", -3, -5, 0}, {"pmos", -2.5, -0.3, 1}, {"nmos", 3, -0.2, 0},
    };
    for (const MosCase& c : cases) {
        // The model card takes a pmos threshold as negative, while the equations below work with
        // the positive vto after flipping the voltages by s.
        bool p = std::string(c.type) == "pmos";
        char net[400];
        std::snprintf(net, sizeof net,
                      "t\nVG g 0 %g\nVD d 0 %g\nVB b 0 %g\nM1 d g 0 b mm W=20u L=2u\n"
                      ".model mm %s VTO=%g KP=120u LAMBDA=0.03 GAMMA=0.4 PHI=0.65\n.op\n",
                      c.vgs, c.vds, c.vbs, c.type, p ? -vto : vto);
        SCOPED_TRACE(net);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        // The level-1 equations in the device's own polarity, drain and source exchanged when
        // the drain is the lower terminal.
        double s = p ? -1 : 1;
        double vgs = s * c.vgs, vds = s * c.vds, vbs = s * c.vbs;
        double dir = 1;
        // vgs and vbs must be shifted while vds is still negative. For the last case, vgs 3 and
        // vds -0.2 become vgs 3.2, vbs 0.2, vds 0.2, and dir records that the current now leaves
        // the drain.
        if (vds < 0) vgs -= vds, vbs -= vds, vds = -vds, dir = -1;
        // The root needs vbs <= phi, which the cases keep even after the exchange. A bulk at -1.5
        // V raises the threshold from 0.8 to about 1.064 V.
        double vth = vto + gamma * (std::sqrt(phi - vbs) - std::sqrt(phi));
        double vov = vgs - vth, beta = kp * w / l, id = 0;
        // Cutoff matches neither condition and leaves id at 0; at vds == vov both formulas would
        // agree. First case: beta 1.2 mA/V^2 and vov 2.2 give 0.6e-3 * 4.84 * 1.15 = 3.34 mA.
        if (vov > 0 && vds >= vov) id = 0.5 * beta * vov * vov * (1 + lambda * vds);
        if (vov > 0 && vds < vov) id = beta * vds * (vov - 0.5 * vds) * (1 + lambda * vds);
        double expected = s * dir * id;  // into the drain
        // gmin across the channel and across the bulk-drain junction, which carries
        // IS (exp(vbd / Vt) - 1) from bulk to drain (forward biased when vds < 0).
        const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
        // Uses the applied voltages, not the exchanged ones, because the junction stays at the
        // physical drain. With vds = -0.2 it carries about 2.3e-11 A, more than the tolerance, so
        // leaving it out would fail that case.
        double ibd = s * 1e-14 * (std::exp(s * (c.vbs - c.vds) / vt) - 1);
        double gmin_leak = 1e-12 * c.vds + 1e-12 * (c.vds - c.vbs) - ibd;
        EXPECT_NEAR(-real_at(r.plots[0], 0, "i(vd)"), expected + gmin_leak,
                    1e-12 + 1e-9 * std::fabs(id));
    }
}

TEST(SimDcSweep, SlopeAndNestedSweep) {
    test::SimOut r = simulate("t\nV1 in 0 0\nR1 in out 2k\nR2 out 0 6k\n.dc V1 -2 10 0.5\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Refers into r, so it must not be used once r is assigned the next run; the nested sweep
    // therefore reads r.plots[0] afresh.
    const RawPlot& p = r.plots[0];
    EXPECT_EQ(p.name, "DC transfer characteristic");
    EXPECT_EQ(p.vars[0].name, "v1");
    EXPECT_EQ(p.vars[0].type, "voltage");
    // Both ends count: (10 + 2) / 0.5 + 1 = 25.
    ASSERT_EQ(p.points, 25u);
    for (size_t j = 0; j < p.points; ++j) {
        double v = -2 + 0.5 * j;
        EXPECT_DOUBLE_EQ(real_at(p, j, "v1"), v);
        EXPECT_NEAR(real_at(p, j, "v(out)"), 0.75 * v, 1e-14);
    }
    r = simulate("t\nV1 a 0 0\nI1 0 b 0\nR1 a b 1k\nR2 b 0 1k\n.dc v1 0 1 0.5 i1 0 2m 1m\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.plots[0].points, 9u);
    for (size_t j = 0; j < 9; ++j) {
        // The first source on the card varies fastest: j % 3 steps v1 and the integer quotient j /
        // 3 steps i1. Point 5 has 1 V and 1 mA, so v(b) = 0.5 + 0.5 = 1 V.
        double v = 0.5 * (j % 3), i = 1e-3 * (j / 3);
        EXPECT_NEAR(real_at(r.plots[0], j, "v(b)"), v / 2 + i * 500, 1e-12);
    }
    // One plot of three runs of the inner sweep: every vector so dimensioned, outermost first.
    for (const RawVar& v : r.plots[0].vars) EXPECT_EQ(v.dims, (std::vector<int>{3, 3})) << v.name;
}

// Sweeps of a parameter and of the temperature build the circuit again at every value: a
// divider's lower arm R, a resistor's TC1, and a parameter outside a source sweep.
TEST(SimDcSweep, ParameterAndTemperatureSweeps) {
    test::SimOut r = simulate(
        "t\nV1 in 0 2\nR1 in out 1k\nR2 out 0 {r}\n.param r=1k\n.dc param r list 1k 3k 9k\n");
    ASSERT_TRUE(r.ok) << r.error;
    const RawPlot& p = r.plots[0];
    EXPECT_EQ(p.vars[0].name, "r");
    EXPECT_EQ(p.vars[0].type, "notype");
    // A single sweep leaves dims empty; only nested sweeps carry dimensions.
    EXPECT_TRUE(p.vars[0].dims.empty());
    ASSERT_EQ(p.points, 3u);
    for (size_t j = 0; j < 3; ++j) {
        double rv = real_at(p, j, "r");
        EXPECT_NEAR(real_at(p, j, "v(out)"), 2 * rv / (1e3 + rv), 1e-12);
    }
    EXPECT_DOUBLE_EQ(real_at(p, 2, "r"), 9e3);

    r = simulate("t\nI1 0 a 1m\nR1 a 0 1k tc1=3e-3\n.dc temp -50 100 50\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.plots[0].points, 4u);
    for (size_t j = 0; j < 4; ++j) {
        // No tnom is set, so the resistor is nominal at 27 C; at -50 C it drops to 769 ohm and
        // v(a) to 0.769 V.
        double t = -50 + 50.0 * j;
        EXPECT_DOUBLE_EQ(real_at(r.plots[0], j, "temp"), t);
        EXPECT_NEAR(real_at(r.plots[0], j, "v(a)"), 1 + 3e-3 * (t - 27), 1e-12);
    }

    r = simulate(
        "t\nV1 in 0 0\nR1 in out 1k\nR2 out 0 {r}\n.param r=1k\n.dc V1 0 2 1 param r list 1k "
        "3k\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.plots[0].points, 6u);
    for (size_t j = 0; j < 6; ++j) {
        // The source is the inner sweep here and r the outer, so r changes only after three
        // points. Point 4 is 1 V with 3k, giving 0.75 V.
        double v = double(j % 3), rv = j < 3 ? 1e3 : 3e3;
        EXPECT_DOUBLE_EQ(real_at(r.plots[0], j, "v1"), v);
        EXPECT_NEAR(real_at(r.plots[0], j, "v(out)"), v * rv / (1e3 + rv), 1e-12);
    }
    // The run fails at the second list value, r = 0, yet the point already solved for 1k stays in
    // the plot.
    r = simulate("t\nV1 in 0 1\nR1 in 0 {r}\n.param r=1k\n.dc param r list 1k 0 2k\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.plots[0].points, 1u);
}

TEST(SimDcSweep, DiodeCurveFollowsShockley) {
    test::SimOut r = simulate("t\nI1 0 a 0\nD1 a 0 dd\n.model dd D IS=1e-14\n.dc i1 1u 10m 1u\n");
    ASSERT_TRUE(r.ok) << r.error;
    double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    const RawPlot& p = r.plots[0];
    ASSERT_EQ(p.points, 10000u);
    // A stride of 97 samples 104 of the 10000 points, spread over all four decades of current.
    for (size_t j = 0; j < p.points; j += 97) {
        double i = real_at(p, j, "i1");
        double v = real_at(p, j, "v(a)");
        // Shockley inverted for the voltage. The gmin share is taken off using the simulated v
        // itself, which avoids solving an implicit equation.
        EXPECT_NEAR(v, vt * std::log1p((i - kGmin * v) / 1e-14), 1e-10);
    }
}

// A subcircuit with parameters gives what the same circuit written out flat gives.
TEST(SimSubcircuit, SameResultsAsFlatNetlist) {
    // X1 overrides both defaults, giving 1k and 1u; X2 overrides only r, giving 2k, and keeps the
    // default 1n. Those are the four parts written out in flat.
    const char* hier =
        "hier\n.param rr=1k cc={2*0.5u}\n"
        ".subckt sect a b r=100 c=1n\nR1 a b {r}\nC1 b 0 {c}\n.ends\n"
        ".subckt two a b\nX1 a m sect r={rr} c={cc}\nX2 m b sect r={rr*2}\n.ends\n"
        "V1 in 0 DC 1 AC 1 PULSE(0 1 0 1u 1u 1 2)\nXa in out two\nRL out 0 10k\n"
        ".op\n.ac dec 10 1 1meg\n.tran 10u 2m\n";
    const char* flat =
        "flat\nV1 in 0 DC 1 AC 1 PULSE(0 1 0 1u 1u 1 2)\n"
        "R1 in m 1k\nC1 m 0 1u\nR2 m out 2k\nC2 out 0 1n\nRL out 0 10k\n"
        ".op\n.ac dec 10 1 1meg\n.tran 10u 2m\n";
    test::SimOut h = simulate(hier), f = simulate(flat);
    ASSERT_TRUE(h.ok) << h.error;
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(h.plots.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(h.plots[k].name);
        const RawPlot &a = h.plots[k], &b = f.plots[k];
        // The comparison goes row by row, so both runs must also have produced the same number of
        // time steps.
        ASSERT_EQ(a.points, b.points);
        // Columns are looked up in each plot separately, since the inner node is named xa.m in one
        // and m in the other.
        size_t ha = test::column(a, "v(xa.m)"), fb = test::column(b, "v(m)");
        size_t ho = test::column(a, "v(out)"), fo = test::column(b, "v(out)");
        size_t w = a.complex ? 2 : 1;
        for (size_t j = 0; j < a.points; ++j) {
            for (size_t part = 0; part < w; ++part) {
                // Data lies point by point, then by vector, with real and imaginary parts adjacent
                // in a complex plot. With 5 vectors, point 2, column 3, imaginary part sits at (2
                // * 5 + 3) * 2 + 1 = 27.
                double x = a.data[(j * a.vars.size() + ha) * w + part],
                       y = b.data[(j * b.vars.size() + fb) * w + part];
                EXPECT_NEAR(x, y, 1e-12 * (1 + std::fabs(y)));
                x = a.data[(j * a.vars.size() + ho) * w + part],
                y = b.data[(j * b.vars.size() + fo) * w + part];
                EXPECT_NEAR(x, y, 1e-12 * (1 + std::fabs(y)));
            }
        }
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// With too few Newton iterations allowed, gmin stepping and then source stepping take over,
// and land on the answer plain Newton finds with enough iterations.
TEST(SimOperatingPoint, GminAndSourceSteppingReachTheSameAnswer) {
    // method is the expected op_method: 0 for plain Newton, 1 for gmin stepping, 2 for source
    // stepping. itl1 is the iteration limit that forces it.
    struct Case {
        const char* supply;
        int itl1;
        int method;
    };
    const Case cases[] = {{"1000", 100, 0}, {"1000", 20, 1}, {"1000", 10, 2}, {"100", 6, 2}};
    auto circuit = [](const char* v, int itl1, Circuit* c, RawPlot* p) {
        std::string net =
            std::string("t\nV1 in 0 ") + v +
            "\nR1 in a 10\nD1 a b dd\nD2 b c dd\nD3 c 0 dd\nM1 in2 a 0 0 nm\nR2 in in2 1k\n"
            ".model dd D IS=1e-16\n.model nm NMOS VTO=1 KP=1m\n.options itl1=" +
            std::to_string(itl1) + "\n.op\n";
        Netlist n;
        std::string err;
        EXPECT_TRUE(netlist_parse_text(net, "t.cir", false, &n, &err) && circuit_build(n, c, &err))
            << err;
        EXPECT_TRUE(analysis_op(*c, n.analyses[0], p, &err)) << err;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.supply) + " V, itl1 " + std::to_string(k.itl1));
        Circuit ref, c;
        RawPlot pref, p;
        // The reference differs from the tested circuit only in its limit of 500 iterations.
        circuit(k.supply, 500, &ref, &pref);
        circuit(k.supply, k.itl1, &c, &p);
        EXPECT_EQ(c.op_method, k.method);
        for (const char* v : {"v(a)", "v(b)", "v(c)", "v(in2)"}) {
            EXPECT_NEAR(real_at(p, 0, v), real_at(pref, 0, v),
                        1e-9 * std::fabs(real_at(pref, 0, v)));
        }
    }
}

// Analyses that would write more values than the cap are refused before their first point,
// with the estimate; .options maxvalues moves the cap either way.
TEST(SimValueCap, RefusedBeforeTheRun) {
    const std::string circuit = "t\nV1 a 0 SIN(0 1 1k)\nR1 a b 1k\nC1 b 0 1u\n";
    struct Case {
        const char* cards;
        const char* message;  // empty: runs
    };
    // Each point holds four vectors: the sweep variable, two node voltages and the source current.
    // The 1001 DC points thus make 4004 values. AC values are complex and count twice: 300 * 4 * 2
    // = 2400, while 125 points give exactly 1000, which a cap of 1000 still admits.
    const Case cases[] = {
        {".tran 1n 1\n",
         "Error: .tran would write about 4e+09 values; raise the step, use .save, or set .options "
         "maxvalues"},
        {".options maxvalues=3e9\n.tran 10n 10u\n", ""},
        {".options maxvalues=2000\n.tran 10n 10u\n",
         "Error: .tran would write about 4008 values; raise the step, use .save, or set .options "
         "maxvalues"},
        {".options maxvalues=1000\n.dc V1 0 1 1m\n",
         "Error: .dc would write about 4004 values; raise the step, use .save, or set .options "
         "maxvalues"},
        {".options maxvalues=1000\n.ac lin 300 1 1k\n",
         "Error: .ac would write about 2400 values; raise the step, use .save, or set .options "
         "maxvalues"},
        {".options maxvalues=1000\n.ac lin 125 1 1k\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        test::SimOut r = test::simulate(circuit + c.cards);
        EXPECT_EQ(r.error, c.message);
        EXPECT_EQ(r.ok, *c.message == 0);
        if (*c.message) {
            // A refused analysis still leaves its plot behind, without points.
            EXPECT_EQ(r.plots.back().points, 0u);
        }
    }
}

}  // namespace
}  // namespace korva
