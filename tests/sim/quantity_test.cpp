// Device quantities written as result columns (.save @m1[id]): each against the arithmetic of
// the node voltages and branch currents around the device, in every real analysis; names that
// denote nothing are warned about and left out.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_helpers.h"

namespace korva {
namespace {

using test::real_at;
using test::simulate;

// A resistor into a diode, a biased NPN stage and an NMOS in saturation (KP W/L = 2e-4,
// VGS - VTO = 1: id = 1e-4, gm = 2e-4).
constexpr const char* kStages =
    "q\nV1 in 0 5\nR1 in a 1k\nD1 a 0 dd\n.model dd D IS=1e-14\n"
    "VCC vcc 0 5\nRL vcc c 2k\nRB vcc b 400k\nQ1 c b 0 qn\n.model qn npn IS=1e-15 BF=120\n"
    "RD vcc d 10k\nVG g 0 2\nM1 d g 0 0 nm W=10u L=1u\n.model nm nmos VTO=1 KP=2e-5\n"
    ".save v(in) v(a) v(b) v(c) v(d) i(v1) @r1[i] @r1[p] @d1[id] @d1[vd] @v1[i] @q1[ic] "
    "@q1[ib] @q1[ie] @q1[vbe] @q1[vce] @m1[id] @m1[gm] @m1[vgs] @m1[vds] @r1[i]\n";

TEST(SimDeviceQuantity, CurrentsAndVoltagesAgainstTheNodes) {
    test::SimOut s = simulate(std::string(kStages) + ".op\n");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.warnings.empty());
    const RawPlot& p = s.plots[0];
    // Named twice, written once.
    ASSERT_EQ(p.vars.size(), 20u);
    auto at = [&](const char* name) { return real_at(p, 0, name); };
    const double ir = (at("v(in)") - at("v(a)")) / 1e3;
    const double ic = (5 - at("v(c)")) / 2e3, ib = (5 - at("v(b)")) / 400e3;
    struct Case {
        const char* name;
        const char* type;
        double want;
    };
    const Case cases[] = {
        {"@r1[i]", "current", ir},
        {"@r1[p]", "notype", ir * ir * 1e3},
        {"@d1[id]", "current", ir},
        {"@d1[vd]", "voltage", at("v(a)")},
        {"@v1[i]", "current", at("i(v1)")},
        {"@q1[ic]", "current", ic},
        {"@q1[ib]", "current", ib},
        {"@q1[ie]", "current", -(ic + ib)},
        {"@q1[vbe]", "voltage", at("v(b)")},
        {"@q1[vce]", "voltage", at("v(c)")},
        {"@m1[id]", "current", (5 - at("v(d)")) / 10e3},
        {"@m1[gm]", "notype", 2e-4},
        {"@m1[vgs]", "voltage", 2.0},
        {"@m1[vds]", "voltage", at("v(d)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.vars[test::column(p, c.name)].type, c.type);
        // The node arithmetic also carries gmin's picoamperes.
        EXPECT_NEAR(at(c.name), c.want, 1e-10 + 1e-9 * std::fabs(c.want));
    }
    EXPECT_NEAR(at("@m1[id]"), 1e-4, 1e-10);
    EXPECT_GT(at("@q1[ic]"), 100 * at("@q1[ib]"));
}

// The columns follow every point of a sweep and of a transient; the small-signal plot, whose
// values are complex, leaves them out.
TEST(SimDeviceQuantity, EveryRealAnalysisWritesThem) {
    test::SimOut s = simulate(
        "t\nV1 in 0 DC 0 AC 1 PULSE(0 2 0 1u 1u 5u 10u)\nR1 in a 1k\nC1 a 0 1n\nR2 a 0 3k\n"
        ".save v(in) v(a) @r1[i]\n.dc V1 0 4 1\n.tran 0.5u 20u\n.ac lin 2 1k 2k\n");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.plots.size(), 3u);
    for (size_t k = 0; k < 2; ++k) {
        const RawPlot& p = s.plots[k];
        SCOPED_TRACE(p.name);
        ASSERT_GT(p.points, 4u);
        for (size_t j = 0; j < p.points; ++j) {
            double want = (real_at(p, j, "v(in)") - real_at(p, j, "v(a)")) / 1e3;
            EXPECT_NEAR(real_at(p, j, "@r1[i]"), want, 1e-15);
        }
    }
    EXPECT_NEAR(real_at(s.plots[0], 4, "@r1[i]"), 4.0 / 4e3, 1e-15);
    ASSERT_EQ(s.plots[2].vars.size(), 3u);
    EXPECT_EQ(s.plots[2].vars[2].name, "v(a)");
}

TEST(SimDeviceQuantity, NamesThatDenoteNothingAreWarned) {
    test::SimOut s = simulate(
        "t\nV1 a 0 1\nR1 a 0 1k\nC1 a 0 1n\n.save @r1[id] @r9[i] @r1 @c1[i] @r1[] v(a)\n"
        ".op\n");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.warnings, (std::vector<std::string>{
                              "Warning: test.cir:5: unknown quantity 'id' of resistor r1",
                              "Warning: test.cir:5: no device 'r9' for '@r9[i]'",
                              "Warning: test.cir:5: bad device quantity '@r1' (@NAME[QUANTITY])",
                              "Warning: test.cir:5: unknown quantity 'i' of capacitor c1",
                              "Warning: test.cir:5: bad device quantity '@r1[]' (@NAME[QUANTITY])",
                          }));
    ASSERT_EQ(s.plots[0].vars.size(), 1u);
    EXPECT_EQ(s.plots[0].vars[0].name, "v(a)");
}

}  // namespace
}  // namespace korva
