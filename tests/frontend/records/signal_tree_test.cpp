/*
 * Checks how the plots of a session become a tree of files, plots and vectors, and what is then
 * done with that tree. The fixture registers three plots and builds one tree, which its tests
 * list, filter and turn into expressions such as tran1.v(out). The SignalLine test works on plain
 * command text, adding an expression to a line and taking it out again. The last test builds a
 * tree over values not yet made and counts how often they are.
 */
#include "frontend/records/signal_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "vectors/vectors.h"

namespace {

// A plot as a load of file would register it; real columns unless complex.
Plot* add_plot(Session& s, const std::string& analysis, const std::string& file,
               const std::vector<std::pair<std::string, int>>& columns, bool complex = false,
               int points = 3) {
    auto p = std::make_unique<Plot>();
    p->title = "circuit";
    p->analysis_name = analysis;
    p->source_file = file;
    for (const auto& [name, type] : columns) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->type = type;
        v->flags = complex ? FLAG_COMPLEX | FLAG_PERMANENT : FLAG_REAL | FLAG_PERMANENT;
        if (complex)
            v->complex_data.assign(points, Complex{1, 0});
        else
            v->real_data.assign(points, 1.0);
        v->plot = p.get();
        // The first column becomes the scale. The raw pointer is taken before v is moved into the
        // list, and stays valid since the vector itself does not move.
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    return plot_register(s, std::move(p));
}

class SignalTreeTest : public ::testing::Test {
  protected:
    SignalTreeTest() {
        // Types: 1 time, 2 frequency, 3 voltage, 4 current.
        add_plot(s_, "Transient Analysis", "/data/rc.raw",
                 {{"time", 1}, {"v(out)", 3}, {"i(v1)", 4}});
        add_plot(s_, "Transient Analysis", "", {{"time", 1}, {"x", 0}}, false, 2);
        // Registered last, yet it shares a file with the first plot, so it has to join that file's
        // entry rather than start a third.
        add_plot(s_, "AC Analysis", "/data/rc.raw", {{"frequency", 2}, {"V(OUT)", 3}}, true, 5);
        tree_ = signal_tree_build(s_);
    }
    TestSession t_;
    // Members are initialised in the order declared, so t_ has to stand before this reference into
    // it.
    Session& s_ = t_.session;
    SignalTree tree_;
};

TEST_F(SignalTreeTest, FilesPlotsAndVectorsInLoadOrder) {
    ASSERT_EQ(tree_.files.size(), 2u);  // the constants plot is left out
    EXPECT_EQ(tree_.files[0].path, "/data/rc.raw");
    EXPECT_EQ(tree_.files[1].path, "");
    ASSERT_EQ(tree_.files[0].plots.size(), 2u);
    const SignalPlot& tran = tree_.files[0].plots[0];
    const SignalPlot& ac = tree_.files[0].plots[1];
    EXPECT_EQ(tran.short_name, "tran1");
    EXPECT_EQ(tran.name, "Transient Analysis");
    EXPECT_EQ(tran.points, 3);
    EXPECT_FALSE(tran.complex_scale);
    ASSERT_EQ(tran.vectors.size(), 3u);
    EXPECT_EQ(tran.vectors[0].name, "time");
    EXPECT_EQ(tran.vectors[0].unit, "s");
    EXPECT_EQ(tran.vectors[2].type, "current");
    EXPECT_EQ(tran.vectors[2].unit, "A");
    // The number is no count of AC plots: the only one here is ac2.
    EXPECT_EQ(ac.short_name, "ac2");
    EXPECT_EQ(ac.points, 5);
    EXPECT_TRUE(ac.complex_scale);
    EXPECT_TRUE(ac.vectors[1].complex);
    EXPECT_EQ(tree_.files[1].plots[0].vectors[1].type, "");  // notype
}

TEST_F(SignalTreeTest, FilterBySubstringOrPattern) {
    struct Case {
        const char* text;
        int vectors;
        std::vector<std::string> plots;  // short names of the plots left
    };
    // The tree holds 3 + 2 + 2 = 7 vectors. Plain text matches anywhere in a name, as "out" does
    // in v(out) and V(OUT). A pattern has to fit all of it, so "t*" finds the two time vectors and
    // not v(out). Plots without a match are left out.
    const Case cases[] = {
        {"", 7, {"tran1", "ac2", "tran2"}},
        {"out", 2, {"tran1", "ac2"}},   // any case
        {"v(*)", 2, {"tran1", "ac2"}},  // a pattern over the whole name
        {"?(*", 3, {"tran1", "ac2"}},
        {"t*", 2, {"tran1", "tran2"}},
        {"nothing", 0, {}},
        {"[", 0, {}},  // a class without its end matches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SignalSelection sel = signal_tree_filter(tree_, c.text);
        EXPECT_EQ(sel.vectors, c.vectors);
        std::vector<std::string> plots;
        // The selection carries indexes into the tree it was filtered from, so names are looked up
        // in tree_.
        for (const auto& f : sel.files)
            for (const auto& p : f.plots)
                plots.push_back(tree_.files[f.file].plots[p.plot].short_name);
        EXPECT_EQ(plots, c.plots);
    }
}

TEST_F(SignalTreeTest, ExpressionsForTheMenu) {
    const SignalPlot& tran = tree_.files[0].plots[0];
    const SignalPlot& ac = tree_.files[0].plots[1];
    EXPECT_EQ(signal_expression(tran, tran.vectors[1], SignalView::AsIs), "tran1.v(out)");
    EXPECT_EQ(signal_expression(ac, ac.vectors[1], SignalView::AsIs), "ac2.V(OUT)");
    EXPECT_EQ(signal_expression(ac, ac.vectors[1], SignalView::Db), "db(ac2.V(OUT))");
    EXPECT_EQ(signal_expression(ac, ac.vectors[1], SignalView::Phase), "ph(ac2.V(OUT))");
    // A complex vector against a real scale could not be drawn as it is.
    SignalPlot odd = tran;
    // odd is a copy, so the fixture's tree stays as built; its scale is still real, which is what
    // calls for mag().
    odd.vectors[1].complex = true;
    EXPECT_EQ(signal_expression(odd, odd.vectors[1], SignalView::AsIs), "mag(tran1.v(out))");
}

TEST(SignalLine, AddAndRemoveExpressions) {
    struct Case {
        const char* line;
        const char* add;
        const char* added;
        const char* removed;  // the line after taking add out again
    };
    // Whole expressions are compared: taking out x leaves xl alone. With several commands the
    // first plot takes the new expression; with none a plot command is appended. In the last row y
    // goes in both places, so removal does not restore the starting line.
    const Case cases[] = {
        {"", "tran1.v(out)", "plot tran1.v(out)", ""},
        {"plot v(in)", "tran1.v(out)", "plot v(in) tran1.v(out)", "plot v(in)"},
        {"plot v(in) xl 0 1m title \"A b\"", "x", "plot v(in) xl 0 1m title \"A b\" x",
         "plot v(in) xl 0 1m title \"A b\""},
        {"set x = 1 ; plot v(in) ; plot v(2)", "x2", "set x = 1 ; plot v(in) x2 ; plot v(2)",
         "set x = 1 ; plot v(in) ; plot v(2)"},
        {"print v(1)", "y", "print v(1) ; plot y", "print v(1)"},
        // The label goes with its expression.
        {"plot y as \"Out put\" v(in)", "y", "plot y as \"Out put\" v(in) y", "plot v(in)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string added = signal_add_to_line(c.line, c.add);
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(signal_remove_from_line(added, c.add), c.removed);
    }
    // With its only expression gone the plot command goes too, options included.
    EXPECT_EQ(signal_remove_from_line("plot a xlog", "a"), "");
    // A drop on a pane adds to that pane's plot command; past the last pane, to the last one.
    const std::string panes = "set x = 1 ; plot db(v(out)) ; plot ph(v(out))";
    // Panes count plot commands from 0 and skip others, so pane 0 is the second command here.
    EXPECT_EQ(signal_add_to_line(panes, "v(in)", 0),
              "set x = 1 ; plot db(v(out)) v(in) ; plot ph(v(out))");
    EXPECT_EQ(signal_add_to_line(panes, "v(in)", 1),
              "set x = 1 ; plot db(v(out)) ; plot ph(v(out)) v(in)");
    EXPECT_EQ(signal_add_to_line(panes, "v(in)", 5),
              "set x = 1 ; plot db(v(out)) ; plot ph(v(out)) v(in)");
}

// The tree of a file whose values are still in it (made on first read) reads none of them.
TEST(SignalTreeUnmade, ListsLengthsWithoutMakingValues) {
    TestSession t;
    int made = 0;
    auto p = std::make_unique<Plot>();
    p->analysis_name = "Transient Analysis";
    p->source_file = "/data/big.raw";
    for (const char* name : {"time", "v(1)"}) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        // The length 7 is known at once; the function is there to fill the values on first read
        // and counts its calls.
        v->real_data =
            VecValues<double>::unmade(7, [&made](std::vector<double>& out, std::size_t n) {
                ++made;
                out.assign(n, 0.0);
                return MakeResult::Made;
            });
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    plot_register(t.session, std::move(p));
    SignalTree tree = signal_tree_build(t.session);
    ASSERT_EQ(tree.files.size(), 1u);
    ASSERT_EQ(tree.files[0].plots.size(), 1u);
    EXPECT_EQ(tree.files[0].plots[0].points, 7);
    ASSERT_EQ(tree.files[0].plots[0].vectors.size(), 2u);
    EXPECT_EQ(tree.files[0].plots[0].vectors[1].length, 7);
    // Checked after the points and lengths have been read, so a value made for them would show as
    // 1 or more.
    EXPECT_EQ(made, 0);
}

}  // namespace
