/*
 * Runs plot lines through the command interpreter and checks what they leave behind: messages in
 * the sink, the state of the current graph, the limits handed to the graph window and the
 * primitives recorded by the surface. The suite names are aliases of one fixture class, so they
 * group tests in the report while sharing the same helpers. Tests that plot first register their
 * data; the plot added last is current and supplies the vectors named without a prefix. Sink,
 * surface, options and plot settings outlive a line, so a table clears or resets them between rows
 * where a check could otherwise see a leftover.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "plot_fixture.h"
#include "session.h"
#include "support/watchdog.h"

namespace {

using PlotKeywords = PlotTest;
using PlotVs = PlotTest;
using PlotGrid = PlotTest;
using PlotLimits = PlotTest;
using PlotMessages = PlotTest;
using PlotGraphs = PlotTest;
using PlotMarks = PlotTest;

// Builds the list word by word, not by splitting a line, so a test can have an empty first word or
// a word with a blank in it, such as "My plot".
WordList words_of(std::initializer_list<const char*> texts) {
    WordList w;
    for (const char* t : texts) w.emplace_back(t);
    return w;
}

// The keyword helpers edit the word list in place: on success the keyword and its values are gone,
// on failure the list is left as it was. The first word is not taken as a value holder: with xl in
// front, the call reports a syntax error and removes nothing. The rows put an empty word there,
// which is why the joined rest starts with a blank.
TEST_F(PlotKeywords, TakeNumbersWordAndFlag) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> words;
        const char* keyword;
        int count;
        bool found;
        std::vector<double> values;
        const char* rest;
        const char* message;
    };
    // In the first row xl is followed by 1k and 10u, read with their scale suffixes as 1e3 and
    // 1e-5; the three words go and "v w" stays. An absent keyword is no error, so that row has no
    // value and no message, unlike a keyword with too few or unreadable numbers.
    const Case cases[] = {
        {"found", {"", "v", "xl", "1k", "10u", "w"}, "xl", 2, true, {1e3, 1e-5}, " v w", ""},
        {"absent", {"", "v"}, "xl", 2, false, {}, " v", ""},
        {"first word", {"xl", "1", "2"}, "xl", 2, false, {}, "xl 1 2", "Syntax error.\n"},
        {"too few", {"", "v", "xl", "1"}, "xl", 2, false, {}, " v xl 1", "Syntax error.\n"},
        {"not a number",
         {"", "xl", "a", "2"},
         "xl",
         2,
         false,
         {},
         " xl a 2",
         "Error: bad xl parameters.\n"},
        {"no numbers wanted", {"", "v", "samep"}, "samep", 0, true, {}, " v", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.sink.clear();
        WordList w = words_of(c.words);
        std::optional<std::vector<double>> r = take_numbers(s(), w, c.keyword, c.count);
        EXPECT_EQ(r.has_value(), c.found);
        if (r) {
            EXPECT_EQ(*r, c.values);
        }
        EXPECT_EQ(wlist_join(w), c.rest);
        EXPECT_EQ(t.sink.reports(), c.message);
    }

    // Both helpers work on one list: the title goes with its two-word caption as a single entry,
    // then the flag is found once. The second take_flag returns 0 because the first call removed
    // the word.
    WordList w = words_of({"", "v", "title", "My plot", "nointerp"});
    EXPECT_EQ(take_word(s(), w, "title"), std::optional<std::string>("My plot"));
    EXPECT_EQ(take_flag(w, "nointerp"), 1);
    EXPECT_EQ(take_flag(w, "nointerp"), 0);
    EXPECT_EQ(wlist_join(w), " v");
    t.sink.clear();
    // A keyword at the end of the list has no word to take, which is reported, not treated as an
    // absent keyword.
    WordList dangling = words_of({"", "v", "title"});
    EXPECT_EQ(take_word(s(), dangling, "title"), std::nullopt);
    EXPECT_EQ(t.sink.reports(), "Syntax error.\n");
}

TEST_F(PlotKeywords, CommandLineLosesItsLimitsWhereverTheyStand) {
    add_transient();
    // The limits are stripped from the stored line in both spellings, xl and xlimit, before or
    // after the vectors. Other keywords stay, as title T does in the second row.
    const std::pair<const char*, const char*> cases[] = {
        {"plot v(out) xl 0 1e-3 yl -1 1", "plot v(out)"},
        {"plot xlimit 0 1e-3 v(out) ylimit -1 1 title T", "plot v(out) title T"},
        {"plot xl 0 1m v(out)", "plot v(out)"},
    };
    for (const auto& [line, stored] : cases) {
        SCOPED_TRACE(line);
        t.run({line});
        EXPECT_EQ(t.sink.reports(), "");
        ASSERT_NE(s().gr.current_graph, nullptr);
        EXPECT_EQ(s().gr.current_graph->command_line, stored);
    }
    t.run({"plot v(out) xl 0 1e-3 yl -1 1"});
    // Each end is pulled in by a thousandth of the span: 0 to 1e-3 becomes 1e-6 to 0.000999, and
    // -1 to 1, with a span of 2, becomes -0.998 to 0.998. The other limit checks in these tests
    // rely on the same inset.
    expect_limits({0.000001, 0.000999, -0.998, 0.998});
}

// "plot v xlabel 'my x'" was stored as "plot v xlabel my x", which failed when the window ran
// it again; a double-quoted caption was drawn with its quotes.
TEST_F(PlotKeywords, StoredLineKeepsItsQuotingAndRunsAgain) {
    add_transient();
    // In the stored form, single quotes wrap any word here that needs protection, and double
    // quotes typed by the user are kept inside them. An apostrophe in the text ends the quoted
    // part, is written after the byte 0x16, and a new quoted part follows. A null ylabel means
    // that the graph must have no y label.
    struct Case {
        const char* line;
        const char* stored;
        const char* xlabel;
        const char* ylabel;
    };
    // clang-format off
    const Case cases[] = {
        {"plot v(out) xlabel 'my x'",  "plot v(out) xlabel 'my x'",      "my x",  nullptr},
        {"plot v(out) ylabel \"a b\"", "plot v(out) ylabel '\"a b\"'",  "time",  "a b"},
        {"plot v(out) xlabel \"it's\"", "plot v(out) xlabel '\"it'\x16''s\"'", "it's", nullptr},
        {"plot v(out)*2 title 'f*x $y' xl 0 1e-4",
         "plot 'v(out)*2' title 'f*x $y'", "time", nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        // Default settings for each row, so that a label found on the graph must come from the
        // row's own line.
        s().gr.plot_settings = PlotSettings();
        t.run({c.line});
        ASSERT_EQ(t.sink.reports(), "");
        ASSERT_EQ(graph().command_line, c.stored);
        // The first pass checks the labels drawn by the original line, the second those drawn by
        // the stored line. Each pass then runs the stored line again, so a quoting that grows or
        // loses a layer on each round would show up as a changed command_line.
        for (int run = 0; run < 2; run++) {
            EXPECT_EQ(graph().x_label.value_or(""), c.xlabel);
            EXPECT_EQ(graph().y_label.value_or("(none)"), c.ylabel ? c.ylabel : "(none)");
            // The stored line, run as a repaint runs it, draws the same and stores itself.
            std::string again = graph().command_line;
            s().gr.plot_settings = PlotSettings();
            t.run({again.c_str()});
            EXPECT_EQ(t.sink.reports(), "");
            EXPECT_EQ(graph().command_line, again);
        }
    }
    // The graph is still that of the last row. Its caption has lost the quotes, while the star and
    // the dollar sign came through two more runs without being expanded.
    EXPECT_EQ(graph().plot_name, "tran1: f*x $y");
}

TEST_F(PlotGraphs, TitleIsThatOfThePlotTheDataComeFrom) {
    // A transient plotted while an AC plot was current was captioned with the AC plot.
    Plot* tran = add_transient();
    tran->title = "pulse response";
    Plot* ac = add_ac();
    ac->title = "filter sweep";
    struct Case {
        const char* line;
        const char* plot_name;
    };
    // With vectors from two plots on one line, the first decides: tran1.v(in) followed by the
    // current plot's v(out) is captioned for tran1. A title keyword replaces the text after the
    // colon but not the plot's own name in front of it.
    const Case cases[] = {
        {"plot tran1.v(out)", "tran1: pulse response"},
        {"plot tran1.v(out) * 2 - tran1.v(in)", "tran1: pulse response"},
        {"plot tran1.v(in) v(out)", "tran1: pulse response"},
        {"plot mag(v(out))", "ac1: filter sweep"},
        {"plot tran1.v(in) title mine", "tran1: mine"},
    };
    for (const char* style : {"unset graphstyle", "set graphstyle = modern"}) {
        t.run({style});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(style) + ": " + c.line);
            t.sink.clear();
            t.run({c.line});
            EXPECT_EQ(t.sink.reports(), "");
            ASSERT_NE(s().gr.current_graph, nullptr);
            // Reading vectors of another plot must not make that plot current, or the rows without
            // a prefix would find their v(out) in the wrong place.
            EXPECT_EQ(s().vec.current_plot, ac);
            EXPECT_EQ(graph().plot_name, c.plot_name);
            const bool modern = std::string(style) != "unset graphstyle";
            const std::string name = c.plot_name;
            // Cuts off the plot's name: "tran1: pulse response" gives "pulse response". The modern
            // style keeps this text in a field of its own, which stays empty in the other style.
            const std::string title = name.substr(name.find(": ") + 2);
            EXPECT_EQ(graph().modern.title, modern ? title : "");
        }
    }
}

// The first line fills the saved settings; samep on the second makes its own limits, title and
// xdelta count for nothing. The spacing therefore stays at 0.25e-3 and not 1e-3, and the left
// limit is 1e-6, from the saved range 0 to 1m, and not near 2e-3.
TEST_F(PlotKeywords, SamepKeepsTheSavedSettings) {
    add_transient();
    t.run({"plot v(out) xl 0 1m title First xlabel seconds xdel 0.25m nointerp"});
    t.run({"plot v(in) samep xl 2m 3m title Second xdelta 1m"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_DOUBLE_EQ(graph().x_delta, 0.25e-3);
    EXPECT_EQ(s().gr.plot_settings.nointerp, 1);
    EXPECT_NEAR(handed_limits()[0], 0.000001, 1e-12);
    EXPECT_EQ(s().gr.current_graph->plot_name, "tran1: First");
    EXPECT_EQ(s().gr.current_graph->x_label, std::optional<std::string>("seconds"));
    // Without samep every setting is taken afresh.
    t.run({"plot v(in)"});
    EXPECT_EQ(s().gr.current_graph->plot_name, "tran1: test circuit");
    EXPECT_EQ(s().gr.current_graph->x_label, std::optional<std::string>("time"));
    // The saved settings themselves must be emptied too, otherwise a later samep would bring back
    // the limits of the first plot.
    EXPECT_FALSE(s().gr.plot_settings.xlim.has_value());
    EXPECT_EQ(graph().x_delta, 0.0);
    EXPECT_EQ(s().gr.plot_settings.nointerp, 0);
}

TEST_F(PlotVs, ScalesAndMisplacedVs) {
    add_transient();
    // The vs applies to the vectors before it: v(in) and v(out) are drawn against v(in), while
    // time, which comes after, keeps its own scale. That makes three curves with two different
    // scales.
    t.run({"plot v(in) v(out) vs v(in) time"});
    EXPECT_EQ(t.sink.reports(), "");
    Graph& g = graph();
    ASSERT_EQ(g.curves.size(), 3u);
    // The x limits span both scales: v(in) from -1 to 1 and the time.
    EXPECT_NEAR(handed_limits()[0], -0.998, 1e-6);
    EXPECT_NEAR(handed_limits()[1], 0.998, 1e-6);

    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"plot vs v(in)", "Error: misplaced vs arg\n"},
        {"plot v(in) vs", "Error: missing vs arg\n"},
        {"plot v(in) vs time vs v(out)", "Error: misplaced vs arg\n"},
        {"plot xl 0 1", "Error: no vectors given\n"},
        {"plot nothing", "Error: no such vector nothing\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        // The id counter is read before the line runs, to show that a refused line gives up before
        // a graph is numbered.
        int graphs = s().gr.next_graph_id;
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), c.message);
        EXPECT_EQ(s().gr.next_graph_id, graphs);
    }
}

TEST_F(PlotVs, RepaintsLeaveNoJunk) {
    Plot* p = add_transient();
    std::size_t vectors = p->vectors.size();
    // The sum v(in)+2 needs a temporary vector on each run. Five runs would leave several behind
    // if they stayed in the plot, and five graphs if a new one did not take the place of the old.
    for (int i = 0; i < 5; i++) t.run({"plot v(out) vs v(in)+2 xind 0 50"});
    t.run({"set done"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(p->vectors.size(), vectors);
    for (const auto& v : p->vectors) EXPECT_NE(v->flags & FLAG_PERMANENT, 0) << v->name;
    // Each entry of the table is the head of a chain linked through hash_next, so counting the
    // heads alone would miss graphs that share an entry.
    int graphs = 0;
    for (const auto& head : s().gr.graph_table)
        for (const Graph* g = head.get(); g; g = g->hash_next.get()) graphs++;
    EXPECT_EQ(graphs, 1);
}

// An AC plot's frequency scale prefers a log x axis, and this is used when neither the line nor
// the option says otherwise. A keyword replaces the preference outright: ylog gives YLog, not
// LogLog. The gridstyle option replaces it too, and an unknown option value leads to a linear
// grid, not back to the preference.
TEST_F(PlotGrid, KeywordsOptionsAndTheVectorsPreference) {
    add_transient();
    add_ac();
    struct Case {
        const char* gridstyle;  // null: unset
        const char* line;
        GridType grid;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "plot v(out)", GridType::XLog, ""},
        {nullptr, "plot mag(v(out)) ylog", GridType::YLog, ""},
        {nullptr, "plot mag(v(out)) loglog xlog", GridType::LogLog,
         "Warning: too many grid types given\n"},
        {"lingrid", "plot v(out)", GridType::Linear, ""},
        {"bogus", "plot v(out)", GridType::Linear, "Warning: strange grid type bogus\n"},
        {nullptr, "plot tran1.v(out)", GridType::Linear, ""},
        {nullptr, "plot tran1.v(out) nogrid", GridType::None, ""},
        {nullptr, "plot v(out) polar", GridType::Polar, ""},
        {nullptr, "plot v(out) smith", GridType::Smith, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        // The option persists between rows, so a row with null has to remove it; without this the
        // rows after "bogus" would still be warned about that value.
        if (c.gridstyle)
            set_option("gridstyle", VAR_STRING, 0, c.gridstyle);
        else
            cp_remvar(s(), "gridstyle");
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), c.message);
        ASSERT_NE(s().gr.current_graph, nullptr);
        EXPECT_EQ(graph().grid.grid_type, c.grid);
    }
}

TEST_F(PlotGrid, PlotTypes) {
    add_transient();
    struct Case {
        const char* plotstyle;
        const char* line;
        PlotType type;
        const char* message;
    };
    // Two plot types on one line give a warning, and the position on the line does not settle
    // which one is used: pointplot stands first, yet lines are drawn. An unknown plotstyle falls
    // back to lines.
    const Case cases[] = {
        {nullptr, "plot v(out)", PlotType::Lines, ""},
        {nullptr, "plot v(out) combplot", PlotType::Comb, ""},
        {nullptr, "plot v(out) pointplot linplot", PlotType::Lines,
         "Warning: too many plot types given\n"},
        {"combplot", "plot v(out)", PlotType::Comb, ""},
        {"zigzag", "plot v(out)", PlotType::Lines, "Warning: strange plot type zigzag\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        if (c.plotstyle)
            set_option("plotstyle", VAR_STRING, 0, c.plotstyle);
        else
            cp_remvar(s(), "plotstyle");
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), c.message);
        EXPECT_EQ(graph().plot_type, c.type);
    }
}

TEST_F(PlotLimits, Tidying) {
    // Five equal values by default, to match the length of the ramp that serves as their scale.
    auto flat = [](double v, int n = 5) { return std::vector<double>(n, v); };
    std::vector<double> ramp{0, 1, 2, 3, 4};
    add_plot("Transient Analysis",
             {{"time", "time", ramp, {}},
              {"five", "voltage", flat(5), {}},
              {"zeros", "voltage", flat(0), {}},
              {"huge", "voltage", {1e10, 1e10 + 1, 1e10, 1e10 + 1, 1e10}, {}},
              {"million", "voltage", {1e6 + 1, 1e6 + 2, 1e6 + 1, 1e6 + 2, 1e6 + 1}, {}},
              {"spiky", "voltage", {0, 1, -INFINITY, NAN, 2}, {}}});
    struct Case {
        const char* line;
        double xlow, xhigh, ylow, yhigh;
    };
    // The time runs from 0 to 4, so the inset is 0.004. Flat data are widened by a tenth: 5
    // becomes 4.5 to 5.5, then 4.501 to 5.499; zero has no tenth and becomes -1 to 1. A span of 1
    // at 1e10 is too small and is widened to 9e9 to 1.1e10, while the same span at 1e6 is kept.
    // Limits typed in reverse, such as xl 3 1, are swapped before the inset.
    const Case cases[] = {
        {"plot five", 0.004, 3.996, 4.501, 5.499},
        {"plot zeros", 0.004, 3.996, -0.998, 0.998},
        {"plot huge", 0.004, 3.996, 9e9 + 2e6, 1.1e10 - 2e6},
        {"plot million", 0.004, 3.996, 1e6 + 1.001, 1e6 + 1.999},
        // Values that are not finite are left out.
        {"plot spiky", 0.004, 3.996, 0.002, 1.998},
        {"plot five xl 2 2", 1.8004, 2.1996, 4.501, 5.499},
        {"plot five xl 3 1 yl 7 6", 1.002, 2.998, 6.001, 6.999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), "");
        expect_limits({c.xlow, c.xhigh, c.ylow, c.yhigh});
    }
}

TEST_F(PlotLimits, MaximumValueOfAVectorCapsTheAxis) {
    Plot* p = add_transient();
    Vector* out = vec_find_in_plot(s(), "v(out)", p);
    ASSERT_NE(out, nullptr);
    out->flags |= FLAG_MAX_SET;
    out->max_value = 0.5;
    t.run({"plot v(out)"});
    // The lower end stays near -0.8, so the span is 1.3 and the inset 0.0013, which gives 0.4987.
    // The samples miss the trough by less than 0.0004, which moves the inset by less than the
    // tolerance.
    EXPECT_NEAR(handed_limits()[3], 0.5 - 0.001 * (0.5 + 0.8), 1e-6);
}

TEST_F(PlotLimits, LogAxesAndCircularCharts) {
    add_transient();
    // A transient starts at time 0: the log axis starts at its first positive time.
    t.run({"plot tran1.v(out) xlog"});
    EXPECT_EQ(t.sink.reports(), "");
    // With 201 points over 1 ms the second sample is at 5e-6, and that is the limit as it stands:
    // the inset of the linear axes is not applied here, as the tight tolerance shows.
    EXPECT_NEAR(handed_limits()[0], 1e-3 / 200, 1e-15);
    EXPECT_EQ(graph().grid.grid_type, GridType::XLog);

    struct Case {
        const char* line;
        const char* message;
    };
    // Data and typed limits are judged differently. Shifting the sine by -2 puts it between -2.8
    // and -1.2, with nothing left to draw on a log axis; a typed limit is refused for being
    // negative even though part of the range is positive.
    const Case errors[] = {
        {"plot tran1.v(out) ylog", ""},  // the negative half of the sine is left out
        {"plot tran1.v(out)-2 ylog", "Error: Y values must be > 0 for log scale\n"},
        {"plot tran1.v(out) xlog xl -1 1", "Error: X values must be >= 0 for log scale\n"},
        {"plot tran1.v(out) ylog yl -1 1", "Error: Y values must be >= 0 for log scale\n"},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), c.message);
    }

    // Polar without limits: the largest reach on either axis, on both.
    add_plot("AC Analysis", {{"frequency", "frequency", {1, 2, 3}, {0, 0, 0}},
                             {"z", "voltage", {-3, 2, 0}, {-1, 4, 0}}});
    // The inset comes before the axes are made equal. The real parts run from -3 to 2 and the
    // imaginary parts from -1 to 4, each a span of 5 with an inset of 0.005, so the largest reach
    // is 3.995. Taking 4 first would give a span of 8 and a limit of 3.992.
    t.run({"plot z polar"});
    expect_limits({-3.995, 3.995, -3.995, 3.995});
    // A Smith chart has the fixed square from -1 to 1, whatever the data, and gets no inset.
    t.run({"plot z smith"});
    expect_limits({-1, 1, -1, 1});
    EXPECT_EQ(graph().one_value, 1);
}

// Subnormal data or limits hung the plot (an integer conversion of an out-of-range quotient
// made the label count negative); overflowing limits reached "gr_fixgrid: Internal Error";
// tiny and huge values made the grid code convert NaN and infinities to integers.
TEST_F(PlotLimits, UndrawableRangesAreWidenedOrRefused) {
    add_transient();
    // The values are subnormal, and 1e-323 is just two steps of the smallest double, so dividing
    // such a span into intervals leaves almost no precision.
    t.run({"let b = 6e-323 + vector(2)*1e-323"});
    // The last field is the value plot_command returns. Scaled data are drawn up to a peak of
    // about 8e306, whereas a typed limit of 1e301 is refused. Equal typed limits, which a linear
    // axis widens, are refused on a Smith chart.
    struct Case {
        const char* line;
        const char* reports;
        int drawn;
    };
    // clang-format off
    const Case cases[] = {
        {"plot b",                              "", 1},
        {"plot v(out) yl 5e-324 1e-323",        "", 1},
        {"plot v(out) xl 0 4.9e-324",           "", 1},
        {"plot v(out)*1e-310",                  "", 1},
        {"plot v(out)*1e-310 polar",            "", 1},
        {"plot v(out)*1e307 smith",             "", 1},
        {"plot v(out)*1e307 polar",             "", 1},
        {"plot v(out)*1e307",                   "", 1},
        {"plot v(out) ydelta 1e300",            "Warning: ydelta is too large -- ignored\n", 1},
        {"plot v(out) yl -1e308 1e308",
         "Error: Y limits out of range: -1e+308, 1e+308\n", 0},
        {"plot v(out) xl -1e308 1e308 yl 0 1",
         "Error: X limits out of range: -1e+308, 1e+308\n", 0},
        {"plot v(out) yl 0 1e301",             "Error: Y limits out of range: 0, 1e+301\n", 0},
        {"plot v(out) yl 1.7e308 1.7e308",
         "Error: Y limits out of range: 1.7e+308, 1.7e+308\n", 0},
        {"plot v(out) smith xl -1 -1",
         "Error: X limits out of range: -1, -1\n", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Scoped to one row, so each line has its own twenty seconds. A plot that loops without
        // end would not reach any of the expectations below.
        Watchdog watchdog(c.line, std::chrono::seconds(20));
        s().gr.plot_settings = PlotSettings();
        t.sink.clear();
        surface.clear();
        // Calls the command directly, without its own name in the list, because the returned value
        // is part of the check.
        WordList args = split_words(c.line);
        args.erase(args.begin());
        EXPECT_EQ(plot_command(s(), args), c.drawn);
        EXPECT_EQ(t.sink.reports(), c.reports);
        // A refusal has to come before the first primitive, so that no half-drawn graph is left on
        // the surface.
        if (!c.drawn) {
            EXPECT_TRUE(surface.primitives.empty());
        } else {
            const DataWindow& dw = graph().data_window;
            EXPECT_TRUE(std::isfinite(dw.width) && dw.width > 0);
            EXPECT_TRUE(std::isfinite(dw.height) && dw.height > 0);
        }
    }
}

// A frequency scale that ends a rounding error past a decade keeps its last decade.
TEST_F(PlotLimits, LogAxisEndsAtTheDecadeTheDataReach) {
    add_plot("AC Analysis", {{"frequency",
                              "frequency",
                              {10, 100, 1000, 1e4, 1.000000000000003e5},
                              {0, 0, 0, 0, 0},
                              GridType::XLog},
                             {"v(out)", "voltage", {1, 1, 0.9, 0.5, 0.1}, {0, 0, 0, 0, 0}}});
    t.run({"plot mag(v(out))"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(graph().grid.grid_type, GridType::XLog);
    EXPECT_DOUBLE_EQ(gr_window(s()).xmin, 10);
    // The last frequency exceeds 1e5 by about 3e-10. Taking the next decade above it without any
    // tolerance would give 1e6 and leave a fifth of the axis empty.
    EXPECT_DOUBLE_EQ(gr_window(s()).xmax, 1e5);
}

// The korva AC file whose frequency scale ends at 1.000000000000003e+05 had its log axis run
// to 1e6.
TEST_F(PlotLimits, RealAcFileKeepsItsLastDecade) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    ASSERT_FALSE(testdata_dir().empty());
    s().vec.reloading = true;
    db_load_file(s(), testdata_dir() + "/k44-ac.ascii.raw");
    // Drops what the loading reported, so that the next check is about the plot alone.
    t.sink.clear();
    t.run({"plot db(v(out))"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(graph().grid.grid_type, GridType::XLog);
    EXPECT_DOUBLE_EQ(gr_window(s()).xmin, 1);
    EXPECT_DOUBLE_EQ(gr_window(s()).xmax, 1e5);
}

TEST_F(PlotLimits, SmithPoints) {
    double u, w;
    smith_point(1, 0, &u, &w);  // the matched load sits in the centre
    EXPECT_DOUBLE_EQ(u, 0);
    EXPECT_DOUBLE_EQ(w, 0);
    smith_point(0, 1, &u, &w);  // a pure reactance lies on the rim
    EXPECT_DOUBLE_EQ(u, 0);
    EXPECT_DOUBLE_EQ(w, 1);
    // With the mapping (z - 1) / (z + 1), the real values 0, 1 and 3 go to -1, 0 and 0.5; the
    // range is therefore not that of the raw data.
    MinMax sm = smith_minmax(*db_real({0, 1, 3}), false);
    EXPECT_DOUBLE_EQ(sm.low, -1);
    EXPECT_DOUBLE_EQ(sm.high, 0.5);
}

TEST_F(PlotMessages, PoleZeroMixAndCurveErrors) {
    add_plot("Pole-Zero Analysis", {{"p", "pole", {-1, -2}, {1, -1}},
                                    {"z", "zero", {-3, -3}, {0, 0}},
                                    {"v", "voltage", {1, 2}, {0, 0}}});
    // Poles and zeros may share a plot, since both are drawn in the complex plane with each value
    // giving both coordinates. A voltage beside a pole is refused, even from the same analysis.
    t.run({"plot p z"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(graph().one_value, 1);
    t.sink.clear();
    t.run({"plot p v"});
    EXPECT_EQ(t.sink.reports(),
              "Error: plot must be either all pole-zero or contain no poles or zeros\n");

    add_transient();
    struct Case {
        const char* option;
        int value;
        const char* message;
    };
    // The value in the message can differ from the one set: 1000 is reported as 201, so it has
    // been cut down before the check refuses it.
    const Case cases[] = {
        {"polydegree", 0, "Error: polydegree is 0, can't plot...\n"},
        {"gridsize", -1, "Error: bad grid size -1\n"},
        {"gridsize", 10001, "Error: bad grid size 10001\n"},
        // "polydegree 1000" took a minute per curve: impractical degrees are refused.
        {"polydegree", 21, "Error: polydegree is 21, can't plot...\n"},
        {"polydegree", 1000, "Error: polydegree is 201, can't plot...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        set_option(c.option, VAR_NUM, c.value);
        t.sink.clear();
        t.run({"plot v(out)"});
        EXPECT_EQ(t.sink.reports(), c.message);
        // These options are rejected after the graph exists, so it is there to be inspected but
        // holds no curves.
        EXPECT_TRUE(graph().curves.empty());
        // Without this, the zero polydegree would still be set when the gridsize rows run and
        // could be reported in their place.
        cp_remvar(s(), c.option);
    }
}

// Marks drawn: texts made of the one character, with their colour slots.
std::vector<int> mark_slots(const std::vector<std::string>& primitives, char mark) {
    std::vector<int> slots;
    // The blank and both quotes are part of the tail, so the text has to be the single character.
    // A legend entry such as "o : " ends differently and is not counted.
    std::string tail = std::string(" \"") + mark + "\"";
    for (const std::string& p : primitives) {
        // The length is tested first because the sizes are unsigned: for a shorter string the
        // subtraction would wrap round to a huge start position.
        if (p.size() < tail.size() || p.compare(p.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        int x, y, slot;
        std::sscanf(p.c_str(), "text %d %d %d", &x, &y, &slot);
        slots.push_back(slot);
    }
    return slots;
}

// Point and comb plots shaped a glyph (or drew a tooth) for every point, 8.8 s for 3,000,000
// points: a mark is drawn once per pixel, whatever number of points lands there, and every
// curve has its own pixels (the second curve's marks on the first's are drawn).
TEST_F(PlotMarks, OneMarkPerPixelAndCurve) {
    // 1000 points on each of two pixels, and the same picture from just those two points.
    std::vector<double> time, values;
    for (int i = 0; i < 2000; i++) {
        // Steps of 1e-9 spread each group over less than 1e-6 of an axis about 1 long, far less
        // than a pixel.
        time.push_back(i < 1000 ? 1.0 + i * 1e-9 : 2.0 + (i - 1000) * 1e-9);
        values.push_back(i < 1000 ? 0.5 : -0.5);
    }
    struct Drawn {
        std::size_t o, x, lines;
    };
    auto draw = [this](const char* line) {
        surface.clear();
        t.run({line});
        EXPECT_EQ(t.sink.reports(), "");
        return Drawn{mark_slots(primitives("text"), 'o').size(),
                     mark_slots(primitives("text"), 'x').size(), primitives("line").size()};
    };
    add_plot("Transient Analysis", {{"time", "time", {1.0, 2.0}, {}},
                                    {"a", "voltage", {0.5, -0.5}, {}},
                                    {"b", "voltage", {0.5, -0.5}, {}}});
    // The reference pictures are taken before the long vectors are added, because the new plot has
    // the same vector names and becomes current.
    const Drawn two_points = draw("plot a b pointplot");
    const Drawn two_teeth = draw("plot a combplot");
    add_plot(
        "Transient Analysis",
        {{"time", "time", time, {}}, {"a", "voltage", values, {}}, {"b", "voltage", values, {}}});
    const Drawn points = draw("plot a b pointplot");
    EXPECT_EQ(points.o, 2u);
    EXPECT_EQ(points.x, 2u);
    EXPECT_EQ(points.o, two_points.o);
    // The count includes the grid lines. Both plots cover practically the same ranges and so get
    // the same grid, which leaves the teeth as the part that could differ.
    EXPECT_EQ(draw("plot a combplot").lines, two_teeth.lines);
}

// One-value point plots started at their second point; poles and zeros were joined by lines
// in a line plot and drawn in colour 0.
TEST_F(PlotMarks, OneValuePlotsDrawTheirFirstPointAndPolesAreMarks) {
    add_plot("AC Analysis", {{"frequency", "frequency", {1, 2, 3}, {0, 0, 0}},
                             {"z", "voltage", {0.5, 0.0, -0.5}, {0.2, 0.5, 0.2}}});
    t.run({"plot z smith pointplot"});
    EXPECT_EQ(t.sink.reports(), "");
    // Three points plus the legend's "o : ".
    EXPECT_EQ(mark_slots(primitives("text"), 'o').size(), 3u);

    add_plot("Pole-Zero Analysis",
             {{"p", "pole", {-1, -2, -3}, {1, -1, 0}}, {"z", "zero", {-0.5, -4, -5}, {0, 0, 0}}});
    const int grid_slot = 14;  // colour 1 on the display
    // The Smith chart before this drew marks with the letter o as well, which would be counted as
    // zeros.
    surface.clear();
    t.run({"plot p z"});
    EXPECT_EQ(t.sink.reports(), "");
    std::vector<int> poles = mark_slots(primitives("text"), 'x');
    std::vector<int> zeros = mark_slots(primitives("text"), 'o');
    // The values are well apart, so each has a pixel of its own and the rule of one mark per pixel
    // hides none of them.
    ASSERT_EQ(poles.size(), 3u);
    ASSERT_EQ(zeros.size(), 3u);
    for (int slot : poles) EXPECT_TRUE(slot != grid_slot && slot != 0) << slot;
    for (int slot : zeros) EXPECT_TRUE(slot != grid_slot && slot != 0) << slot;
    EXPECT_NE(poles[0], zeros[0]);
    // Every line is the grid's: poles and zeros are not joined.
    for (const std::string& line : primitives("line")) {
        int x1, y1, x2, y2, slot;
        std::sscanf(line.c_str(), "line %d %d %d %d %d", &x1, &y1, &x2, &y2, &slot);
        EXPECT_EQ(slot, grid_slot) << line;
    }
    // Poles and zeros are put on the surface as marks and are not kept among the graph's curves.
    EXPECT_TRUE(graph().curves.empty());
}

// The members of a 2 x 3 sweep were drawn against the first three scale values and stretched
// to six points with a flat tail.
TEST_F(PlotMarks, MembersOfAMultiDimensionalVectorRunAlongTheirScale) {
    Plot* p =
        add_plot("DC transfer characteristic", {{"v-sweep", "voltage", {0, 1, 2, 3, 4, 5}, {}},
                                                {"v(o)", "voltage", {0, 1, 2, 10, 11, 12}, {}}});
    Vector* v = vec_find_in_plot(s(), "v(o)", p);
    ASSERT_NE(v, nullptr);
    // The builder makes one-dimensional vectors, so the shape is set afterwards; 2 times 3 must
    // match the six values. The members are then the values 0 to 2 and 3 to 5, the second with 3,
    // 4, 5 as its scale.
    v->num_dims = 2;
    v->dims[0] = 2;
    v->dims[1] = 3;
    t.run({"plot v(o)"});
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(graph().curves.size(), 2u);
    for (const CurveNode& c : graph().curves) EXPECT_EQ(c.vector->length(), 3) << c.vector->name;
    // The second member starts at (3, 10): its first segment leaves that point (point 0 of a
    // line has no segment of its own). Against the scale's first run it started at (0, 10).
    double x, y;
    // Asked after the plot has run, since the conversion uses the window of the graph just drawn.
    // The result is a pair of doubles, cut to whole pixels below to compare with the recorded
    // integers.
    data_to_device(graph(), 3, 10, &x, &y);
    bool found = false;
    for (const std::string& line : primitives("line")) {
        int a, b, c, d, slot;
        std::sscanf(line.c_str(), "line %d %d %d %d %d", &a, &b, &c, &d, &slot);
        if (a == static_cast<int>(x) && b == static_cast<int>(y)) found = true;
    }
    EXPECT_TRUE(found);
}

// Whole graphs as drawn on the recording surface.
TEST_F(PlotGraphs, GoldenTraces) {
    add_transient();
    add_ac();
    add_plot(
        "AC Analysis",
        {{"frequency", "frequency", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}},
         {"s11", "voltage", {0.6, 0.3, 0.0, -0.2, 0.0, 0.4}, {-0.5, -0.6, -0.5, 0.0, 0.5, 0.6}}});
    struct Case {
        const char* name;
        const char* line;
    };
    // The vector s11 needs no prefix because its plot was added last and is current; the other
    // rows name theirs, as v(out) exists in more than one plot.
    const Case cases[] = {
        {"graphs/linear_transient.trace", "plot tran1.v(in) tran1.v(out)"},
        {"graphs/xlog_db_ac.trace", "plot db(ac1.v(out)) xlog"},
        {"graphs/polar.trace", "plot ac1.v(out) polar"},
        {"graphs/smith.trace", "plot s11 smith"},
        {"graphs/comb.trace", "plot tran1.v(out) xind 0 40 combplot"},
        {"graphs/points.trace", "plot tran1.v(in) tran1.v(out) xcomp 8 pointplot"},
    };
    for (const Case& c : cases) expect_golden(c.name, c.line);
}

}  // namespace
