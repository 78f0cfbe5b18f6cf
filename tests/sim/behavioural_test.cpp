// Behavioural sources against closed forms: a squarer at its operating point and linearised
// for .ac, a current that equals a resistor, time-driven sources, a nonlinear current solved
// by Newton, current inputs, names inside subcircuits, and the card's faults.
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

// v(sq) = v(a)^2 at the operating point; .ac sees the slope 2 v(a) there.
TEST(SimBehavioural, SquarerAtItsOperatingPointAndInAc) {
    for (double va : {-2.0, 0.5, 3.0}) {
        SCOPED_TRACE(va);
        char net[200];
        std::snprintf(net, sizeof net,
                      "t\nV1 a 0 DC %g AC 1\nB1 sq 0 V=v(a)*v(a)\nR1 sq 0 1k\n.op\n.ac lin 2 1 "
                      "1k\n",
                      va);
        test::SimOut r = simulate(net);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(sq)"), va * va, 1e-12);
        EXPECT_NEAR(real_at(r.plots[0], 0, "i(b1)"), -va * va / 1e3, 1e-15);
        for (size_t k = 0; k < 2; ++k) {
            std::complex<double> g = complex_at(r.plots[1], k, "v(sq)");
            EXPECT_NEAR(g.real(), 2 * va, 1e-12);
            EXPECT_NEAR(g.imag(), 0.0, 1e-12);
        }
    }
}

// I = v(a,b)/1k between a and b is a 1 kOhm resistor: the same voltages at the operating
// point, in .ac and through a transient with a capacitor, as the circuit with R in its place.
TEST(SimBehavioural, VoltageControlledCurrentEqualsAResistor) {
    const std::string rest =
        "V1 in 0 DC 2 AC 1 PULSE(0 1 0 1u 1u 1m 2m)\nR1 in a 470\nC1 b 0 1u\nR2 b 0 2.2k\n"
        ".op\n.ac dec 5 10 100k\n.tran 20u 2m\n";
    test::SimOut withr = simulate("t\nRX a b 1k\n" + rest);
    test::SimOut withb = simulate("t\nBX a b I=v(a,b)/1k\n" + rest);
    ASSERT_TRUE(withr.ok) << withr.error;
    ASSERT_TRUE(withb.ok) << withb.error;
    ASSERT_EQ(withb.plots.size(), 3u);
    for (const char* node : {"v(a)", "v(b)"}) {
        SCOPED_TRACE(node);
        EXPECT_NEAR(real_at(withb.plots[0], 0, node), real_at(withr.plots[0], 0, node), 1e-12);
        ASSERT_EQ(withb.plots[1].points, withr.plots[1].points);
        for (size_t k = 0; k < withr.plots[1].points; ++k)
            EXPECT_LT(
                std::abs(complex_at(withb.plots[1], k, node) - complex_at(withr.plots[1], k, node)),
                1e-12);
        std::vector<double> tb = real_vec(withb.plots[2], "time"),
                            tr = real_vec(withr.plots[2], "time");
        ASSERT_EQ(tb, tr);
        std::vector<double> vb = real_vec(withb.plots[2], node),
                            vr = real_vec(withr.plots[2], node);
        for (size_t k = 0; k < vr.size(); ++k) EXPECT_NEAR(vb[k], vr[k], 1e-9) << tr[k];
    }
}

// A voltage and a current given by the time alone follow their formulas at every time point,
// across the step the u() makes at 0.5 ms.
TEST(SimBehavioural, TimeDrivenSourcesFollowTheirFormulas) {
    test::SimOut r = simulate(
        "t\nB1 v 0 V=1 + 2*sin(2*pi*1k*time) + u(time - 0.5m)\nR1 v 0 1k\n"
        "B2 0 i I=time < 1m ? 1m*time/1m : 2m\nR2 i 0 500\n.tran 10u 2m\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(v)"),
                        i = real_vec(r.plots[0], "v(i)");
    ASSERT_GT(t.size(), 200u);
    for (size_t k = 0; k < t.size(); ++k) {
        SCOPED_TRACE(t[k]);
        EXPECT_NEAR(v[k], 1 + 2 * std::sin(kTwoPi * 1e3 * t[k]) + (t[k] > 0.5e-3 ? 1 : 0), 1e-9);
        EXPECT_NEAR(i[k], 500 * (t[k] < 1e-3 ? t[k] : 2e-3), 1e-9);
    }
}

// A junction's current written out as an expression: Newton finds the point where the
// resistor's current equals it, the same point the diode model finds.
TEST(SimBehavioural, NonlinearCurrentConvergesLikeTheDiode) {
    const double is = 1e-14, vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    char expr[120];
    std::snprintf(expr, sizeof expr, "%.17g*(exp(v(d)/%.17g) - 1)", is, vt);
    test::SimOut b =
        simulate(std::string("t\nV1 in 0 5\nR1 in d 1k\nB1 d 0 I=") + expr + "\n.op\n");
    test::SimOut d = simulate("t\nV1 in 0 5\nR1 in d 1k\nD1 d 0 dm\n.model dm D IS=1e-14\n.op\n");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_TRUE(d.ok) << d.error;
    double vd = real_at(b.plots[0], 0, "v(d)");
    EXPECT_NEAR((5 - vd) / 1e3, is * (std::exp(vd / vt) - 1), 1e-12);
    // The diode has gmin across it: a few picovolts apart.
    EXPECT_NEAR(vd, real_at(d.plots[0], 0, "v(d)"), 1e-9);
}

// i(VS) reads a source's current; inside a subcircuit v() and i() name the instance's own
// nodes and members, and its pins.
TEST(SimBehavioural, CurrentInputsAndSubcircuitNames) {
    test::SimOut r = simulate(
        "t\nV1 in 0 DC 3 AC 1\nR1 in m 1k\nVS m 0 0\nB1 out 0 V=2k*i(vs)\nR2 out 0 1k\n"
        ".subckt amp p q\nR1 p mid 1k\nVS mid 0 0\nB1 q 0 V=v(p)*i(vs)*1k\nRL q 0 1k\n.ends\n"
        "X1 in o2 amp\n.op\n.ac lin 1 1k 1k\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(real_at(r.plots[0], 0, "v(out)"), 6.0, 1e-12);
    EXPECT_NEAR(real_at(r.plots[0], 0, "v(o2)"), 3 * 3e-3 * 1e3, 1e-12);
    // d/dv(in) of 1k v(in)^2 / 1k is 2 v(in).
    EXPECT_NEAR(complex_at(r.plots[1], 0, "v(o2)").real(), 6.0, 1e-12);
    EXPECT_NEAR(complex_at(r.plots[1], 0, "v(out)").real(), 2.0, 1e-12);
}

// E and G written with VALUE= are behavioural sources of a voltage and a current; a node
// named "value" stays a node.
TEST(SimBehavioural, ValueFormsOfControlledSources) {
    test::SimOut r = simulate(
        "t\nV1 in 0 DC 2 AC 1\nE1 e 0 VALUE={v(in)*v(in) + 1}\nRe e 0 1k\n"
        "G1 0 g VALUE = 'v(in)/1k'\nRg g 0 2k\nE2 x 0 value 0 3\nV2 value 0 0.5\nRx x 0 1k\n"
        ".op\n.ac lin 1 1k 1k\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(real_at(r.plots[0], 0, "v(e)"), 5.0, 1e-12);
    EXPECT_NEAR(real_at(r.plots[0], 0, "v(g)"), 4.0, 1e-12);
    EXPECT_NEAR(real_at(r.plots[0], 0, "v(x)"), 1.5, 1e-12);
    EXPECT_NEAR(complex_at(r.plots[1], 0, "v(e)").real(), 4.0, 1e-12);
    EXPECT_NEAR(complex_at(r.plots[1], 0, "v(g)").real(), 2.0, 1e-12);
}

struct BadCard {
    const char* card;
    const char* message;
};

TEST(SimBehavioural, FaultsOfTheCard) {
    const BadCard cases[] = {
        {"B1 a 0 X=1", "Error: test.cir:3: 'b1' needs V= or I=, not 'x'"},
        {"B1 a 0 V", "Error: test.cir:3: missing '=' after 'v' in 'b1'"},
        {"B1 a 0 V=", "Error: test.cir:3: missing expression in 'b1'"},
        {"B1 a 0", "Error: test.cir:3: missing V= or I= in 'b1'"},
        {"B1 a 0 V=i(vnone)", "Error: test.cir:3: unknown voltage source 'vnone' in 'b1'"},
        {"B1 a 0 V=v(a)+", "Error: test.cir:3: bad expression {v(a)+}: missing value"},
        {"B1 a 0 V=1 I=2", "Error: test.cir:3: extra value 'i' in 'b1'"},
        {"B1 a 0 V=v(nowhere)", "Error: test.cir:3: node 'nowhere' has no DC path to ground"},
        {"E1 a 0 VALUE", "Error: test.cir:3: missing node in 'e1'"},
        {"G1 a 0 VALUE 2", "Error: test.cir:3: missing value in 'g1'"},  // two nodes
        {"E1 a 0 b", "Error: test.cir:3: missing node in 'e1'"},
        {"E1 a 0 b 0", "Error: test.cir:3: missing value in 'e1'"},
    };
    for (const BadCard& c : cases) {
        SCOPED_TRACE(c.card);
        test::SimOut r = simulate(std::string("t\nR1 a 0 1k\n") + c.card + "\n.op\n");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
    }
}

}  // namespace
}  // namespace korva
