// What other simulators' netlists contain: cards and options warned and skipped, short forms
// of sources and analyses, libraries with sections, global nodes, couplings of many inductors.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "sim/netlist.h"
#include "sim_helpers.h"
#include "support/constants.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

using test::complex_at;
using test::real_at;
using test::real_vec;
using test::simulate;

struct WarnCase {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;
};

// Each deck reads, and says exactly what it skipped.
TEST(SimDialect, CardsAndOptionsOfOtherDialectsAreWarnedAndSkipped) {
    const WarnCase cases[] = {
        {"control cards",
         "t\nR1 a 0 1\n.list\n.status\n.width out=80\n.op\n",
         {"Warning: t.cir:3: '.list' ignored", "Warning: t.cir:4: '.status' ignored",
          "Warning: t.cir:5: '.width' ignored: every node is written"}},
        {"options",
         "t\nR1 a 0 1\n.options post timeint method=gear acct=1 reltol=1e-4\n.op\n",
         {"Warning: option post ignored", "Warning: option timeint ignored",
          "Warning: option acct ignored"}},
        {"model parameters",
         "t\n.model d1n3940 D IS=4e-10 ISR=1n NR=2 XYZ=2 ISR=2n KF=1e-16\n",
         {"Warning: model d1n3940: parameter isr not used",
          "Warning: model d1n3940: parameter nr not used",
          "Warning: model d1n3940: parameter xyz not used"}},
        // JFETs and diodes follow the temperature: nothing to say.
        {"stepped temperature, every junction with its temperature rule",
         "t\nV1 d 0 1\nJ1 d 0 0 jm\nD1 d 0 dm\nJ2 d 0 0 jm\n.model jm njf\n.model dm d\n"
         ".step temp list 0 50\n.op\n",
         {}},
    };
    for (const WarnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Netlist n;
        std::string err;
        ASSERT_TRUE(netlist_parse_text(c.text, "t.cir", false, &n, &err)) << err;
        EXPECT_EQ(n.warnings, c.warnings);
    }
    Netlist n;
    std::string err;
    ASSERT_TRUE(
        netlist_parse_text("t\n.options post reltol=1e-4 method=gear\n", "t.cir", false, &n, &err));
    EXPECT_EQ(n.options.reltol, 1e-4);
    EXPECT_TRUE(n.options.gear);
    // Unknown element letters stay errors.
    EXPECT_FALSE(netlist_parse_text("t\nY1 a 0 1\n", "t.cir", false, &n, &err));
}

// ".tran 0 TSTOP" prints fifty points; NOOP means UIC; SIN(VO VA) runs at 1 / TSTOP.
TEST(SimDialect, ShortTransientAndSineForms) {
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_parse_text("t\n.tran 0 2m noop\n", "t.cir", false, &n, &err)) << err;
    ASSERT_EQ(n.analyses.size(), 1u);
    EXPECT_DOUBLE_EQ(n.analyses[0].tstep, 2e-3 / 50);
    EXPECT_TRUE(n.analyses[0].uic);
    test::SimOut r = simulate("t\nV1 a 0 SIN(0.5 2)\nR1 a 0 1k\n.tran 10u 1m\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(a)");
    for (size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(v[k], 0.5 + 2 * std::sin(2 * kPi * t[k] / 1e-3), 1e-9);
}

// One K card couples three windings pairwise: with k = 1 each secondary sees sqrt(Ln / L1).
TEST(SimDialect, CouplingOfThreeInductors) {
    test::SimOut r = simulate(
        "t\nV1 in 0 AC 1\nR0 in p 1m\nL1 p 0 1m\nL2 s2 0 4m\nL3 s3 0 9m\nR2 s2 0 1meg\nR3 s3 0 "
        "1meg\n"
        "K1 L1 L2 L3 1\n.ac lin 1 10k 10k\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(std::abs(complex_at(r.plots[0], 0, "v(s2)")), 2.0, 1e-4);
    EXPECT_NEAR(std::abs(complex_at(r.plots[0], 0, "v(s3)")), 3.0, 1e-4);
}

// A library read by section (".lib FILE SECTION" ... ".endl"), a library read whole, a file
// with its own .end, and a .global node shared by every subcircuit instance.
TEST(SimDialect, LibrarySectionsGlobalNodesAndEndInAnInclude) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    temp.file("models.lib",
              "* corners\n.lib tt\n.param rval=1k\n.endl tt\n.lib ff\n.param rval=500\n.endl\n");
    temp.file("parts.inc", "R9 b 0 3k\n.end\nR10 b 0 1\n");
    temp.file("top.cir",
              "top\n.lib 'models.lib' ff\n.include parts.inc\n.global vdd\n"
              ".subckt load n\nRl n vdd {rval}\n.ends\nVDD vdd 0 2\nX1 b load\nX2 b load\n.op\n");
    test::SimOut r;
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_read(temp.path() + "/top.cir", &n, &err)) << err;
    ASSERT_EQ(n.elements.size(), 4u);  // r9, vdd, x1.rl, x2.rl: r10 stands after parts.inc's .end
    EXPECT_EQ(n.elements[2].nodes[1], "vdd");
    EXPECT_EQ(n.elements[2].value, 500.0);
    Circuit c;
    ASSERT_TRUE(circuit_build(n, &c, &err)) << err;
    RawPlot p;
    ASSERT_TRUE(analysis_op(c, n.analyses[0], &p, &err)) << err;
    // 2 V through two 500 ohm in parallel into 3k: v(b) = 2 * 3k / 3.25k.
    EXPECT_NEAR(real_at(p, 0, "v(b)"), 2 * 3000 / 3250.0, 1e-12);

    temp.file("bad.cir", "bad\n.lib models.lib ss\n.op\n");
    EXPECT_FALSE(netlist_read(temp.path() + "/bad.cir", &n, &err));
    EXPECT_EQ(err, "Error: " + temp.path() + "/bad.cir:2: section 'ss' not found in '" +
                       temp.path() + "/models.lib'");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// A diode card in its long forms: area= and m= scale the bottom parts, PJ the sidewall
// current JSW and charge CJSW (VJSW, MJSW); off starts it switched off.
TEST(SimDiode, AreaMultiplierAndSidewall) {
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19, omega = 2 * kPi * 1e6;
    test::SimOut r = simulate(
        "t\nV1 a 0 DC -2 AC 1\nD1 a 0 dm area=3 m=2 pj=40u off\n"
        ".model dm D IS=1e-15 JSW=1e-11 CJO=2p VJ=0.7 M=0.4 CJSW=0.1n VJSW=0.9 MJSW=0.3\n"
        ".op\n.ac lin 1 1meg 1meg\n");
    ASSERT_TRUE(r.ok) << r.error;
    const double is = 1e-15 * 6 + 1e-11 * 80e-6;
    EXPECT_NEAR(-real_at(r.plots[0], 0, "i(v1)"), is * std::expm1(-2 / vt) - 2e-12, 1e-18);
    double c =
        2e-12 * 6 * std::pow(1 + 2 / 0.7, -0.4) + 0.1e-9 * 80e-6 * std::pow(1 + 2 / 0.9, -0.3);
    EXPECT_NEAR(-complex_at(r.plots[1], 0, "i(v1)").imag(), omega * c, 1e-9 * omega * c);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// .ic holds its nodes at the operating point the transient starts from (and, with uic, is the
// start itself); .nodeset picks which of a latch's two stable states the operating point finds.
TEST(SimDialect, InitialConditionsAndNodesets) {
    for (const char* uic : {"", " uic"}) {
        SCOPED_TRACE(uic);
        test::SimOut r = simulate(std::string("t\nV1 in 0 0\nR1 in out 1k\nC1 out 0 1u\n") +
                                  ".ic v(out)=2\n.tran 10u 3m" + uic + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(out)");
        EXPECT_NEAR(v[0], 2.0, 1e-6);
        for (size_t k = 1; k < t.size(); ++k) EXPECT_NEAR(v[k], 2 * std::exp(-t[k] / 1e-3), 2e-3);
    }
    const std::string latch =
        "t\nVDD vdd 0 5\nMP1 b a vdd vdd pm\nMN1 b a 0 0 nm\nMP2 a b vdd vdd pm\nMN2 a b 0 0 nm\n"
        ".model nm NMOS VTO=1 KP=50u\n.model pm PMOS VTO=-1 KP=50u\n.op\n";
    for (double a : {0.0, 5.0}) {
        SCOPED_TRACE(a);
        test::SimOut r = simulate(latch + ".nodeset v(a)=" + std::to_string(a) + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(a)"), a, 1e-6);
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(b)"), 5 - a, 1e-6);
    }
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_parse_text("t\nR1 a 0 1\n.ic v(x)=1\n.op\n", "t.cir", false, &n, &err));
    Circuit c;
    EXPECT_FALSE(circuit_build(n, &c, &err));
    EXPECT_EQ(err, "Error: t.cir:3: unknown node 'x' in '.ic'");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// Away from TNOM: a resistor follows R (1 + TC1 dT + TC2 dT^2); a diode's saturation current
// IS (T/Tnom)^(XTI/N) exp((T/Tnom - 1) EG / (N Vt)) at the thermal voltage of T.
TEST(SimTemperature, ResistorCoefficientsAndDiodeSaturationCurrent) {
    struct Case {
        const char* cards;
        double temp, tnom;
    };
    const Case cases[] = {
        {".temp 85\n", 85, 27}, {".options temp=-40 tnom=25\n", -40, 25}, {"", 27, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        test::SimOut r = simulate(
            std::string("t\nI1 0 a 1m\nR1 a 0 1k TC1=4m TC2=1e-5\n") +
            "I2 0 d 1m\nD1 d 0 dm\n.model dm D IS=1e-14 N=1.1 EG=1.11 XTI=3\n" + c.cards + ".op\n");
        ASSERT_TRUE(r.ok) << r.error;
        double dt = c.temp - c.tnom;
        EXPECT_NEAR(real_at(r.plots[0], 0, "v(a)"), 1e-3 * 1e3 * (1 + 4e-3 * dt + 1e-5 * dt * dt),
                    1e-9);
        double t = c.temp + 273.15, t0 = c.tnom + 273.15;
        double vt = 1.380649e-23 * t / 1.602176634e-19;
        double is = 1e-14 * std::pow(t / t0, 3 / 1.1) * std::exp((t / t0 - 1) * 1.11 / (1.1 * vt));
        // 1 mA through the diode (less what gmin takes): v = N Vt ln(1 + I / IS).
        double v = real_at(r.plots[0], 0, "v(d)");
        EXPECT_NEAR(v, 1.1 * vt * std::log1p((1e-3 - 1e-12 * v) / is), 1e-9);
    }
}

}  // namespace
}  // namespace korva
