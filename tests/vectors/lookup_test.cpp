/*
 * Checks how a session finds vectors by name and keeps its list of plots. Names go through
 * vec_lookup, which picks plots by selector, falls back to the constants plot and chains its hits
 * through list_next. Plots are made, selected and destroyed directly, or arrive from a rawfile
 * through db_load_file. Each test builds its own TestSession, whose sink keeps printed output
 * apart from error reports. Order inside a test matters, because the name counter, the current
 * plot and the keyword sets carry over from call to call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "interp/hist_state.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "vectors/db_helpers.h"
#include "vectors/vectors.h"

namespace {

using db_test::add_plot;
using db_test::add_vector;
using db_test::list_names;
using Names = std::vector<std::string>;

// constants (with "k"), tran1 and tran12 (both "time"), ac12, and tran13 current: the
// counter only moves past names in use.
class VecLookup : public ::testing::Test {
  protected:
    // Setting the counter to 12 after the first plot gives two-digit names: tran12 and ac12 both
    // fit 12, since their prefixes differ, and the last transient plot finds tran12 taken and
    // becomes tran13. The headings printed by registration are then dropped from the sink.
    void SetUp() override {
        add_vector(s, "k");
        add_plot(s, "Transient Analysis", {"time", "v(out)", "vsrc#branch", "out2"});
        s.vec.plot_counter = 12;
        add_plot(s, "Transient Analysis", {"time", "v10", "v2", "vout", "Foo.bar"});
        add_plot(s, "AC Analysis", {"frequency", "v(out)"});
        add_plot(s, "Transient Analysis", {"time", "out", "v(1)"});
        t.sink.clear();
        s.vec.plot_counter = 1;
    }
    // s refers into t, and members are initialised in the order they are declared, so t has to
    // stay above s.
    TestSession t;
    Session& s = t.session;
};

TEST_F(VecLookup, NamesSelectorsAndForms) {
    ASSERT_EQ(s.vec.current_plot->short_name, "tran13");
    struct Case {
        const char* name;
        Names found;
    };
    // The lists come in name order, not in order of creation, and digits compare as numbers: v2
    // stands before v10. v(out) finds a vector called out, and plain out finds one stored as
    // v(out), which is how ac.out succeeds.
    const Case cases[] = {
        {"time", {"tran13.time"}},
        {"TIME", {"tran13.time"}},
        {"tran.time", {"tran13.time"}},
        {"tran1.time", {"tran1.time"}},
        {"tran12.v2", {"tran12.v2"}},
        {"tran1.v2", {}},  // tran1 is selected, and it has no v2
        {"ac.out", {"ac12.v(out)"}},
        {".out", {"tran13.out"}},  // an empty selector takes the newest plot
        {"1", {"tran13.v(1)"}},
        {"v(out)", {"tran13.out"}},
        {"x(out)", {"tran13.out"}},
        {"tran1.out", {"tran1.v(out)"}},
        {"tran1.i(vsrc)", {"tran1.vsrc#branch"}},
        {"tran1.I(vsrc)", {}},  // only a lower-case i( names a branch
        {"tran1.v( out2)", {"tran1.out2"}},
        {"tran1.v(out2) x", {"tran1.out2"}},
        {"tran1.v(out2", {}},
        {"tran12.Foo.bar", {"tran12.Foo.bar"}},
        {"foo.bar", {}},
        {"k", {"constants.k"}},  // the constants plot is the fallback
        {"tran1.k", {"constants.k"}},
        {"all.time", {"tran1.time", "tran12.time", "tran13.time"}},
        {"all.v(out)", {"ac12.v(out)", "tran1.v(out)", "tran13.out"}},
        {"all", {"tran13.out", "tran13.time", "tran13.v(1)"}},
        {"tran12.all", {"tran12.Foo.bar", "tran12.time", "tran12.v2", "tran12.v10", "tran12.vout"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list_names(vec_lookup(s, c.name)), c.found);
        // A vector handed out before comes back as a copy, so collecting after each row lets the
        // next one start from the plots' own vectors.
        vec_gc(s);
    }
    EXPECT_EQ(t.sink.reports(), "");
}

// foo names no plot, so the text is tried whole as a vector name, ignoring case. The same name
// found nothing in the table above because tran13 was current there.
TEST_F(VecLookup, LiteralDottedNameInTheCurrentPlot) {
    plot_make_current(s, "tran12");
    EXPECT_EQ(list_names(vec_lookup(s, "foo.bar")), Names{"tran12.Foo.bar"});
}

// The constants plot is both the current plot and the fallback here, and x must still be listed
// once.
TEST_F(VecLookup, ConstantsPlotAlone) {
    TestSession fresh;
    Session& c = fresh.session;
    add_vector(c, "x");
    EXPECT_EQ(list_names(vec_lookup(c, "x")), Names{"constants.x"});
    EXPECT_EQ(list_names(vec_lookup(c, "all")), Names{"constants.x"});
}

TEST_F(VecLookup, Errors) {
    struct Case {
        const char* name;
        const char* report;
    };
    // The constants fallback does not serve a plot wildcard: k exists there, yet all.k is an
    // error. A leading @ is refused with or without a plot selector in front.
    const Case cases[] = {
        {"all.nothing", "Error: plot wildcard (name nothing) matches nothing\n"},
        {"all.k", "Error: plot wildcard (name k) matches nothing\n"},
        {"@r1[w]", "Error: circuit parameters only available with korva\n"},
        {"tran1.@q", "Error: circuit parameters only available with korva\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.sink.clear();
        EXPECT_EQ(vec_lookup(s, c.name), nullptr);
        EXPECT_EQ(t.sink.reports(), c.report);
    }
}

// A vector carries its own list_next link, so it can sit in one result list at a time. vec_lookup
// has to hand out copies while an earlier list is in use, or the second result would cut or extend
// the first.
TEST_F(VecLookup, AskingAgainGivesCopiesAndKeepsTheFirstList) {
    Vector* all = vec_lookup(s, "all");
    ASSERT_EQ(list_names(all), (Names{"tran13.out", "tran13.time", "tran13.v(1)"}));
    // v(1) ends the first list; the same vector asked for again comes back as a copy.
    Vector* again = vec_lookup(s, "v(1)");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name, "v(1)");
    EXPECT_EQ(again->flags & FLAG_PERMANENT, 0);
    EXPECT_NE(again, all->list_next->list_next);
    Vector* both = vec_lookup(s, "all");
    EXPECT_EQ(list_names(both), (Names{"tran13.out", "tran13.time", "tran13.v(1)"}));
    EXPECT_NE(both, all);
    // Chaining the new results cannot touch the first list.
    again->list_next = both;
    EXPECT_EQ(list_names(all), (Names{"tran13.out", "tran13.time", "tran13.v(1)"}));
    // The copies are temporaries of the plot; the next command starts without them.
    vec_gc(s);
    EXPECT_EQ(s.vec.current_plot->vectors.size(), 3u);
    // After the collection the plot's own vector is handed out again instead of a copy. vectors
    // keeps creation order, so v(1) is at index 2.
    EXPECT_EQ(vec_lookup(s, "v(1)"), s.vec.current_plot->vectors[2].get());
}

TEST(PlotNameMatch, Selectors) {
    struct Case {
        const char* selector;
        const char* short_name;
        bool match;
    };
    // A selector matches as a case-sensitive prefix, but one that ends in a digit must cover the
    // whole number: tran1 does not take tran12, while tran does. tran1x ends in a letter, so
    // tran1x2 still matches.
    const Case cases[] = {
        {"", "tran1", true},        {"tran", "tran12", true}, {"tran1", "tran1", true},
        {"tran1", "tran12", false}, {"tr", "tran1", true},    {"TRAN", "tran1", false},
        {"tran12", "tran1", false}, {"ac", "tran1", false},   {"tran1x", "tran1x2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " / " + c.short_name);
        EXPECT_EQ(plot_name_match(c.selector, c.short_name), c.match);
    }
}

// plot_create only builds a plot and picks its name; the name counts as taken once plot_link has
// put the plot in the list.
TEST(PlotCreate, ShortNamesAndCounter) {
    TestSession t;
    Session& s = t.session;
    std::unique_ptr<Plot> p = plot_create(s, "Transient Analysis");
    EXPECT_EQ(p->short_name, "tran1");
    EXPECT_EQ(p->keywords, std::vector<std::string>{"all"});
    EXPECT_EQ(s.vec.plot_counter, 1);  // not advanced while the first name is free
    plot_link(s, std::move(p));
    // This plot is dropped at the end of the statement without being linked, and unknown1 was
    // free, so the counter is still 1. The next call finds tran1 taken and steps it to 2.
    EXPECT_EQ(plot_create(s, "Frobnicate")->short_name, "unknown1");
    EXPECT_EQ(plot_create(s, "TRANSIENT")->short_name, "tran2");
    EXPECT_EQ(s.vec.plot_counter, 2);
    EXPECT_EQ(s.vec.plot_list.front()->short_name, "tran1");
}

TEST(PlotRegister, ReportsNamesAndMakesCurrent) {
    TestSession t;
    Session& s = t.session;
    Plot* first = add_plot(s, "Transient Analysis", {"time"});
    Plot* second = add_plot(s, "Transient Analysis", {"time"});
    EXPECT_EQ(first->short_name, "tran1");
    EXPECT_EQ(second->short_name, "tran2");
    EXPECT_EQ(s.vec.current_plot, second);
    EXPECT_EQ(t.sink.output(),
              "Title:  test run\nName: Transient Analysis\nDate: today\n\n"
              "Title:  test run\nName: Transient Analysis\nDate: today\n\n");
    EXPECT_EQ(t.sink.reports(), "");
    t.sink.clear();
    s.vec.reloading = true;
    Plot* third = add_plot(s, "Noise Analysis", {"frequency"});
    // The counter is shared by the analysis kinds: tran2 moved it to 2 and noise2 is free, so the
    // first noise plot does not get number 1.
    EXPECT_EQ(third->short_name, "noise2");
    EXPECT_EQ(t.sink.output(), "");
    EXPECT_EQ(list_names(vec_lookup(s, "frequency")), Names{"noise2.frequency"});
    Names order;
    for (const auto& p : s.vec.plot_list) order.push_back(p->short_name);
    EXPECT_EQ(order, (Names{"noise2", "tran2", "tran1", "constants"}));
}

TEST(PlotMakeCurrent, NewKindsAndUnknownNames) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time"});
    add_plot(s, "AC Analysis", {"frequency"});
    // The word new, in upper or lower case, creates a plot instead of selecting one. tran1 and ac1
    // leave the counter at 1, so this one is unknown1.
    Plot* fresh = plot_make_current(s, "NEW");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->short_name, "unknown1");
    EXPECT_EQ(fresh->title, "Anonymous");
    EXPECT_EQ(fresh->analysis_name, "unknown");
    EXPECT_TRUE(
        std::regex_match(fresh->date, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
                                                 "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]  [0-9]{4}")))
        << fresh->date;
    EXPECT_EQ(s.vec.current_plot, fresh);
    EXPECT_EQ(s.vec.plot_list.front().get(), fresh);
    EXPECT_EQ(plot_make_current(s, "new")->short_name, "unknown2");

    EXPECT_EQ(plot_make_current(s, "tran"), tran);
    EXPECT_EQ(s.vec.current_plot, tran);
    t.sink.clear();
    EXPECT_EQ(plot_make_current(s, "dc"), nullptr);
    EXPECT_EQ(t.sink.reports(), "Error: no such plot named dc\n");
    EXPECT_EQ(s.vec.current_plot, tran);
}

TEST(PlotKeywords, EachPlotKeepsItsVectorNames) {
    TestSession t;
    Session& s = t.session;
    const auto& plots = s.hist.keywords[kKeywordPlots];
    const auto& vectors = s.hist.keywords[kKeywordVectors];
    EXPECT_EQ(vectors, Names{"all"});
    Plot* tran = add_plot(s, "Transient Analysis", {"time", "out"});
    EXPECT_EQ(vectors, (Names{"time", "out", "all"}));
    add_plot(s, "AC Analysis", {"frequency"});
    // The set changes with the current plot: the names of tran1 are gone, and the word all stays
    // last.
    EXPECT_EQ(vectors, (Names{"frequency", "all"}));
    plot_make_current(s, "new");
    EXPECT_EQ(vectors, Names{"all"});
    plot_make_current(s, "tran");
    EXPECT_EQ(vectors, (Names{"time", "out", "all"}));
    // vec_release finds out despite the capitals and takes its name from the set, where it stays
    // missing when tran1 becomes current again below.
    vec_release(s, "OUT");
    EXPECT_EQ(vectors, (Names{"time", "all"}));
    EXPECT_EQ(plots, (Names{"constants", "tran1", "ac1", "unknown1"}));
    plot_make_current(s, "ac");
    EXPECT_EQ(vectors, (Names{"frequency", "all"}));
    plot_destroy(s, s.vec.current_plot);
    EXPECT_EQ(plots, (Names{"constants", "tran1", "unknown1"}));
    // The destroyed plot was current: the one before it in the list is current, with its set.
    EXPECT_EQ(s.vec.current_plot->short_name, "unknown1");
    EXPECT_EQ(vectors, Names{"all"});
    plot_make_current(s, "tran");
    EXPECT_EQ(s.vec.current_plot, tran);
    EXPECT_EQ(vectors, (Names{"time", "all"}));
}

TEST(PlotDestroy, CurrentMovesAndScalesAreForgotten) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time"});
    Plot* ac = add_plot(s, "AC Analysis", {"frequency"});
    Plot* noise = add_plot(s, "Noise Analysis", {"frequency"});
    Vector* k = add_vector(s, "k", s.vec.constants_plot);
    // k lives in the constants plot but borrows the frequency scale of ac, so destroying ac would
    // leave a dangling pointer unless k's scale is reset.
    k->scale = ac->scale;

    // The current head goes: the next plot takes its place.
    plot_destroy(s, noise);
    EXPECT_EQ(s.vec.current_plot, ac);
    // A current plot further down: its predecessor becomes current.
    plot_make_current(s, "tran");
    plot_destroy(s, tran);
    EXPECT_EQ(s.vec.current_plot, ac);
    // A plot that is not current leaves the current plot alone.
    plot_make_current(s, "constants");
    plot_destroy(s, ac);
    EXPECT_EQ(s.vec.current_plot, s.vec.constants_plot);
    EXPECT_EQ(k->scale, nullptr);
    ASSERT_EQ(s.vec.plot_list.size(), 1u);
    EXPECT_EQ(t.sink.reports(), "");

    // loose is on the stack and was not linked, so plot_destroy must report it and not free it.
    Plot loose;
    plot_destroy(s, &loose);
    EXPECT_EQ(t.sink.reports(), "Internal Error: kill plot -- not in list\n");
    EXPECT_EQ(s.vec.plot_list.size(), 1u);
}

// The second plot has no title or date of its own and takes those of the first, as the expected
// headings show. In the values, the point number and the first variable share a line, and a
// further variable follows on a line that begins with a tab.
constexpr const char* kTwoPlots =
    "Title: two runs\n"
    "Date: Mon Jan  5 10:00:00  2026\n"
    "Plotname: Transient Analysis\n"
    "Flags: real\n"
    "No. Variables: 2\n"
    "No. Points: 2\n"
    "Variables:\n"
    "\t0\ttime\ttime\n"
    "\t1\tout\tvoltage\n"
    "Values:\n"
    "0\t0\n\t1\n"
    "1\t1e-3\n\t2\n"
    "Plotname: Transient Analysis\n"
    "Flags: real\n"
    "No. Variables: 1\n"
    "No. Points: 1\n"
    "Variables:\n"
    "\t0\ttime\ttime\n"
    "Values:\n"
    "0\t5\n";

TEST(DbLoadFile, RegistersInFileOrderAndMovesTheCounter) {
    TestSession t;
    Session& s = t.session;
    TempFile file(kTwoPlots);
    db_load_file(s, file.path());
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(t.sink.output(),
              "Title:  two runs\nName: Transient Analysis\nDate: Mon Jan  5 10:00:00  2026\n\n"
              "Title:  two runs\nName: Transient Analysis\nDate: Mon Jan  5 10:00:00  2026\n\n");
    Names order;
    for (const auto& p : s.vec.plot_list) order.push_back(p->short_name);
    EXPECT_EQ(order, (Names{"tran2", "tran1", "constants"}));
    EXPECT_EQ(s.vec.current_plot->short_name, "tran2");
    EXPECT_EQ(list_names(vec_lookup(s, "tran1.out")), Names{"tran1.out"});
    // out exists only in tran1, and a name without a selector is sought in the current plot and
    // the constants, not in older plots.
    EXPECT_EQ(list_names(vec_lookup(s, "out")), Names{});
    for (const auto& p : s.vec.plot_list) EXPECT_EQ(p->written, 1) << p->short_name;
    // Naming tran2 brought the counter to 2 and the end of the load adds one more, so the next
    // load starts at tran3.
    EXPECT_EQ(s.vec.plot_counter, 3);
    // A second load starts a new number.
    t.sink.clear();
    s.vec.reloading = true;
    db_load_file(s, file.path());
    EXPECT_EQ(t.sink.output(), "");
    EXPECT_EQ(s.vec.current_plot->short_name, "tran4");
    EXPECT_EQ(s.vec.plot_list[1]->short_name, "tran3");
}

TEST(DbLoadFile, NothingRead) {
    TestSession t;
    Session& s = t.session;
    TempFile file("");
    db_load_file(s, file.path());
    EXPECT_EQ(t.sink.output(), "no data read.\n");
    EXPECT_EQ(s.vec.plot_list.size(), 1u);
    EXPECT_EQ(s.vec.current_plot, s.vec.constants_plot);
    // The counter moves on even when a load yields no plot.
    EXPECT_EQ(s.vec.plot_counter, 2);
}

// A file of 80,000 one-point plots took 38 s: every new plot scanned all plots for a free
// short name and was inserted at the front of an array. Time limit of the suite: 15 s.
TEST(DbLoadFileTimed, ManyOnePointPlotsLoadInLinearTime) {
    constexpr int kPlots = 80000;
    std::string text;
    for (int i = 0; i < kPlots; ++i)
        text +=
            "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
            "Variables:\n\t0\ttime\ttime\nValues:\n0\t" +
            std::to_string(i) + "\n";
    TestSession t;
    Session& s = t.session;
    s.vec.reloading = true;
    TempFile file(text);
    db_load_file(s, file.path());
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(s.vec.plot_list.size(), static_cast<std::size_t>(kPlots) + 1);
    EXPECT_EQ(s.vec.current_plot->short_name, "tran80000");
    // The list is newest first: index i holds tran(80000 - i), so index 79,999 is tran1 and the
    // constants plot follows it.
    EXPECT_EQ(s.vec.plot_list[kPlots - 1]->short_name, "tran1");
    EXPECT_EQ(s.vec.plot_list[kPlots - 1]->vectors[0]->real_data, std::vector<double>{0});
    EXPECT_EQ(s.hist.keywords[kKeywordPlots].size(), static_cast<std::size_t>(kPlots) + 1);
    // Names stay unique after plots go and come.
    plot_destroy(s, s.vec.plot_list[10].get());
    Plot* fresh = plot_make_current(s, "new");
    ASSERT_NE(fresh, nullptr);
    // Removing tran79990 does not turn the counter back: it stands at 80001 after the load.
    EXPECT_EQ(fresh->short_name, "unknown80001");
    // A selector ending in a digit takes only that number, so tran50 and tran5000 stay out.
    EXPECT_EQ(list_names(vec_lookup(s, "tran5.time")), Names{"tran5.time"});
}

}  // namespace
