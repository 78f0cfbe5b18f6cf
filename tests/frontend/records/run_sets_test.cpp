/*
 * Tests how loaded plots are grouped, both as steps of one sweep and as successive loads of one
 * file. run_step_of reads a plot's step parameters, and run_sets gathers stepped plots by file and
 * analysis so that run_set_plot_line can draw them together. RunHistory keeps the runs of each
 * file up to a cap. Its functions destroy no plots themselves: they return destroy lines for the
 * caller to run, so history and session agree only once these have run.
 */
#include "frontend/records/run_sets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "support/capture_sink.h"
#include "vectors/vectors.h"

namespace {

// A plot of two points is enough here, since the grouping looks at the analysis name, the file,
// the step text and the serial, not at the data.
Plot* add_plot(Session& s, const std::string& analysis, const std::string& file,
               const std::string& step = "") {
    auto p = std::make_unique<Plot>();
    p->analysis_name = analysis;
    p->source_file = file;
    p->step = step;
    auto v = std::make_unique<Vector>();
    v->name = "time";
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data = {0, 1};
    v->plot = p.get();
    p->scale = v.get();
    p->vectors.push_back(std::move(v));
    return plot_register(s, std::move(p));
}

TEST(RunSteps, ParametersFromStepLinesAndPlotNames) {
    struct Case {
        const char* name;
        const char* step;
        const char* label;  // "" for no step
        int index, count;
    };
    // Parameters come from the step text or from the plot name. Numbers are rewritten with
    // suffixes, 1000 as 1k and 2e-9 as 2n, while a word such as fast stays as it is. Only the plot
    // name tells the position, so the step text leaves index and count at 0.
    const Case cases[] = {
        {"Transient Analysis", "r1=1000", "r1 = 1k", 0, 0},
        {"Transient Analysis", "r1 = 2.2k, c1=1n", "r1 = 2.2k, c1 = 1n", 0, 0},
        {"Transient Analysis", "vdd=1.8 mode=fast", "vdd = 1.8, mode = fast", 0, 0},
        {"Step Analysis: Step 2 of 3 params:  name = TEMP value = -10  AC Analysis", "",
         "TEMP = -10", 2, 3},
        {"Step Analysis: Step 1 of 4 params:  name = R1 value = 1e3 name = C1 value = 2e-9 "
         " Transient Analysis",
         "", "R1 = 1k, C1 = 2n", 1, 4},
        {"Transient Analysis", "", "", 0, 0},
        {"Transient Analysis", "no parameters here", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.step);
        // The plot is never registered, as reading its step needs no session.
        Plot p;
        p.analysis_name = c.name;
        p.step = c.step;
        const std::optional<StepInfo> step = run_step_of(p);
        ASSERT_EQ(step.has_value(), c.label[0] != '\0');
        if (!step) continue;
        EXPECT_EQ(run_step_label(*step), c.label);
        EXPECT_EQ(step->index, c.index);
        EXPECT_EQ(step->count, c.count);
    }
}

TEST(RunSets, StepsOfOneFileAndAnalysisFormASet) {
    TestSession t;
    Session& s = t.session;
    const char* kStep = "Step Analysis: Step %d of 3 params:  name = TEMP value = %d  %s";
    char name[160];
    for (int k = 1; k <= 3; k++) {
        // The temperature is 10 * k - 20, so the steps run through -10, 0 and 10.
        std::snprintf(name, sizeof name, kStep, k, 10 * k - 20, "DC operating point");
        add_plot(s, name, "/d/step.raw");
        std::snprintf(name, sizeof name, kStep, k, 10 * k - 20, "AC Analysis");
        add_plot(s, name, "/d/step.raw");
    }
    add_plot(s, "Transient Analysis", "/d/one.raw", "r1=1k");  // a single step is no set
    add_plot(s, "Transient Analysis", "/d/plain.raw");
    const std::vector<RunSet> sets = run_sets(s);
    // Operating points and AC sweeps were added in turn, yet each analysis forms its own set of
    // three. The sets come in the order in which their first plots were added.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].kind, "op");
    EXPECT_EQ(sets[1].kind, "ac");
    EXPECT_EQ(sets[1].file, "/d/step.raw");
    EXPECT_EQ(sets[1].plots, (std::vector<std::string>{"ac1", "ac2", "ac3"}));
    EXPECT_EQ(run_set_plot_line(sets[1], "v(out)"),
              "plot ac1.v(out) as \"TEMP = -10\" ac2.v(out) as \"TEMP = 0\" ac3.v(out) as "
              "\"TEMP = 10\"");
    // The chosen steps are drawn in the order of the set, not in the order they were asked for.
    EXPECT_EQ(run_set_plot_line(sets[1], "v(out)", {2, 0}),
              "plot ac1.v(out) as \"TEMP = -10\" ac3.v(out) as \"TEMP = 10\"");
    // An index beyond the set is passed over, and with no step left there is no line to run.
    EXPECT_EQ(run_set_plot_line(sets[1], "v(out)", {7}), "");
}

// The shared data's stepped files: a temperature sweep as one writer names its steps.
TEST(RunSets, StepsOfRealFiles) {
    // Missing data skips the test only on a developer's machine. With CI set the test goes on and
    // fails, so the gap is noticed.
    if (testdata_dir().empty() && std::getenv("CI") == nullptr) GTEST_SKIP() << "no shared data";
    TestSession t;
    const std::string file = testdata_dir() + "/xyce6-tran-step-version-line.bin.raw";
    db_load_file(t.session, file);
    const std::vector<RunSet> sets = run_sets(t.session);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].kind, "tran");
    ASSERT_EQ(sets[0].steps.size(), 3u);
    std::vector<std::string> labels;
    for (const StepInfo& step : sets[0].steps) labels.push_back(run_step_label(step));
    EXPECT_EQ(labels, (std::vector<std::string>{"TEMP = -10", "TEMP = 0", "TEMP = 10"}));
    // Six plots of the AC file: the operating points and the AC sweeps are two sets of three.
    db_load_file(t.session, testdata_dir() + "/xyce-ac-step-six-plots.ascii.raw");
    const std::vector<RunSet> more = run_sets(t.session);
    // The set of the first file is still at the front, and the two new ones follow it.
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[1].kind, "op");
    EXPECT_EQ(more[2].kind, "ac");
    EXPECT_EQ(more[2].plots.size(), 3u);
}

TEST(RunHistoryTest, TheCapDropsTheOldestRunsThroughDestroy) {
    RunHistory h;
    // The cap holds for each file separately.
    h.cap = 2;
    auto run = [](std::vector<std::string> plots, std::vector<std::uint64_t> serials) {
        RunRecord r;
        r.time = "10:00";
        r.plots = std::move(plots);
        r.serials = std::move(serials);
        return r;
    };
    EXPECT_TRUE(run_history_add(h, "a.raw", run({"tran1", "ac2"}, {1, 2})).empty());
    EXPECT_EQ(run_history_previous(h, "a.raw"), nullptr);
    EXPECT_TRUE(run_history_add(h, "a.raw", run({"tran3", "ac4"}, {3, 4})).empty());
    EXPECT_TRUE(run_history_add(h, "b.raw", run({"tran5"}, {5})).empty());
    ASSERT_NE(run_history_previous(h, "a.raw"), nullptr);
    // The previous run is the one before the newest: with runs 1 and 2 present, that is run 1.
    EXPECT_EQ(run_history_previous(h, "a.raw")->number, 1);
    // The third run of a.raw exceeds the cap of 2, so run 1 goes, with all its plots in one
    // destroy line. The run of b.raw does not count towards it.
    EXPECT_EQ(run_history_add(h, "a.raw", run({"tran6", "ac7"}, {6, 7})),
              std::vector<std::string>{"destroy tran1 ac2"});
    EXPECT_EQ(h.files["a.raw"].front().number, 2);
    EXPECT_EQ(h.files["a.raw"].back().number, 3);
    // A run is dropped by its number, not by its place in the list. Asking again finds nothing and
    // gives an empty line.
    EXPECT_EQ(run_history_drop(h, "a.raw", 2), "destroy tran3 ac4");
    EXPECT_EQ(run_history_drop(h, "a.raw", 2), "");
    EXPECT_EQ(run_history_drop(h, "c.raw", 1), "");
    // After the drop only run 3 was left, so one more run fits under the cap.
    EXPECT_EQ(run_history_add(h, "a.raw", run({"tran8"}, {8})), std::vector<std::string>{});
    // A lower cap takes effect at once on every file: a.raw loses run 3, and b.raw already has
    // just one.
    EXPECT_EQ(run_history_set_cap(h, 1), std::vector<std::string>{"destroy tran6 ac7"});
    EXPECT_EQ(h.files["a.raw"].size(), 1u);
    EXPECT_EQ(h.files["b.raw"].size(), 1u);
}

TEST(RunHistoryTest, PlotsDestroyedElsewhereAreForgotten) {
    TestSession t;
    Plot* a = add_plot(t.session, "Transient Analysis", "a.raw");
    Plot* b = add_plot(t.session, "Transient Analysis", "a.raw");
    RunHistory h;
    RunRecord first;
    first.plots = {a->short_name};
    first.serials = {a->serial};
    RunRecord second;
    second.plots = {b->short_name, "gone"};
    // No plot carries this serial, so the second run starts with one live plot and one that is
    // gone.
    second.serials = {b->serial, 999999};
    run_history_add(h, "a.raw", first);
    run_history_add(h, "a.raw", second);
    cp_evloop(t.session, "destroy " + a->short_name);
    // Plots that no longer exist are struck from their runs, and a run left without plots
    // disappears. The first run loses its only plot and goes; the second keeps the live one.
    run_history_forget(h, t.session);
    ASSERT_EQ(h.files["a.raw"].size(), 1u);
    EXPECT_EQ(h.files["a.raw"].front().plots, std::vector<std::string>{b->short_name});
}

}  // namespace

// Three loads of one file of a transient and an AC plot: each load is a run; a window showing
// the newest run's AC plot compares with the AC plot of the run before.
TEST(RunHistoryTest, LoadsAreRunsAndTheGhostIsThePreviousRunsPlotOfTheSameKind) {
    TestSession t;
    Session& s = t.session;
    RunHistory h;
    std::vector<std::vector<Plot*>> loads;
    for (int run = 0; run < 3; run++) {
        // The serial counter is read before the load, so that run_record_of_load can tell the new
        // plots from those already there.
        const std::uint64_t before = s.vec.plot_serials;
        Plot* tran = add_plot(s, "Transient Analysis", "/d/a.raw");
        Plot* ac = add_plot(s, "AC Analysis", "/d/a.raw");
        const RunRecord r = run_record_of_load(s, before, "10:0" + std::to_string(run));
        EXPECT_EQ(r.plots, (std::vector<std::string>{tran->short_name, ac->short_name}));
        EXPECT_TRUE(run_history_add(h, "/d/a.raw", r).empty());
        loads.push_back({tran, ac});
    }
    EXPECT_FALSE(run_ghost_of(h, *loads[0][1]).has_value());  // the first run has none before
    const std::optional<GhostChoice> ghost = run_ghost_of(h, *loads[2][1]);
    ASSERT_TRUE(ghost.has_value());
    // The ghost is matched by analysis: an AC plot gets the AC plot of the run before, not that
    // run's transient.
    EXPECT_EQ(ghost->plot, loads[1][1]->short_name);
    EXPECT_EQ(ghost->label, "Run 2");
    EXPECT_EQ(run_ghost_of(h, *loads[1][0])->plot, loads[0][0]->short_name);
    // A plot of no run (made by a command) compares with nothing.
    Plot* other = add_plot(s, "Transient Analysis", "");
    EXPECT_FALSE(run_ghost_of(h, *other).has_value());
    // Dropping the middle run makes the first one the previous of the last.
    EXPECT_NE(run_history_drop(h, "/d/a.raw", 2), "");
    // Only the history has changed, because the returned destroy line was not run. The plots are
    // still registered, but run 2 no longer stands between run 3 and run 1.
    EXPECT_EQ(run_ghost_of(h, *loads[2][1])->label, "Run 1");
}
