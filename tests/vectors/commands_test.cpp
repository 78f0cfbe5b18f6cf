// The vector commands: let (syntax, copies, scales, flags, indexed targets), display (whole
// listings), destroy (plot selection and the constants plot) and write (whole files).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db_helpers.h"
#include "interp/variables.h"
#include "rawfile/raw_test_util.h"
#include "support/capture_sink.h"
#include "vectors/vector_commands.h"
#include "vectors/vectors.h"

namespace {

// Runs the let, display, destroy and write commands on a live session and checks the vectors,
// plots, messages and file bytes they leave. The fixture starts each test with a current plot
// tran1 of four points, time 0 to 3 and v1 5 to 8. Lines reach a command by two routes: run() goes
// through the command loop, while command() splits the words itself, frees the last command's
// temporaries and calls the handler. Messages and listings pile up in t_.sink until it is cleared,
// so a check on them covers whatever ran since then. A replaced vector stays in its plot as a
// temporary until the next command starts, which decides where tests add a further let before they
// count names.
class VecCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        tran_ = make_plot("Transient Analysis", {{"time", {0, 1, 2, 3}}, {"v1", {5, 6, 7, 8}}});
        // Drops whatever the set-up printed, so that a test's checks on the sink see only its own
        // commands.
        t_.sink.clear();
    }

    // A registered plot (now current) with permanent real vectors; the first is its scale.
    Plot* make_plot(const char* analysis,
                    std::vector<std::pair<const char*, std::vector<double>>> vecs) {
        auto p = std::make_unique<Plot>();
        p->title = "a title";
        p->date = "today";
        p->analysis_name = analysis;
        for (auto& [name, values] : vecs) {
            auto v = db_test::real_vector(name, values);
            // The plot's address does not change when its unique_ptr is moved into plot_register,
            // so this back pointer and p->scale stay right.
            v->plot = p.get();
            // Must come before the push_back below, which empties v. With no vectors given the
            // scale stays null, and a test can then see the first let supply it.
            if (!p->scale) p->scale = v.get();
            p->vectors.push_back(std::move(v));
        }
        return plot_register(s_, std::move(p));
    }

    // The permanent vector of that name in the plot (current plot when null), or null.
    Vector* find(const std::string& name, Plot* plot = nullptr) {
        plot = plot ? plot : s_.vec.current_plot;
        // A replaced vector can still be in the list under the same name, so the name alone is not
        // enough: the permanent flag picks out the live one.
        for (const std::unique_ptr<Vector>& v : plot->vectors)
            if ((v->flags & FLAG_PERMANENT) && v->name == name) return v.get();
        return nullptr;
    }
    // The real values of a permanent vector in the current plot. A missing vector gives an empty
    // list, so the comparison fails with a message instead of following a null pointer.
    std::vector<double> reals(const std::string& name) {
        Vector* v = find(name);
        return v ? v->real_data.values() : std::vector<double>{};
    }
    // Unlike find(), counts temporaries too, so a replaced vector or a left-over scale that has
    // not been freed shows up.
    int count_named(const std::string& name) {
        int n = 0;
        for (const std::unique_ptr<Vector>& v : s_.vec.current_plot->vectors) n += v->name == name;
        return n;
    }
    void run(std::initializer_list<const char*> lines) { t_.run(lines); }
    // Runs one vector command with the words of args as the dispatcher would hand them over
    // (after the previous command's temporaries are freed), without file-name patterns.
    void command(std::string_view line) {
        // Splits at spaces only and keeps quotes in the words, so the handlers get "v2" with its
        // quotes on. Runs of spaces make no empty words: "let x = " becomes let, x and =.
        WordList words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ') ++j;
            // False only after trailing spaces, where no word is left to add.
            if (j > i) words.emplace_back(line.substr(i, j - i));
            i = j;
        }
        // Guards front() below, which is undefined on an empty list. A failed ASSERT returns from
        // this function only; the calling test goes on.
        ASSERT_FALSE(words.empty());
        // A copy, because the erase on the next line destroys the word it comes from.
        const std::string name = words.front().text;
        words.erase(words.begin());
        // Freed before the handler runs, not after, so a test can still look at the temporaries
        // its last command made.
        vec_gc(s_);
        if (name == "let")
            cmd_let(s_, words);
        else if (name == "display")
            cmd_display(s_, words);
        else if (name == "destroy")
            cmd_destroy(s_, words);
        else if (name == "write")
            cmd_write(s_, words);
        else
            FAIL() << "not a vector command: " << name;
    }
    void commands(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) command(line);
    }
    std::string reports() const { return t_.sink.reports(); }

    TestSession t_;
    // Refers into t_, so t_ has to be declared first: members are initialised in the order of
    // declaration.
    Session& s_ = t_.session;
    // Owned by the session's plot list. It dangles once a test destroys tran1, so the destroy
    // tests compare plot names instead.
    Plot* tran_ = nullptr;
};

// ---- let ----

TEST_F(VecCommands, LetAcceptsEverySplitOfTheAssignment) {
    // The same assignment as anything from one word to five. In the last one the quotes reach
    // cmd_let, since command() does not strip them.
    const char* lines[] = {"let a=v1+1",  "let a = v1 + 1", "let a= v1+1",
                           "let a =v1+1", "let a =  v1 +1", "let \"a=v1+1\""};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Makes a a single 0 first, so the four values checked below cannot be left over from the
        // line before.
        commands({"let a = 0", line});
        EXPECT_EQ(reals("a"), (std::vector<double>{6, 7, 8, 9}));
        Vector* a = find("a");
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->flags & FLAG_PERMANENT);
        EXPECT_EQ(a->length(), 4);
        EXPECT_EQ(reports(), "");
    }
}

// The cases share one session, so an x or nosuch stored by one of them would fail the later ones
// too. An expression that is empty, names an unknown vector or fails while evaluated must leave no
// half-made vector behind, just as a bad target name must not.
TEST_F(VecCommands, LetRefusalsStoreNothing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"let x", "Error: bad let syntax\n"},
        {"let x y", "Error: bad let syntax\n"},
        {"let all = 1", "Error: bad variable name all\n"},
        {"let x@y = 1", "Error: bad variable name x@y\n"},
        {"let x[ = 1", "Error: bad variable name x[\n"},
        {"let x[1]a = 1", "Error: bad variable name x[1]a\n"},
        {"let x[] = 1", "Error: bad variable name x[]\n"},
        {"let x[-1] = 1", "Error: bad variable name x[-1]\n"},
        {"let x = ", "Warning: NULL arithmetic expression\n"},
        {"let x = nosuch + 1", "Error: nosuch: no such vector.\n"},
        {"let x = 1/0", "Error: argument out of range for divide\n"},
        {"let nosuch[1] = 2", "Error: no such vector nosuch\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Reports accumulate, and each case compares the whole text.
        t_.sink.clear();
        command(c.line);
        EXPECT_EQ(reports(), c.message);
        EXPECT_EQ(find("x"), nullptr);
        EXPECT_EQ(find("nosuch"), nullptr);
    }
}

TEST_F(VecCommands, LetReplacesAndTheOldVectorGoesAtTheNextCommand) {
    // Through the command loop, which frees the temporaries of one command before the next.
    run({"let a = 1", "let a = a + 1"});
    // Both vectors named a are in the plot now; reals() reads the new one because find() skips
    // those without FLAG_PERMANENT.
    EXPECT_EQ(reals("a"), std::vector<double>{2});
    EXPECT_EQ(count_named("a"), 2);  // the old one is temporary until the next command
    run({"let b = 0"});
    EXPECT_EQ(count_named("a"), 1);
    EXPECT_EQ(reals("a"), std::vector<double>{2});
}

TEST_F(VecCommands, LetCopiesTheValuesOfOtherVectors) {
    // c is a bare vector name and d a computed value, so both a plain copy and an operator's
    // result are covered.
    commands({"let c = v1", "let d = v1 * 1"});
    // Changes the source after the lets. If c still shared its data with v1, its first value would
    // now read 100 instead of 5.
    find("v1")->real_data.edit()[0] = 100;
    EXPECT_EQ(reals("c"), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(reals("d"), (std::vector<double>{5, 6, 7, 8}));
    // The source keeps its values after the result's data were taken over.
    EXPECT_EQ(reals("v1"), (std::vector<double>{100, 6, 7, 8}));
    EXPECT_EQ(find("c")->type, find("v1")->type);
}

TEST_F(VecCommands, LetDropsBoundsFlagsAndDrawingPreferences) {
    // Every preference is set on the source, so one that let carried over would show in c or d.
    // The 2 by 2 shape accounts for all four values.
    Vector* v1 = find("v1");
    v1->flags |= FLAG_MIN_SET | FLAG_MAX_SET;
    v1->min_value = -1;
    v1->max_value = 1;
    v1->grid_type = GridType::XLog;
    v1->plot_type = PlotType::Comb;
    v1->default_color = "red";
    v1->num_dims = 2;
    v1->dims[0] = 2;
    v1->dims[1] = 2;
    commands({"let c = v1", "let d = v1 + 0"});
    for (const char* name : {"c", "d"}) {
        SCOPED_TRACE(name);
        Vector* v = find(name);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->flags & (FLAG_MIN_SET | FLAG_MAX_SET), 0);
        EXPECT_EQ(v->grid_type, GridType::None);
        EXPECT_EQ(v->plot_type, PlotType::Lines);
        EXPECT_EQ(v->default_color, "");
        EXPECT_EQ(v->num_dims, 0);
    }
}

TEST_F(VecCommands, LetIntoAnEmptyPlotMakesTheScale) {
    run({"set curplot = new"});
    commands({"let x = vector(3)", "let y = x * 2"});
    Plot* p = s_.vec.current_plot;
    // If the plot were still tran1, which already has time as its scale, the checks below would
    // test nothing.
    ASSERT_NE(p, tran_);
    EXPECT_EQ(p->scale, find("x"));
    EXPECT_EQ(find("y")->scale, nullptr);  // drawn against the plot's scale
    t_.sink.clear();
    commands({"display x"});
    EXPECT_EQ(t_.sink.listings(),
              "    x                   : notype, real, 3 long [default scale]\r\n");
}

// w lives in the new plot but its values belong to tran1's time, so its scale points at a vector
// of the other plot. u lies on the current plot's own scale and needs no pointer: null stands for
// that.
TEST_F(VecCommands, LetKeepsTheAbscissaOfAnotherPlotsVector) {
    make_plot("AC Analysis", {{"frequency", {1, 10}}, {"out", {3, 4}}});
    commands({"let w = tran1.v1 * 2", "let u = out * 2"});
    Vector* w = find("w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->scale, tran_->scale);
    EXPECT_EQ(find("u")->scale, nullptr);
    EXPECT_EQ(reports(), "");
}

TEST_F(VecCommands, LetInterpolatesOntoTheCurrentPlotsScale) {
    // The values follow from v1 running 5 to 8 over time 0 to 3: at 0.5 it is 5.5, at 1.5 it is
    // 6.5, at 2.5 it is 7.5, and 9 lies past the end. Read on the current scale by mistake, the
    // argument would come back as 5, 6, 7, 8.
    make_plot("Transient Analysis", {{"time", {0.5, 1.5, 2.5, 9}}});
    // A computed argument lies in the current plot but on the abscissa of tran1, which has as
    // many points as the current scale: it must still be read on tran1's time.
    for (const char* arg : {"tran1.v1", "tran1.v1 * 1", "tran1.v1[[0,3]]"}) {
        SCOPED_TRACE(arg);
        t_.sink.clear();
        command(std::string("let w = interpolate(") + arg + ")");
        EXPECT_EQ(reports(), "");
        // Past the last old abscissa the value stays 0.
        EXPECT_EQ(reals("w"), (std::vector<double>{5.5, 6.5, 7.5, 0}));
    }
    // The comma joins two real values into a complex one, as in "2 , 3", and interpolate refuses
    // complex data.
    commands({"let w = interpolate(tran1.v1 , tran1.v1)"});
    EXPECT_EQ(reports(), "Error: argument has complex data\n");
}

// A selection's abscissa is a temporary of this command: it is stored beside the result.
TEST_F(VecCommands, LetStoresATemporaryScaleBesideTheResult) {
    // Selects the points at time 1 and 2. Those two times become the permanent vector q_scale,
    // which outlives the command.
    commands({"let q = v1[1,2]"});
    Vector* q = find("q");
    ASSERT_NE(q, nullptr);
    Vector* qs = find("q_scale");
    ASSERT_NE(qs, nullptr);
    EXPECT_EQ(q->scale, qs);
    EXPECT_EQ(qs->real_data, (std::vector<double>{1, 2}));
    // The let of z makes command() free what the second let of q replaced. Without it count_named
    // could still find the earlier q_scale as a temporary.
    commands({"let q = v1[2,3]", "let z = 0"});
    EXPECT_EQ(count_named("q_scale"), 1);
    // q has to point at the new scale; a pointer to the replaced one would dangle by now.
    EXPECT_EQ(find("q")->scale, find("q_scale"));
    EXPECT_EQ(reals("q_scale"), (std::vector<double>{2, 3}));
}

// One point keeps no abscissa: "let tcross = time[k]" once left a one-point tcross_scale, and
// a name that becomes one point loses the scale its longer value had.
TEST_F(VecCommands, LetOfOnePointKeepsNoScale) {
    // q is first stored with two points and a scale, then again with one point, so the scale of
    // the longer value has to go as well. The let of z frees the replaced vectors before the names
    // are counted.
    commands({"let tcross = v1[2]", "let one = v1[1,1]", "let q = v1[1,2]", "let q = v1[[2]]",
              "let z = 0"});
    for (const char* name : {"tcross", "one", "q"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(find(name), nullptr) << reports();
        EXPECT_EQ(find(name)->length(), 1);
        EXPECT_EQ(find(name)->scale, nullptr);
        EXPECT_EQ(count_named(std::string(name) + "_scale"), 0);
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(VecCommands, LetOfThePlotScaleKeepsItTheScale) {
    // The result is a new vector under the old name, and the let of z frees the old one. The
    // plot's scale must have moved to the new vector by then, or it would point at freed memory.
    commands({"let time = time * 10", "let z = 0"});
    Vector* time = find("time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(tran_->scale, time);
    // The plot's scale has no abscissa of its own and must not be given its old self as one.
    EXPECT_EQ(time->scale, nullptr);
    EXPECT_EQ(reals("time"), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(find("v1")->scale, nullptr);
}

TEST_F(VecCommands, LetExtraWildcardValuesAreIgnored) {
    // In this plot "all" stands for time and v1, so mag(all) has more than one result, while m can
    // hold only one.
    commands({"let m = mag(all)"});
    EXPECT_EQ(reports(), "Warning: extra wildcard values ignored\n");
    ASSERT_NE(find("m"), nullptr);
    EXPECT_EQ(find("m")->length(), 4);
}

// An index past the end is pulled back to the last element: v1[9] warns for both limits and stores
// at 3. A second index on a vector without dimensions is refused and changes nothing.
TEST_F(VecCommands, LetIndexedTargetStoresOneValue) {
    struct Case {
        const char* line;
        std::vector<double> values;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"let v1[2] = 70", {5, 6, 70, 8}, ""},
        {"let v1[0] = time + 9", {12, 6, 7, 8}, ""},  // the last value of a longer result
        {"let v1[9] = 1", {5, 6, 7, 1},
         "Warning: upper limit 9 should be 3\nWarning: lower limit 9 should be 3\n"},
        {"let v1[1][1] = 1", {5, 6, 7, 8}, "Error: no indexing on a scalar (v1)\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Restores the values, so each case's expected list does not depend on the cases before
        // it.
        find("v1")->real_data = {5, 6, 7, 8};
        t_.sink.clear();
        command(c.line);
        EXPECT_EQ(reals("v1"), c.values);
        EXPECT_EQ(reports(), c.message);
    }
}

TEST_F(VecCommands, LetIndexedTargetOfAMatrixAndComplexValues) {
    Vector* m = db_test::add_vector(s_, "m", tran_, {0, 1, 2, 3, 4, 5});
    // Two rows of three, stored row by row: m[1][2] is element 1 * 3 + 2 = 5. A single index names
    // a whole row, so m[0] = -1 fills elements 0 to 2.
    m->num_dims = 2;
    m->dims[0] = 2;
    m->dims[1] = 3;
    commands({"let m[1][2] = 50", "let m[0] = -1"});
    EXPECT_EQ(reals("m"), (std::vector<double>{-1, -1, -1, 3, 4, 50}));
    EXPECT_EQ(reports(), "");
    // A complex value turns the vector complex; the real values keep imaginary part 0.
    commands({"let v1[3] = 2 , 3"});
    // This pointer is used again after the next let: an indexed store changes the vector in place
    // and does not put a new one under the name.
    Vector* v1 = find("v1");
    ASSERT_FALSE(v1->is_real());
    // An ASSERT, because elements 0 and 3 are read below.
    ASSERT_EQ(v1->complex_data.size(), 4u);
    EXPECT_EQ(v1->complex_data[0].re, 5);
    EXPECT_EQ(v1->complex_data[0].im, 0);
    EXPECT_EQ(v1->complex_data[3].re, 2);
    EXPECT_EQ(v1->complex_data[3].im, 3);
    // A real value into a complex vector keeps the imaginary part 0.
    commands({"let v1[3] = 4"});
    EXPECT_EQ(v1->complex_data[3].re, 4);
    // It was 3 after the let before: the whole element is replaced, not just its real part.
    EXPECT_EQ(v1->complex_data[3].im, 0);
}

// ---- display ----

TEST_F(VecCommands, DisplayListsTheCurrentPlotSortedByStrcmp) {
    // v10 and v2 tell the two orders apart: strcmp puts v10 first because '1' comes before '2',
    // where an order by number would put v2 first.
    db_test::add_vector(s_, "v10", tran_, {1, 2, 3, 4});
    Vector* v2 = db_test::add_vector(s_, "v2", tran_, {1, 2, 3, 4});
    Vector* w = db_test::add_vector(s_, "w", tran_, {0, 1, 2, 3, 4, 5, 6, 7});
    v2->flags |= FLAG_MIN_SET | FLAG_MAX_SET;
    v2->min_value = -0.5;
    v2->max_value = 1e6;
    v2->grid_type = GridType::Polar;
    v2->plot_type = PlotType::Points;
    v2->default_color = "blue";
    v2->scale = find("v1");
    v2->type = 3;
    // Replaces the flags outright, so the real flag goes. The listing then says complex, and its
    // length of 8 matches the dimensions 2 * 2 * 2.
    w->flags = FLAG_COMPLEX | FLAG_PERMANENT;
    w->complex_data.resize(8);
    w->num_dims = 3;
    w->dims[0] = 2;
    w->dims[1] = 2;
    w->dims[2] = 2;
    w->grid_type = GridType::Smith;
    w->plot_type = PlotType::Comb;
    commands({"display"});
    EXPECT_EQ(t_.sink.listings(),
              "Here are the vectors currently active:\r\n"
              "Title: a title\r\n"
              "Name: tran1 (Transient Analysis)\r\n"
              "Date: today\r\n"
              "\r\n"
              "    time                : notype, real, 4 long [default scale]\r\n"
              "    v1                  : notype, real, 4 long\r\n"
              "    v10                 : notype, real, 4 long\r\n"
              "    v2                  : voltage, real, 4 long, min = -0.5, max = 1e+06, "
              "grid = polar, plot = point, color = blue, scale = v1\r\n"
              "    w                   : notype, complex, 8 long, grid = smith, plot = comb, "
              "dims = [2, 2, 2]\r\n");
    EXPECT_EQ(reports(), "");
}

TEST_F(VecCommands, DisplayGridNamesAndNosortOrder) {
    // Indexed by the numeric value of GridType. Values 0 and 1 add nothing to the line.
    const char* grids[] = {"", "", ", grid = loglog", ", grid = xlog", ", grid = ylog"};
    for (int g = 0; g <= 4; ++g) {
        SCOPED_TRACE(g);
        find("v1")->grid_type = static_cast<GridType>(g);
        t_.sink.clear();
        commands({"display v1"});
        EXPECT_EQ(
            t_.sink.listings(),
            std::string("    v1                  : notype, real, 4 long") + grids[g] + "\r\n");
    }
    db_test::add_vector(s_, "b", tran_, {1, 2, 3, 4});
    run({"set nosort"});
    t_.sink.clear();
    commands({"display"});
    const std::string listing = t_.sink.listings();
    // The space after each name keeps a search from matching a longer name that starts the same
    // way.
    const std::size_t b = listing.find("    b "), v1 = listing.find("    v1 "),
                      time = listing.find("    time ");
    ASSERT_NE(b, std::string::npos);
    // Newest first.
    EXPECT_LT(b, v1);
    // This is the check that shows nosort at work: b comes first in a sorted listing as well, but
    // there time would come before v1.
    EXPECT_LT(v1, time);
}

TEST_F(VecCommands, DisplayOfNamesReportsUnknownOnesAndListsTheRest) {
    db_test::add_vector(s_, "v10", tran_, {1, 2, 3, 4});
    db_test::add_vector(s_, "v2", tran_, {1, 2, 3, 4});
    // v2 is named once and found again through "all", and is listed both times: duplicates stay.
    // The unknown name does not stop the rest, and the plot's heading is left out when names are
    // given.
    commands({"display nosuch \"v2\" all"});
    EXPECT_EQ(reports(), "Error: no such vector as nosuch.\n");
    // "all" comes in lookup order: numbers in names compare by value.
    EXPECT_EQ(t_.sink.listings(),
              "    v2                  : notype, real, 4 long\r\n"
              "    time                : notype, real, 4 long [default scale]\r\n"
              "    v1                  : notype, real, 4 long\r\n"
              "    v2                  : notype, real, 4 long\r\n"
              "    v10                 : notype, real, 4 long\r\n");
}

TEST_F(VecCommands, DisplayWithoutVectors) {
    run({"set curplot = new"});
    t_.sink.clear();
    // A let without arguments lists the vectors as display does, hence the same sentence twice. It
    // goes to the ordinary output, not to the listings.
    commands({"display", "let"});
    EXPECT_EQ(t_.sink.output(),
              "There are no vectors currently active.\n"
              "There are no vectors currently active.\n");
    EXPECT_EQ(t_.sink.listings(), "");
}

// ---- destroy ----

TEST_F(VecCommands, DestroySelectsPlotsByExactName) {
    make_plot("AC Analysis", {{"frequency", {1, 2}}});
    make_plot("Transient Analysis", {{"time", {0, 1}}});  // tran2, current
    struct Case {
        const char* line;
        const char* message;
        std::vector<std::string> left;  // short names, newest first
        const char* current;
    };
    // clang-format off
    const Case cases[] = {
        {"destroy tran", "Error: no such plot tran\n", {"tran2", "ac1", "tran1", "constants"},
         "tran2"},
        {"destroy constants", "Error: can't destroy the constant plot\n",
         {"tran2", "ac1", "tran1", "constants"}, "tran2"},
        {"destroy ac1 nosuch tran1", "Error: no such plot nosuch\n", {"tran2", "constants"},
         "tran2"},
        {"destroy", "", {"constants"}, "constants"},
        {"destroy", "Error: can't destroy the constant plot\n", {"constants"}, "constants"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t_.sink.clear();
        command(c.line);
        EXPECT_EQ(reports(), c.message);
        std::vector<std::string> names;
        for (const std::unique_ptr<Plot>& p : s_.vec.plot_list) names.push_back(p->short_name);
        EXPECT_EQ(names, c.left);
        ASSERT_NE(s_.vec.current_plot, nullptr);
        EXPECT_EQ(s_.vec.current_plot->short_name, c.current);
    }
}

TEST_F(VecCommands, DestroyAllLeavesTheConstantsPlotCurrent) {
    make_plot("AC Analysis", {{"frequency", {1, 2}}});
    // "all" passes over the constants plot without a message, whereas naming that plot is an
    // error.
    commands({"destroy all"});
    EXPECT_EQ(reports(), "");
    ASSERT_EQ(s_.vec.plot_list.size(), 1u);
    EXPECT_EQ(s_.vec.current_plot, s_.vec.constants_plot);
    EXPECT_EQ(s_.vec.current_plot->short_name, "constants");
}

// ---- write ----

const char kTranHeader[] =
    "Title: a title\n"
    "Date: today\n"
    "Plotname: Transient Analysis\n"
    "Flags: real\n";

TEST_F(VecCommands, WriteOnePlotAfterTheOtherWithTheirScales) {
    Plot* tran2 = make_plot("Transient Analysis", {{"time", {0, 5}}, {"v1", {-1, -2}}});
    TempFile f;
    // tran1.v1 lies on tran1's time and the bare v1 on that of tran2, the current plot. Two
    // abscissas make two plots in the file, and the prefix is dropped, so both vectors are written
    // as v1.
    const std::string line = "write " + f.path() + " tran1.v1 v1";
    command(line);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(read_bytes(f.path()), std::string(kTranHeader) +
                                        "No. Variables: 2\n"
                                        "No. Points: 4\n"
                                        "Variables: 0 time notype\n"
                                        " 1 v1 notype\n"
                                        "Values:\n"
                                        " 0\t0.000000000000000e+00\n\t5.000000000000000e+00\n\n"
                                        " 1\t1.000000000000000e+00\n\t6.000000000000000e+00\n\n"
                                        " 2\t2.000000000000000e+00\n\t7.000000000000000e+00\n\n"
                                        " 3\t3.000000000000000e+00\n\t8.000000000000000e+00\n\n" +
                                        kTranHeader +
                                        "No. Variables: 2\n"
                                        "No. Points: 2\n"
                                        "Variables: 0 time notype\n"
                                        " 1 v1 notype\n"
                                        "Values:\n"
                                        " 0\t0.000000000000000e+00\n\t-1.000000000000000e+00\n\n"
                                        " 1\t5.000000000000000e+00\n\t-2.000000000000000e+00\n\n");
    EXPECT_EQ(tran_->written, 1);
    EXPECT_EQ(tran2->written, 1);
    // The plots written from are left as they were.
    commands({"let z = 0"});
    // The let of z went into tran2, so tran1 must still hold just time and v1: the scale added for
    // writing was not stored in it.
    EXPECT_EQ(tran_->vectors.size(), 2u);
    EXPECT_EQ(tran_->scale, find("time", tran_));
}

// The plots of a written file as "points:name,name" (scale first), joined with "|".
std::string file_layout(const std::string& text) {
    // For the first plot of the test above this gives "4:time,v1": the points line adds "4:", the
    // Variables line adds "time" and the line after it adds ",v1".
    std::string layout;
    std::size_t pos = 0;
    bool in_variables = false;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("No. Points: ", 0) == 0) {
            // 12 is the length of "No. Points: ", so only the number is left.
            layout += (layout.empty() ? "" : "|") + line.substr(12) + ":";
        } else if (line.rfind("Variables:", 0) == 0 || (in_variables && line[0] == ' ')) {
            // Data lines start with a space just as variable lines do. The flag tells them apart,
            // because the "Values:" line between them clears it below.
            const bool first = line[0] == 'V';
            in_variables = true;
            std::istringstream fields(first ? line.substr(10) : line);
            int index = 0;
            std::string name;
            fields >> index >> name;
            layout += (first ? "" : ",") + name;
        } else {
            in_variables = false;
        }
    }
    return layout;
}

// Vectors on an abscissa other than the plot's scale once lost their data ("not written"):
// the abscissa they share is the written plot's scale, and each abscissa gets a written plot.
TEST_F(VecCommands, WriteGivesEachAbscissaAPlot) {
    // setup is run before the sink is cleared, so reports holds only what write says. Temporaries
    // are written under the text of their expression, such as time[(1),(2)]. A vector whose length
    // differs from its abscissa is left out with a warning that uses the name as typed, ONE, while
    // the file keeps the stored name v1.
    struct Case {
        const char* what;
        std::vector<std::string> setup;
        const char* exprs;
        const char* layout;
        const char* reports;
    };
    // clang-format off
    const Case cases[] = {
        {"a stored selection", {"let w = v1[1,2]"}, " w", "2:w_scale,w", ""},
        {"a selection computed in the command", {}, " v1[1,2]", "2:time[(1),(2)],v1[1,2]", ""},
        {"the plot's scale and a selection",
         {"let w = v1[1,2]"},
         " v1 w",
         "4:time,v1|2:w_scale,w",
         ""},
        {"the selection's scale named too", {"let w = v1[1,2]"}, " w_scale w", "2:w_scale,w", ""},
        {"a vector too short for its abscissa, named as written",
         {"let one = 5"},
         " V1 ONE",
         "4:time,v1",
         "Warning: ONE has 1 points, not 4: not written\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& line : c.setup) command(line);
        t_.sink.clear();
        TempFile f;
        command("write " + f.path() + c.exprs);
        EXPECT_EQ(reports(), c.reports);
        EXPECT_EQ(file_layout(read_bytes(f.path())), c.layout);
    }
}

TEST_F(VecCommands, WriteSelectionData) {
    // The points at time 1 and 2, where v1 is 6 and 7. The cases above check only names and point
    // counts; this one checks the numbers.
    command("let w = v1[1,2]");
    TempFile f;
    command("write " + f.path() + " w");
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(read_bytes(f.path()), std::string(kTranHeader) +
                                        "No. Variables: 2\n"
                                        "No. Points: 2\n"
                                        "Variables: 0 w_scale notype\n"
                                        " 1 w notype\n"
                                        "Values:\n"
                                        " 0\t1.000000000000000e+00\n\t6.000000000000000e+00\n\n"
                                        " 1\t2.000000000000000e+00\n\t7.000000000000000e+00\n\n");
}

// y and z share their own scale x: x is the written plot's scale, written once.
TEST_F(VecCommands, WriteAVectorsOwnScaleOnce) {
    Vector* x = db_test::add_vector(s_, "x", tran_, {10, 20, 30});
    Vector* y = db_test::add_vector(s_, "y", tran_, {1, 2, 3});
    Vector* z = db_test::add_vector(s_, "z", tran_, {4, 3, 2});
    // x has three points and the plot's own time four, so y and z can only be written against x;
    // time is not in the file.
    y->scale = x;
    z->scale = x;
    TempFile f;
    const std::string line = "write " + f.path() + " y z";
    command(line);
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(file_layout(read_bytes(f.path())), "3:x,y,z");
}

// The only vector of a plot is its scale: "let a = 1" then "write" once wrote a and a copy
// of it named "all".
TEST_F(VecCommands, WriteTheScaleOnce) {
    // The plot starts without a scale, so the let below makes a both its scale and its only
    // vector. A bare write then meets a twice, as the scale and as one of the vectors.
    make_plot("Operating Point", {});
    command("let a = 1");
    TempFile f;
    command("write " + f.path());
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(file_layout(read_bytes(f.path())), "1:a");
}

TEST_F(VecCommands, WriteDefaultsAndOptions) {
    TempFile f;
    Variable name;
    name.type = VAR_STRING;
    name.string = f.path();
    // With no arguments, write takes its file name from this variable.
    cp_vset(s_, "rawfile", name);
    Variable type;
    type.type = VAR_STRING;
    type.string = "hex";
    cp_vset(s_, "filetype", type);
    commands({"write"});
    EXPECT_EQ(reports(), "Warning: strange file type hex\n");
    // An unknown file type only warns, and the plot is written as text. These bytes are kept to
    // show later that appending leaves them alone.
    const std::string all = read_bytes(f.path());
    // sizeof counts the terminating zero of the array, hence the - 1.
    EXPECT_EQ(all.substr(0, sizeof kTranHeader - 1), kTranHeader);
    EXPECT_NE(all.find("Variables: 0 time notype\n 1 v1 notype\nValues:\n"), std::string::npos);

    // appendwrite appends the first plot; binary data on request.
    type.string = "binary";
    cp_vset(s_, "filetype", type);
    run({"set appendwrite"});
    t_.sink.clear();
    const std::string line = "write " + f.path() + " time";
    command(line);
    EXPECT_EQ(reports(), "");
    const std::string both = read_bytes(f.path());
    ASSERT_GT(both.size(), all.size());
    EXPECT_EQ(both.substr(0, all.size()), all);
    // The binary form adds the byte order line and puts raw doubles after "Binary:". time is its
    // own plot's scale, so it is the one variable written.
    EXPECT_EQ(both.substr(all.size()), std::string(kTranHeader) +
                                           "No. Variables: 1\n"
                                           "No. Points: 4\n"
                                           "Option: byteorder = little\n"
                                           "Variables: 0 time notype\n"
                                           "Binary:\n" +
                                           doubles({0, 1, 2, 3}));
}

TEST_F(VecCommands, WriteFailuresWriteNothing) {
    TempFile f;
    // An unknown name, an evaluation error and a syntax error. The leading space separates the
    // expression from the path. All three use the same file, so output from one would also show in
    // the checks that follow.
    for (const char* expr : {" nosuch", " 1/0", " v1 +"}) {
        SCOPED_TRACE(expr);
        const std::string line = "write " + f.path() + expr;
        command(line);
        EXPECT_NE(reports(), "");
        EXPECT_EQ(read_bytes(f.path()), "");
        t_.sink.clear();
    }
}

}  // namespace
