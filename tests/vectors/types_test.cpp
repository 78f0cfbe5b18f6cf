/*
 * Checks the tables of vector types and plot types held by a session, and the cmd_deftype command
 * that changes them. A type is looked up by index or name, a plot abbreviation by a pattern found
 * in the analysis title. Each test makes its own TestSession, so definitions don't carry over from
 * one test to the next. Errors are read from the session's sink, which gathers text until it is
 * cleared.
 */
#include "vectors/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "vectors/vectors.h"

namespace {

WordList words(std::initializer_list<const char*> ws) {
    WordList list;
    for (const char* w : ws) list.emplace_back(w);
    return list;
}

// A std::string can't be built from a null pointer, so a missing text becomes "(null)", which the
// case tables can hold and compare.
std::string text_or_null(const char* text) { return text ? text : "(null)"; }

struct TypeCase {
    int index;
    const char* name;   // "(null)" for none
    const char* units;  // "(null)" for none
};

// Indices 0 to 15 are built in and 16 is the first free one. The last rows probe outside the
// table, where name and units are both null.
constexpr TypeCase kBuiltinTypes[] = {
    {0, "notype", "(null)"},
    {1, "time", "S"},
    {2, "frequency", "Hz"},
    {4, "current", "A"},
    {5, "onoise-spectrum", "(V or A)^2/Hz"},
    {8, "inoise-integrated", "V or A"},
    {11, "pole", "(null)"},
    {13, "s-param", "(null)"},
    {14, "voltage-density", "V/sqrt(Hz)"},
    {15, "current-density", "A/sqrt(Hz)"},
    {16, "(null)", "(null)"},
    {-1, "(null)", "(null)"},
    {127, "(null)", "(null)"},
    {128, "(null)", "(null)"},
};

TEST(TypeTable, BuiltinNamesAndUnits) {
    TestSession t;
    for (const TypeCase& c : kBuiltinTypes) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(text_or_null(type_name(t.session, c.index)), c.name);
        EXPECT_EQ(text_or_null(type_units(t.session, c.index)), c.units);
    }
}

TEST(TypeTable, IndexByName) {
    TestSession t;
    const std::pair<const char*, int> cases[] = {
        {"Voltage", 3},  {"none", 0},   {"bogus", 0}, {"TIME", 1},
        {"s-param", 13}, {"notype", 0}, {"zero", 12}, {"", 0},
    };
    // Case is ignored. A name that isn't found gives 0, the same index as "notype".
    for (const auto& [name, index] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(type_index(t.session, name), index);
    }
}

TEST(PlotTypeTable, Abbreviations) {
    TestSession t;
    const std::pair<std::string, const char*> cases[] = {
        {"Transient Analysis", "tran"},
        {"AC Analysis", "ac"},
        {"Operating Point", "op"},
        {"Transfer Function", "tf"},
        {"DC transfer characteristics", "dc"},
        {"Pole-Zero Analysis", "pz"},
        {"Distortion Analysis", "disto"},
        {"Noise Analysis", "noise"},
        {"S.P. Analysis", "sp"},
        {"Spectrum", "sp"},  // "sp" stands before "spect"
        {"Harmonic-Balance Analysis", "harm"},
        {"Frobnication", "(null)"},
        {"", "(null)"},
        // Only the first 127 characters are searched.
        {std::string(123, 'x') + "noise", "(null)"},
        {std::string(122, 'x') + "noise", "noise"},
    };
    // The pattern may stand anywhere in the title. With 123 + 5 = 128 characters the final "e"
    // falls outside the 127 searched, so "noise" isn't found; 122 + 5 = 127 just fits.
    for (const auto& [analysis, abbreviation] : cases) {
        SCOPED_TRACE(analysis);
        EXPECT_EQ(text_or_null(plot_abbreviation(t.session, analysis)), abbreviation);
    }
}

TEST(Deftype, VectorTypes) {
    TestSession t;
    Session& s = t.session;
    cmd_deftype(s, words({"v", "temperature", "K", "ignored"}));
    EXPECT_EQ(type_index(s, "Temperature"), 16);
    EXPECT_EQ(text_or_null(type_units(s, 16)), "K");
    // "VOLTAGE" matches row 3 whatever its case, so the units change in place: the row keeps its
    // lower-case name and no row 17 appears.
    cmd_deftype(s, words({"V", "VOLTAGE", "volt"}));
    EXPECT_EQ(text_or_null(type_units(s, 3)), "volt");
    EXPECT_EQ(text_or_null(type_name(s, 3)), "voltage");
    EXPECT_EQ(type_name(s, 17), nullptr);
    // A type without units gets the ones given.
    cmd_deftype(s, words({"vec", "pole", "rad/s"}));
    EXPECT_EQ(text_or_null(type_units(s, 11)), "rad/s");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(Deftype, PlotTypesNameLaterPlots) {
    struct Case {
        std::vector<const char*> command;
        const char* analysis;
        const char* abbreviation;
    };
    const Case cases[] = {
        {{"p", "hb", "hbal"}, "HBAL Analysis", "hb"},
        // New rows come after the built-in ones: "harm" is found first.
        {{"p", "hb", "harmonic-balance"}, "Harmonic-Balance Analysis", "harm"},
        {{"plot", "hb", "hb"}, "HB run", "hb"},
        {{"P", "mc", "monte", "carlo"}, "Carlo sweep", "mc"},
        // An existing pattern changes its abbreviation instead of adding a row.
        {{"p", "tr", "TRANSIENT"}, "Transient Analysis", "tr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analysis);
        // A new session for each case keeps earlier definitions out and starts the plot numbers
        // afresh, so the short name ends in 1.
        TestSession t;
        WordList args;
        for (const char* w : c.command) args.emplace_back(w);
        cmd_deftype(t.session, args);
        EXPECT_EQ(text_or_null(plot_abbreviation(t.session, c.analysis)), c.abbreviation);
        std::unique_ptr<Plot> p = plot_create(t.session, c.analysis);
        EXPECT_EQ(p->short_name, std::string(c.abbreviation) + "1");
        EXPECT_EQ(t.sink.reports(), "");
    }
    TestSession t;
    cmd_deftype(t.session, words({"p", "tr", "transient"}));
    EXPECT_EQ(t.session.vec.plot_types.size(), 18u);
}

TEST(Deftype, Errors) {
    TestSession t;
    Session& s = t.session;
    cmd_deftype(s, words({"x", "a", "b"}));
    EXPECT_EQ(t.sink.reports(), "Error: missing 'p' or 'v' argument\n");

    // 127 types fit; the 128th is refused, and the ones made before stay.
    t.sink.clear();
    // Indices 16 to 126 add 111 types to the 16 built-in ones, which makes 127. Each name carries
    // its own index: "t20" sits at 20.
    for (int i = 16; i < 127; i++)
        cmd_deftype(s, words({"v", ("t" + std::to_string(i)).c_str(), "u"}));
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(type_index(s, "t126"), 126);
    cmd_deftype(s, words({"v", "one-more", "u"}));
    EXPECT_EQ(t.sink.reports(), "Error: too many types defined\n");
    EXPECT_EQ(type_index(s, "one-more"), 0);
    EXPECT_EQ(type_name(s, 127), nullptr);
    // Changing an existing type still works at the limit.
    cmd_deftype(s, words({"v", "t20", "w"}));
    EXPECT_EQ(text_or_null(type_units(s, 20)), "w");

    // 511 plot types fit; the command stops at the first that does not.
    t.sink.clear();
    std::vector<std::string> patterns;
    // The brackets keep one pattern from matching inside another: a bare "51" would be found in
    // "510". The 18 built-in rows and [18] to [510] make 511; [511] is refused and [512] isn't
    // tried, so there is one error.
    for (int i = 18; i < 513; i++) patterns.push_back("[" + std::to_string(i) + "]");
    WordList args = words({"p", "zz"});
    for (const std::string& p : patterns) args.emplace_back(p);
    cmd_deftype(s, args);
    EXPECT_EQ(t.sink.reports(), "Error: too many plot abs\n");
    EXPECT_EQ(s.vec.plot_types.size(), 511u);
    EXPECT_EQ(text_or_null(plot_abbreviation(s, "[510]")), "zz");
    EXPECT_EQ(text_or_null(plot_abbreviation(s, "[511]")), "(null)");
}

}  // namespace
