#include "sim/netlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sim/number.h"
#include "sim_helpers.h"
#include "support/temp_dir.h"

namespace korva {
namespace {

struct NumCase {
    const char* text;
    double value;
};
// Suffixes ignore case, and the longer ones win over their first letter: 1m is 1e-3, but 2.5meg is
// 2.5e6 and 1mil is 25.4e-6. Letters after the scale are units, so the F of 10pF changes nothing,
// while the f of 7f is itself the scale 1e-15. An exponent may be fractional: 1e0.5 is the square
// root of 10.
constexpr NumCase kNumbers[] = {
    {"1k", 1e3},       {"2.5meg", 2.5e6},
    {"2.5MEG", 2.5e6}, {"1m", 1e-3},
    {"1mil", 25.4e-6}, {"10pF", 10e-12},
    {"5V", 5.0},       {"4.7K", 4700.0},
    {"1e-3", 1e-3},    {"1e0.5", 3.1622776601683795},
    {"3u", 3e-6},      {"2n", 2e-9},
    {"7f", 7e-15},     {"1g", 1e9},
    {"2t", 2e12},      {"-1.5", -1.5},
    {".5", 0.5},       {"100ohm", 100.0},
    {"1kohm", 1e3},    {"2_ohm", 2.0},
    {"1.5e3k", 1.5e3},  // an exponent is the scale: the k after it is a unit letter
};

TEST(SimNumber, SuffixesAndUnits) {
    for (const NumCase& c : kNumbers) {
        SCOPED_TRACE(c.text);
        double v = 0;
        ASSERT_TRUE(sim_parse_number(c.text, &v));
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    // Refused are texts without a digit, digits that resume after a suffix (1k2), a second decimal
    // point, a leading letter, and 1e999, which overflows a double.
    for (const char* bad : {"", "k", "-", ".", "1k2", "1.2.3", "x1", "1e999"}) {
        SCOPED_TRACE(bad);
        double v = 0;
        EXPECT_FALSE(sim_parse_number(bad, &v));
    }
}

// The message is compared whole, line number included, so adding or removing a line in a deck's
// text means changing the number in its message too.
struct ErrCase {
    const char* name;
    const char* text;
    const char* message;
};

// Each deck fails to read with its message.
template <size_t N>
void expect_parse_errors(const ErrCase (&cases)[N]) {
    // The checks are EXPECT, not ASSERT, so one wrong message does not hide the cases after it;
    // the trace gives the name of the failing one.
    for (const ErrCase& c : cases) {
        SCOPED_TRACE(c.name);
        Netlist n;
        std::string err;
        // With false as the third argument an .include card is an error, which the "include
        // refused" case below relies on.
        EXPECT_FALSE(netlist_parse_text(c.text, "t.cir", false, &n, &err));
        EXPECT_EQ(err, c.message);
    }
}

// A failed parse is recorded but the netlist is still returned, because ASSERT cannot be used in a
// function that returns a value. Callers should therefore assert a vector's size before indexing
// into it.
Netlist parse_ok(const std::string& text) {
    Netlist net;
    std::string err;
    EXPECT_TRUE(netlist_parse_text(text, "t.cir", false, &net, &err)) << err;
    return net;
}

TEST(SimNetlist, TitleCommentsContinuationsAndCase) {
    Netlist n = parse_ok(
        "My *Title* Line\n"
        "* a comment line\n"
        "R1 IN Out 1K ; end-of-line comment\n"
        "c2 out 0\n"
        "+ 10p\n"
        "\n"
        ".OP\n"
        ".print tran v(out)\n"
        ".END\n"
        "r9 after end is ignored\n");
    // The title keeps its capitals, whereas names and nodes on the cards come out in lower case.
    EXPECT_EQ(n.title, "My *Title* Line");
    // Only r1 and c2 count: the card after .END is not read.
    ASSERT_EQ(n.elements.size(), 2u);
    EXPECT_EQ(n.elements[0].name, "r1");
    EXPECT_EQ(n.elements[0].nodes, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(n.elements[0].value, 1e3);
    EXPECT_EQ(n.elements[0].at.line, 3);
    EXPECT_EQ(n.elements[1].value, 10e-12);
    EXPECT_EQ(n.elements[1].at.line, 4);
    // The ignored .print card leaves a warning and adds no analysis, so .OP is the only one.
    ASSERT_EQ(n.analyses.size(), 1u);
    EXPECT_EQ(n.warnings, std::vector<std::string>{
                              "Warning: t.cir:8: '.print' ignored: every node is written"});
}

// Every spelling of a sweep card: parameter, temperature and source sweeps by step, by
// decade or octave, and as a list.
TEST(SimNetlist, StepCards) {
    struct Case {
        const char* card;
        StepKind kind;
        const char* name;
        std::vector<double> values;
    };
    // The last number is the increment for a linear sweep and the points per decade or octave for
    // dec and oct. With 2 per decade, 1n to 100n multiplies by sqrt(10) each time and gives five
    // values. A negative increment runs downwards: 5 1 -2 gives 5, 3, 1.
    const Case cases[] = {
        {".step param r1 1k 3k 1k", StepKind::Param, "r1", {1e3, 2e3, 3e3}},
        {".step param r1 list 5 {2*x} 7", StepKind::Param, "r1", {5, 8, 7}},
        {".step dec param c 1n 100n 2",
         StepKind::Param,
         "c",
         {1e-9, 1e-9 * std::sqrt(10.0), 1e-8, 1e-8 * std::sqrt(10.0), 1e-7}},
        {".step param c oct 1 8 1", StepKind::Param, "c", {1, 2, 4, 8}},
        {".step temp -40 85 62.5", StepKind::Temp, "temp", {-40, 22.5, 85}},
        {".step temp list 0 27", StepKind::Temp, "temp", {0, 27}},
        {".step V1 5 1 -2", StepKind::Source, "v1", {5, 3, 1}},
        {".step lin I2 0 1m 0.5m", StepKind::Source, "i2", {0, 0.5e-3, 1e-3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // The deck defines x only for the list entry {2*x}, which becomes 8. It has no V1 or I2
        // and no parameter c, yet the step cards parse without a warning: a stepped source is
        // looked up only by netlist_restep.
        Netlist n = parse_ok(std::string("t\n.param x=4\nR1 a 0 1\n") + c.card + "\n.op\n");
        ASSERT_EQ(n.steps.size(), 1u);
        EXPECT_TRUE(n.warnings.empty());
        EXPECT_EQ(n.steps[0].kind, c.kind);
        EXPECT_EQ(n.steps[0].name, c.name);
        ASSERT_EQ(n.steps[0].values.size(), c.values.size());
        // The tolerance is relative, so an expected 0 must be met exactly.
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_NEAR(n.steps[0].values[k], c.values[k], 1e-12 * std::fabs(c.values[k]));
    }
    const ErrCase errors[] = {
        {"zero step", "t\nR1 a 0 1\n.step param r 1 2 0\n.op\n",
         "Error: t.cir:3: zero step in '.step'"},
        {"away", "t\nR1 a 0 1\n.step param r 1 2 -1\n.op\n",
         "Error: t.cir:3: step of '.step' goes away from stop"},
        {"what", "t\nR1 a 0 1\n.step r1 1 2 1\n.op\n",
         "Error: t.cir:3: unknown sweep 'r1' in '.step' (param NAME, temp or a source)"},
        {"four",
         "t\nR1 a 0 1\n.step param a list 1\n.step param b list 1\n.step param c list 1\n"
         ".step param d list 1\n.op\n",
         "Error: t.cir:6: more than three '.step' cards"},
        {"twice", "t\nR1 a 0 1\n.step param a list 1\n.step param a list 2\n.op\n",
         "Error: t.cir:4: 'a' stepped twice"},
        {"dec", "t\nR1 a 0 1\n.step dec param a 0 10 3\n.op\n",
         "Error: t.cir:3: '.step dec' needs positive start and stop"},
        {"mc", "t\nR1 a 0 1\n.mc 0\n.op\n", "Error: t.cir:3: bad number of runs in '.mc'"},
        {"gauss", "t\nR1 a 0 {gauss(1)}\n.op\n",
         "Error: t.cir:2: bad expression {gauss(1)}: 'gauss' takes 2 or 3 arguments"},
    };
    expect_parse_errors(errors);
}

// A step gives the parameter its value wherever it is defined or used (a .param that
// depends on it follows); a source step sets the DC value; .mc draws apart from the nominal.
TEST(SimNetlist, RestepReplacesTheSteppedValues) {
    // R2 names its parameter without braces and must still follow r1 through r2={2*r1}. The
    // nominal netlist ignores the steps, and unif(100, 0.5) yields its centre value, 100.
    Netlist nominal = parse_ok(
        "t\n.param r1=1k\n.param r2={2*r1}\nV1 a 0 DC 1\nR1 a b {r1}\nR2 b 0 r2\n"
        "R3 b 0 {unif(100, 0.5)}\n.step param r1 list 10 20\n.step V1 list 3 4\n.mc 2\n.op\n");
    EXPECT_EQ(nominal.elements[1].value, 1e3);
    EXPECT_EQ(nominal.elements[2].value, 2e3);
    EXPECT_EQ(nominal.elements[3].value, 100.0);
    EXPECT_EQ(nominal.mc_runs, 2);
    Netlist n, again;
    std::string err;
    // The values stand in the order of the .step cards, here r1=20 and then V1=4; the number after
    // them is the Monte Carlo run.
    ASSERT_TRUE(netlist_restep(nominal, StepPoint{{20, 4}, 1, {}}, &n, &err)) << err;
    EXPECT_EQ(n.elements[0].src.dc, 4.0);
    EXPECT_EQ(n.elements[1].value, 20.0);
    // r2 is evaluated again from the stepped r1: 2 * 20 = 40, not the nominal 2000.
    EXPECT_EQ(n.elements[2].value, 40.0);
    EXPECT_NE(n.elements[3].value, 100.0);
    // unif(100, 0.5) spreads by half of 100 to either side, so a draw lies between 50 and 150.
    EXPECT_NEAR(n.elements[3].value, 100.0, 50.0);
    // The stepped values differ from the first call but the run is the same, which shows that a
    // draw depends on the run and not on the step point.
    ASSERT_TRUE(netlist_restep(nominal, StepPoint{{10, 3}, 1, {}}, &again, &err)) << err;
    EXPECT_EQ(again.elements[3].value, n.elements[3].value);  // the same run draws the same
    ASSERT_TRUE(netlist_restep(nominal, StepPoint{{10, 3}, 2, {}}, &again, &err)) << err;
    EXPECT_NE(again.elements[3].value, n.elements[3].value);
    // The deck itself parses, since parse_ok accepts it; the missing source shows only when the
    // step is applied, and the error still names the line of the .step card.
    ASSERT_FALSE(netlist_restep(parse_ok("t\nR1 a 0 1\n.step V9 list 1\n.op\n"),
                                StepPoint{{1}, 0, {}}, &n, &err));
    EXPECT_EQ(err, "Error: t.cir:3: unknown source 'v9' in '.step'");
}

// .save and .probe entries in their written forms.
TEST(SimNetlist, SaveEntries) {
    // In .probe the analysis word tran is dropped and the bare node out becomes v(out), while all
    // is kept as a word of its own.
    Netlist n =
        parse_ok("t\nR1 a 0 1\n.save v(a) V(b,c) i(V1) all\n.probe tran out @m1[id]\n.op\n");
    std::vector<std::string> names;
    for (const SaveSpec& s : n.saves) names.push_back(s.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"v(a)", "v(b,c)", "i(v1)", "all", "v(out)", "@m1[id]"}));
    EXPECT_EQ(n.saves[4].at.line, 4);
}

TEST(SimNetlist, ParamsAndBraceArithmetic) {
    // Parameters may use ones defined on an earlier card, and spaces around = are allowed. By
    // hand: rtop = 1000*3 + 500 = 3500, half = -1000/2 = -500, p2 = 2^3 = 8, f = 4 + 2 = 6, and so
    // p2*f = 48.
    Netlist n = parse_ok(
        "t\n"
        ".param rbase=1k gain = 3\n"
        ".param rtop={rbase*gain + 500} half={-(rbase)/2} p2={2^3} f={sqrt(16)+max(1,2)}\n"
        "R1 a 0 {rtop}\n"
        "R2 a 0 rbase\n"
        "R3 a 0 {half}\n"
        "R4 a 0 {p2*f}\n"
        ".op\n");
    ASSERT_EQ(n.elements.size(), 4u);
    EXPECT_DOUBLE_EQ(n.elements[0].value, 3500.0);
    EXPECT_DOUBLE_EQ(n.elements[1].value, 1000.0);
    EXPECT_DOUBLE_EQ(n.elements[2].value, -500.0);
    EXPECT_DOUBLE_EQ(n.elements[3].value, 48.0);
}

TEST(SimNetlist, SubcircuitsFlattenWithDottedNames) {
    // Two levels of nesting: Xa holds X1 and X2, and each of those holds two resistors. X1
    // overrides r with 2k and X2 falls back to the default 1k.
    Netlist n = parse_ok(
        "t\n"
        ".subckt half in out r=1k\n"
        "R1 in mid {r}\n"
        "R2 mid out {r}\n"
        ".ends\n"
        ".subckt two a b\n"
        "X1 a m half r=2k\n"
        "X2 m b half\n"
        ".ends\n"
        "V1 top 0 1\n"
        "Xa top 0 two\n"
        ".op\n");
    std::vector<std::string> names, n0, n1;
    std::vector<double> values;
    for (const ElementCard& e : n.elements) {
        names.push_back(e.name);
        n0.push_back(e.nodes[0]);
        n1.push_back(e.nodes[1]);
        // V1 is left out, so values holds just the four resistors, in the order of their names.
        if (e.type == 'r') values.push_back(e.value);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"v1", "xa.x1.r1", "xa.x1.r2", "xa.x2.r1", "xa.x2.r2"}));
    // A pin takes the outer node's name, so in of xa.x1 becomes top. An inner node gets the path
    // of the instance that owns it: m belongs to xa and mid to xa.x1. Ground stays 0 at any depth.
    EXPECT_EQ(n0, (std::vector<std::string>{"top", "top", "xa.x1.mid", "xa.m", "xa.x2.mid"}));
    EXPECT_EQ(n1, (std::vector<std::string>{"0", "xa.x1.mid", "xa.m", "xa.x2.mid", "0"}));
    EXPECT_EQ(values, (std::vector<double>{2000, 2000, 1000, 1000}));
}

TEST(SimNetlist, SourcesAndAnalyses) {
    // Waveform arguments are written with parentheses for SIN and without for pulse, and both
    // forms must be read.
    Netlist n = parse_ok(
        "t\n"
        "V1 a 0 DC 2 AC 1 45 SIN(0 1 1k 1m 10 90)\n"
        "V2 b 0 pulse 0 5 1u 2n 3n 4u 10u\n"
        "I1 a b PWL(0 0 1m 1 2m 0)\n"
        "V3 c 0 exp(0 1 1u 2u 5u 1u)\n"
        "R1 a 0 1\n.op\n.dc v1 0 5 0.5 v2 0 1 0.5\n.ac oct 5 10 1k\n.tran 1u 10u 1u 0.1u uic\n"
        ".options method=gear reltol=1e-4\n");
    const SourceSpec& s = n.elements[0].src;
    EXPECT_TRUE(s.has_dc);
    EXPECT_EQ(s.dc, 2);
    EXPECT_EQ(s.ac_mag, 1);
    EXPECT_EQ(s.ac_phase, 45);
    EXPECT_EQ(s.wave, Wave::Sin);
    EXPECT_EQ(s.args, (std::vector<double>{0, 1, 1e3, 1e-3, 10, 90}));
    EXPECT_EQ(n.elements[1].src.args.size(), 7u);
    EXPECT_EQ(n.elements[2].src.wave, Wave::Pwl);
    EXPECT_EQ(n.elements[3].src.wave, Wave::Exp);
    // The .options card is no analysis, so the indices below are .op 0, .dc 1, .ac 2 and .tran 3.
    ASSERT_EQ(n.analyses.size(), 4u);
    EXPECT_EQ(n.analyses[1].dc.size(), 2u);
    EXPECT_EQ(n.analyses[1].dc[1].name, "v2");
    EXPECT_EQ(n.analyses[2].sweep, Sweep::Oct);
    // The numbers of .tran are step, stop, start and largest step, so tmax is the fourth, 0.1u.
    EXPECT_EQ(n.analyses[3].tmax, 0.1e-6);
    EXPECT_TRUE(n.analyses[3].uic);
    EXPECT_TRUE(n.options.gear);
    EXPECT_EQ(n.options.reltol, 1e-4);
}

// Every spelling of a .dc card: spacings before or after the name, lists, parameters, the
// temperature and two sweeps on one card (a list ends at the first word that is no value).
TEST(SimNetlist, DcCards) {
    struct Sweep1 {
        StepKind kind;
        const char* name;
        std::vector<double> values;
    };
    // One card may hold two sweeps; they are expected in written order, each with its values
    // already expanded.
    struct Case {
        const char* card;
        std::vector<Sweep1> sweeps;
    };
    const double r10 = std::sqrt(10.0);
    // The spacing word may stand before the source name (dec V1) or after it (I1 oct). In "list 1
    // 2 temp 0 50 25" the word temp ends the list and opens the second sweep.
    const Case cases[] = {
        {".dc V1 0 1 0.25", {{StepKind::Source, "v1", {0, 0.25, 0.5, 0.75, 1}}}},
        {".dc lin v1 1 0 -0.5", {{StepKind::Source, "v1", {1, 0.5, 0}}}},
        {".dc dec V1 1 100 2", {{StepKind::Source, "v1", {1, r10, 10, 10 * r10, 100}}}},
        {".dc I1 oct 1m 4m 1", {{StepKind::Source, "i1", {1e-3, 2e-3, 4e-3}}}},
        {".dc V1 list 1 {2*x} 3", {{StepKind::Source, "v1", {1, 8, 3}}}},
        {".dc param r 1k 3k 1k", {{StepKind::Param, "r", {1e3, 2e3, 3e3}}}},
        {".dc temp -40 85 62.5", {{StepKind::Temp, "temp", {-40, 22.5, 85}}}},
        {".dc V1 0 1 0.5 V2 list 1 2",
         {{StepKind::Source, "v1", {0, 0.5, 1}}, {StepKind::Source, "v2", {1, 2}}}},
        {".dc V1 list 1 2 temp 0 50 25",
         {{StepKind::Source, "v1", {1, 2}}, {StepKind::Temp, "temp", {0, 25, 50}}}},
        {".dc dec param c 1n 10n 1 V1 0 1 1",
         {{StepKind::Param, "c", {1e-9, 1e-8}}, {StepKind::Source, "v1", {0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // No .op is added here because the .dc card is itself the one analysis expected.
        Netlist n = parse_ok(std::string("t\n.param x=4\nR1 a 0 1\n") + c.card + "\n");
        ASSERT_EQ(n.analyses.size(), 1u);
        const std::vector<DcSweepSpec>& got = n.analyses[0].dc;
        ASSERT_EQ(got.size(), c.sweeps.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, c.sweeps[k].kind);
            EXPECT_EQ(got[k].name, c.sweeps[k].name);
            ASSERT_EQ(got[k].values.size(), c.sweeps[k].values.size());
            for (size_t j = 0; j < got[k].values.size(); ++j)
                EXPECT_NEAR(got[k].values[j], c.sweeps[k].values[j],
                            1e-12 * std::fabs(c.sweeps[k].values[j]));
        }
    }
    // A sweep without its step is refused, not given a default, and so is a third sweep. The last
    // case would need about 1e9 values, so it must fail with a message instead of filling memory.
    const ErrCase errors[] = {
        {"empty", "t\nR1 a 0 1\n.dc\n", "Error: t.cir:3: missing value in '.dc'"},
        {"short", "t\nR1 a 0 1\n.dc V1 0 1\n", "Error: t.cir:3: missing value in '.dc'"},
        {"no name", "t\nR1 a 0 1\n.dc 0 1 1\n",
         "Error: t.cir:3: missing sweep before '0' in '.dc'"},
        {"three", "t\nR1 a 0 1\n.dc V1 0 1 1 V2 0 1 1 V3 0 1 1\n",
         "Error: t.cir:3: extra value 'v3' in '.dc'"},
        {"twice", "t\nR1 a 0 1\n.dc V1 0 1 1 V1 0 2 1\n",
         "Error: t.cir:3: '.dc' sweeps 'v1' twice"},
        {"zero step", "t\nR1 a 0 1\n.dc V1 0 1 0\n", "Error: t.cir:3: zero step in '.dc'"},
        {"away", "t\nR1 a 0 1\n.dc V1 0 1 -1\n",
         "Error: t.cir:3: step of '.dc' goes away from stop"},
        {"dec", "t\nR1 a 0 1\n.dc dec V1 0 10 3\n",
         "Error: t.cir:3: '.dc dec' needs positive start and stop"},
        {"empty list", "t\nR1 a 0 1\n.dc V1 list\n", "Error: t.cir:3: missing value in '.dc'"},
        {"many", "t\nR1 a 0 1\n.dc V1 0 1 1e-9\n", "Error: t.cir:3: too many values in '.dc'"},
    };
    expect_parse_errors(errors);
}

TEST(SimNetlist, IncludeRelativeToTheIncludingFile) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string& dir = temp.path();
    temp.file("sub/parts.inc", "R2 a 0 2k\n.model dd D IS=2e-14\n");
    temp.file("top.cir", "top\nR1 a 0 1k\n.include \"sub/parts.inc\"\n.op\n");
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_read(dir + "/top.cir", &n, &err)) << err;
    ASSERT_EQ(n.elements.size(), 2u);
    // The include path is taken from the folder of the file that names it, not from the working
    // directory, and each element remembers the file it came from.
    EXPECT_EQ(n.elements[1].at.file_name(), dir + "/sub/parts.inc");
    EXPECT_EQ(n.elements[1].at.line, 1);
    ASSERT_EQ(n.models.size(), 1u);
    EXPECT_EQ(n.models[0].params.at("is"), 2e-14);
}

const ErrCase kParseErrors[] = {
    {"unknown element", "t\nY1 a b c mod\n.op\n", "Error: t.cir:2: unknown element 'y1'"},
    {"missing node", "t\nR1 a\n.op\n", "Error: t.cir:2: missing node in 'r1'"},
    {"missing value", "t\nR1 a 0\n.op\n", "Error: t.cir:2: missing value in 'r1'"},
    {"extra value", "t\nR1 a 0 1k 2k\n.op\n", "Error: t.cir:2: extra value '2k' in 'r1'"},
    {"bad value", "t\nR1 a 0 abc\n.op\n", "Error: t.cir:2: bad value 'abc' in 'r1'"},
    {"unknown source parameter", "t\nV1 a 0 DC 1 FOO\n",
     "Error: t.cir:2: unknown parameter 'foo' in 'v1'"},
    {"unknown instance parameter", "t\n.subckt s a\nR1 a 0 1\n.ends\nX1 n s q=1\n",
     "Error: t.cir:5: unknown parameter 'q' of subcircuit 's'"},
    {"unknown param in braces", "t\nR1 a 0 {nope*2}\n", "Error: t.cir:2: unknown parameter 'nope'"},
    {"recursive subcircuit", "t\n.subckt s a\nX9 a s\n.ends\nX1 n s\n.op\n",
     "Error: t.cir:3: subcircuit 's' calls itself"},
    {"mutually recursive", "t\n.subckt p a\nXq a q\n.ends\n.subckt q a\nXp a p\n.ends\nX1 n p\n",
     "Error: t.cir:6: subcircuit 'p' calls itself"},
    {"subcircuit pins missing", "t\n.subckt s a b\nR1 a b 1\n.ends\nX1 n s\n",
     "Error: t.cir:5: missing node in 'x1': subcircuit 's' has 2 pins"},
    {"subcircuit pins extra", "t\n.subckt s a\nR1 a 0 1\n.ends\nX1 n m s\n",
     "Error: t.cir:5: extra node 'm' in 'x1': subcircuit 's' has 1 pins"},
    {"unknown subcircuit", "t\nX1 a b nothere\n",
     "Error: t.cir:2: unknown subcircuit 'nothere' in 'x1'"},
    {"ends alone", "t\n.ends\n", "Error: t.cir:2: '.ends' without '.subckt'"},
    {"unclosed subckt", "t\n.subckt s a\nR1 a 0 1\n",
     "Error: t.cir:2: '.subckt s' without '.ends'"},
    {"continuation first", "t\n+ R1 a 0 1\n",
     "Error: t.cir:2: continuation line with nothing before it"},
    {"division by zero", "t\nR1 a 0 {1/0}\n",
     "Error: t.cir:2: bad expression {1/0}: division by zero"},
    {"tran missing", "t\n.tran 1u\n", "Error: t.cir:2: missing value in '.tran'"},
    {"ac bad sweep", "t\n.ac log 10 1 1k\n",
     "Error: t.cir:2: unknown sweep type 'log' in '.ac' (dec, oct or lin)"},
    {"dc extra", "t\n.op extra\n", "Error: t.cir:2: extra value 'extra' in '.op'"},
    {"include refused", "t\n.include other.cir\n",
     "Error: t.cir:2: '.include' is not allowed here"},
    {"unbalanced brace", "t\nR1 a 0 {1+2\n", "Error: t.cir:2: missing '}'"},
    {"pin listed twice", "t\n.subckt a p p\nR1 p 0 1\n.ends\n",
     "Error: t.cir:2: pin 'p' listed twice in '.subckt a'"},
    {"subnormal resistance", "t\nR1 1 0 1e-320\n",
     "Error: t.cir:2: value 1e-320 of 'r1' is out of range"},
    {"huge capacitance", "t\nC1 1 0 1e305\n",
     "Error: t.cir:2: value 1e+305 of 'c1' is out of range"},
    {"subnormal gain", "t\nE1 1 0 2 0 {1e-160*1e-160}\n",
     "Error: t.cir:2: value 1e-320 of 'e1' is out of range"},
};

TEST(SimNetlist, ErrorsNameFileAndLine) { expect_parse_errors(kParseErrors); }

TEST(SimNetlist, MissingIncludeNamesTheCard) {
    std::string dir = ::testing::TempDir();
    std::ofstream(dir + "/inc_missing.cir") << "t\n\n.include nowhere.lib\n";
    Netlist n;
    std::string err;
    EXPECT_FALSE(netlist_read(dir + "/inc_missing.cir", &n, &err));
    EXPECT_EQ(err, "Error: " + dir + "/inc_missing.cir:3: cannot open '" + dir + "/nowhere.lib'");
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(SimNetlist, ParamsKeywordAndSelfIncludingFile) {
    // The word params: is optional between a name and its values, on the .subckt card and on the X
    // card alike. R1 becomes 5*1k under x1 and the default 2*1k under x2.
    Netlist n = parse_ok(
        "t\n.subckt att a b params: k=2\nR1 a b {k*1k}\n.ends\nX1 p 0 att params: k=5\nX2 p 0 "
        "att\n");
    ASSERT_EQ(n.elements.size(), 2u);
    EXPECT_EQ(n.elements[0].value, 5000.0);
    EXPECT_EQ(n.elements[1].value, 2000.0);
}

// An include chain that comes back to a file on it is refused at the card that closes the
// loop, whatever name the file goes by (a symbolic link, "./"), not 16 levels later.
TEST(SimNetlist, IncludeLoopsAreFoundAtOnce) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string& dir = temp.path();
    temp.file("a.inc", "R1 a 0 1\n.include b.inc\n");
    temp.file("b.inc", "R2 a 0 1\n.include ./alias.inc\n");
    ASSERT_EQ(symlink("a.inc", (dir + "/alias.inc").c_str()), 0);
    temp.file("self.inc", "R1 a 0 1\n.include self.inc\n");
    struct Case {
        const char* top;
        std::string message;
    };
    // The message shows the path as it was joined, "./" included, not the file the link leads to.
    const Case cases[] = {
        {"t\n.include a.inc\n.op\n",
         "Error: " + dir + "/b.inc:2: '" + dir + "/./alias.inc' includes itself"},
        {"t\n.include self.inc\n.op\n",
         "Error: " + dir + "/self.inc:2: '" + dir + "/self.inc' includes itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        std::string top = temp.file("top.cir", c.top);
        Netlist n;
        std::string err;
        EXPECT_FALSE(netlist_read(top, &n, &err));
        EXPECT_EQ(err, c.message);
    }
}

// A file included side by side many times is no loop; every file read is listed once among
// the inputs, the circuit first.
TEST(SimNetlist, RepeatedIncludesAndTheInputList) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    // The included card uses n, which is defined only in the including file, so parameters reach
    // across the include.
    temp.file("r.inc", "R1 a 0 {n}\n");
    std::string top = temp.file("top.cir",
                                "t\n.param n=1\n.include r.inc\n.include sub/../r.inc\n"
                                ".include r.inc\n.op\n");
    // The folder must exist before the read: the system resolves sub/../r.inc by entering sub
    // first, and would not find the file otherwise.
    std::filesystem::create_directory(temp.path() + "/sub");
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_read(top, &n, &err)) << err;
    // Each include adds its card again, giving three elements, although the file is listed once
    // among the inputs.
    EXPECT_EQ(n.elements.size(), 3u);
    ASSERT_EQ(n.inputs.size(), 2u);
    struct stat st {};
    ASSERT_EQ(stat(top.c_str(), &st), 0);
    // Inputs are identified by device and inode, so r.inc and sub/../r.inc count as one file.
    EXPECT_EQ(n.inputs[0], (FileId{st.st_dev, st.st_ino}));
    ASSERT_EQ(stat((temp.path() + "/r.inc").c_str(), &st), 0);
    EXPECT_EQ(n.inputs[1], (FileId{st.st_dev, st.st_ino}));
}

// A FIFO or a folder as the circuit or an include is refused at once: opening a FIFO to read
// would otherwise wait for a writer for ever.
TEST(SimNetlist, OnlyRegularFilesAreRead) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string& dir = temp.path();
    // Nothing ever opens the pipe for writing, so a reader that opened it in the ordinary blocking
    // way would hang this test, not fail it.
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder");
    std::string top = temp.file("top.cir", "t\nR1 a 0 1\n.include pipe\n.op\n");
    std::string top2 = temp.file("top2.cir", "t\nR1 a 0 1\n.include folder\n.op\n");
    struct Case {
        std::string circuit, message;
    };
    // The circuit itself is reported without a line, as no card names it; an included file is
    // reported at the line of its .include card.
    const Case cases[] = {
        {dir + "/pipe", "Error: '" + dir + "/pipe' is not a regular file"},
        {top, "Error: " + top + ":3: '" + dir + "/pipe' is not a regular file"},
        {top2, "Error: " + top2 + ":3: '" + dir + "/folder' is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circuit);
        Netlist n;
        std::string err;
        EXPECT_FALSE(netlist_read(c.circuit, &n, &err));
        EXPECT_EQ(err, c.message);
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(SimNetlist, DeeplyNestedDefinitionsAreRefused) {
    std::string text = "t\n";
    for (int k = 0; k < 5000; ++k) text += ".subckt s" + std::to_string(k) + " a\n";
    Netlist n;
    std::string err;
    EXPECT_FALSE(netlist_parse_text(text, "t.cir", false, &n, &err));
    EXPECT_EQ(err, "Error: t.cir:103: subcircuit definitions nested too deeply");
}

}  // namespace
}  // namespace korva
