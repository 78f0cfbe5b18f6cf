/*
 * Checks the life of vectors in a session's plots: vec_new hands a vector to a plot, vec_release
 * takes away its permanence, and vec_gc or vec_free removes it and clears the scale pointers that
 * led to it. Copying, naming, sorting and splitting by dimensions are tested on top of that. The
 * plots own the vectors, so the raw pointers in these tests are good just until the vector is
 * freed. Tests start with the constants plot as the current one, and add_plot makes its new plot
 * current, which decides where later vectors go.
 */
#include "vectors/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "vectors/db_helpers.h"

namespace {

using db_test::add_plot;
using db_test::add_vector;
using db_test::list_names;
using db_test::real_vector;

// A vector without this flag is a temporary, which the next vec_gc removes.
bool permanent(const Vector* v) { return (v->flags & FLAG_PERMANENT) != 0; }

// The names come in the order in which the plot stores its vectors, oldest first, so a check on
// them covers order as well as content.
std::vector<std::string> plot_vector_names(const Plot* p) {
    std::vector<std::string> names;
    for (const auto& v : p->vectors) names.push_back(v->name);
    return names;
}

TEST(VecNew, PlacesIntoItsPlotAndSetsTheFirstScale) {
    TestSession t;
    Session& s = t.session;
    Plot* constants = s.vec.constants_plot;
    ASSERT_EQ(s.vec.current_plot, constants);

    // The last argument, false, makes the vector a temporary. vec_new takes ownership and returns
    // a plain pointer to the vector now held by the plot.
    Vector* tmp = vec_new(s, real_vector("tmp", {1}, false));
    ASSERT_NE(tmp, nullptr);
    EXPECT_EQ(tmp->plot, constants);
    EXPECT_EQ(constants->scale, nullptr);  // a temporary never becomes the scale
    Vector* a = add_vector(s, "a");
    Vector* b = add_vector(s, "b");
    EXPECT_EQ(constants->scale, a);
    EXPECT_EQ(b->plot, constants);
    EXPECT_EQ(plot_vector_names(constants), (std::vector<std::string>{"tmp", "a", "b"}));

    // A vector made for another plot gives that plot its scale, not the current one.
    Plot* tran = add_plot(s, "Transient Analysis", {});
    // add_plot left tran as the current plot. Switching back makes the two differ, so the checks
    // below show that x goes by its own plot pointer.
    plot_make_current(s, "constants");
    Vector* x = add_vector(s, "x", tran);
    EXPECT_EQ(tran->scale, x);
    EXPECT_EQ(constants->scale, a);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(VecNew, RefusesWithoutCurrentPlotOrName) {
    TestSession t;
    Session& s = t.session;
    // A refused vector is not stored in the plot, and the caller gets null together with a report
    // in the sink.
    EXPECT_EQ(vec_new(s, real_vector("", {1})), nullptr);
    EXPECT_EQ(t.sink.reports(), "vec_new: Internal Error: vector without a name\n");
    EXPECT_TRUE(s.vec.constants_plot->vectors.empty());
    t.sink.clear();
    // With no plot set on the vector and no current plot to fall back on, vec_new has nowhere to
    // put even a named vector.
    s.vec.current_plot = nullptr;
    EXPECT_EQ(vec_new(s, real_vector("a", {1})), nullptr);
    EXPECT_EQ(t.sink.reports(), "vec_new: Internal Error: no cur plot\n");
}

TEST(VecFree, ScaleFallsToTheNewestAndUsersForgetIt) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time", "v1", "v2"});
    Plot* ac = add_plot(s, "AC Analysis", {"freq"});
    Vector* time = tran->scale;
    ASSERT_EQ(time->name, "time");
    Vector* v1 = tran->vectors[1].get();
    Vector* v2 = tran->vectors[2].get();
    v1->scale = time;
    // A temporary of another plot (as the split members are) may use it as well.
    Vector* member = vec_new(s, real_vector("m", {1}, false));
    ASSERT_EQ(member->plot, ac);
    // The pointer crosses plots: member lives in ac while time lives in tran. Clearing scale
    // pointers within the freed vector's own plot alone would leave this one dangling.
    member->scale = time;

    // From here on time points to freed memory and must not be read. With v1 and v2 left, the
    // newer v2 becomes the scale; as the frees go on, it passes to v1 and then to null.
    vec_free(s, time);
    EXPECT_EQ(tran->scale, v2);
    EXPECT_EQ(v1->scale, nullptr);
    EXPECT_EQ(member->scale, nullptr);
    EXPECT_EQ(plot_vector_names(tran), (std::vector<std::string>{"v1", "v2"}));
    vec_free(s, v2);
    EXPECT_EQ(tran->scale, v1);
    vec_free(s, v1);
    EXPECT_EQ(tran->scale, nullptr);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(VecFree, InternalErrors) {
    TestSession t;
    Session& s = t.session;
    // The unique_ptr keeps ownership throughout, so vec_free must not delete this vector on either
    // error path, or it would be destroyed twice.
    std::unique_ptr<Vector> loose = real_vector("loose", {1});
    vec_free(s, loose.get());
    EXPECT_EQ(t.sink.reports(), "vec_free: Internal Error: plot ptr is 0\n");
    t.sink.clear();
    // The plot pointer now names a plot that doesn't hold the vector. vec_free has to search the
    // plot's own list, and the vector "kept" must survive the failed search.
    loose->plot = s.vec.constants_plot;
    add_vector(s, "kept");
    vec_free(s, loose.get());
    EXPECT_EQ(t.sink.reports(), "vec_free: Internal Error: loose not in plot\n");
    EXPECT_EQ(plot_vector_names(s.vec.constants_plot), (std::vector<std::string>{"kept"}));
    // A null pointer is accepted and does nothing.
    vec_free(s, nullptr);
}

TEST(VecGc, FreesTemporariesAndClearsLists) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time", "v1", "v2"});
    Plot* ac = add_plot(s, "AC Analysis", {"freq", "out"});
    Vector* time = tran->vectors[0].get();
    Vector* v1 = tran->vectors[1].get();
    Vector* v2 = tran->vectors[2].get();
    Vector* out = ac->vectors[1].get();
    // ac is the current plot here, so both temporaries land in it, next to the permanent freq and
    // out.
    Vector* t1 = vec_new(s, real_vector("t1", {1}, false));
    vec_new(s, real_vector("t2", {1}, false));
    out->scale = t1;
    v1->list_next = v2;
    v1->listed = true;
    // A released scale goes too; the newest vector left takes over.
    vec_release(s, "freq");
    // vec_release is given a bare name, so tran has to be current before its time vector can be
    // released.
    plot_make_current(s, "tran");
    vec_release(s, "time");
    v2->scale = time;

    // One call sweeps both plots, not just the current one. It frees t1, t2, freq and time, so the
    // pointers t1 and time are dead afterwards, and out and v2 must lose the scales that led to
    // them.
    vec_gc(s);
    EXPECT_EQ(plot_vector_names(ac), (std::vector<std::string>{"out"}));
    EXPECT_EQ(plot_vector_names(tran), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(ac->scale, out);
    EXPECT_EQ(tran->scale, v2);
    EXPECT_EQ(out->scale, nullptr);
    EXPECT_EQ(v2->scale, nullptr);
    // Vectors that stay are taken out of any list as well, so that a list built by one command
    // doesn't show up in the next.
    EXPECT_EQ(v1->list_next, nullptr);
    EXPECT_FALSE(v1->listed);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(VecGc, AnnouncesWithVecdbDebugging) {
    TestSession t;
    Session& s = t.session;
    add_plot(s, "Transient Analysis", {"time"});
    vec_new(s, real_vector("old", {1}, false));
    vec_new(s, real_vector("new", {1}, false));
    vec_gc(s);
    EXPECT_EQ(t.sink.reports(), "");
    // The first collection freed both vectors, so they are made again for the run with the debug
    // flag set. The reports then name the newest vector first, each with its plot's short name in
    // front.
    vec_new(s, real_vector("old", {1}, false));
    vec_new(s, real_vector("new", {1}, false));
    s.var.debug.vecdb = true;
    vec_gc(s);
    EXPECT_EQ(t.sink.reports(),
              "vec_gc: throwing away tran1.new\nvec_gc: throwing away tran1.old\n");
}

TEST(VecDup, CopiesAllButPermanenceAndDrawingState) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time"});
    auto src = std::make_unique<Vector>();
    src->name = "c";
    src->type = 3;
    src->flags = FLAG_COMPLEX | FLAG_PERMANENT | FLAG_MIN_SET;
    src->complex_data = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    src->min_value = -1;
    src->max_value = 5;
    src->grid_type = GridType::Polar;
    src->plot_type = PlotType::Comb;
    src->line_style = 3;
    src->color_index = 4;
    src->default_color = "red";
    src->num_dims = 2;
    src->dims[0] = 2;
    src->dims[1] = 3;
    src->dims[2] = 9;  // beyond num_dims: not copied
    src->scale = tran->scale;
    Vector* v = vec_new(s, std::move(src));
    // A link to itself is enough to show that the list pointer isn't copied; nothing walks the
    // list here.
    v->list_next = v;

    std::unique_ptr<Vector> d = vec_dup(v);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "c");
    EXPECT_EQ(d->type, 3);
    // Just the permanent bit is dropped. The copy is thus a temporary if it is later given to a
    // plot, while the flags that describe its data stay.
    EXPECT_EQ(d->flags, FLAG_COMPLEX | FLAG_MIN_SET);
    EXPECT_EQ(d->length(), 6);
    ASSERT_EQ(d->complex_data.size(), 6u);
    EXPECT_EQ(d->complex_data[5].re, 11);
    EXPECT_EQ(d->complex_data[5].im, 12);
    EXPECT_TRUE(d->real_data.empty());
    // The copy names the same plot as its source but isn't stored there: the unique_ptr owns it.
    EXPECT_EQ(d->plot, tran);
    EXPECT_EQ(d->scale, tran->scale);
    EXPECT_EQ(d->min_value, -1);
    EXPECT_EQ(d->max_value, 5);
    EXPECT_EQ(d->grid_type, GridType::Polar);
    EXPECT_EQ(d->plot_type, PlotType::Comb);
    EXPECT_EQ(d->default_color, "red");
    EXPECT_EQ(d->num_dims, 2);
    EXPECT_EQ(d->dims[1], 3);
    EXPECT_EQ(d->dims[2], 0);
    EXPECT_EQ(d->line_style, 0);
    EXPECT_EQ(d->color_index, 0);
    EXPECT_EQ(d->list_next, nullptr);
    // edit() must give the copy values of its own before the write, so the source still reads 1.
    d->complex_data.edit()[0].re = 99;
    EXPECT_EQ(v->complex_data[0].re, 1);
    EXPECT_EQ(vec_dup(nullptr), nullptr);
}

TEST(VecPlainName, PrefixCaseAndBlanks) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time"});
    struct Case {
        const char* name;
        const char* plain;
    };
    const Case cases[] = {
        {"V(Out)", "v(out)"}, {"tran1.V(1)", "v(1)"}, {"TRAN1.x", "x"},   {"ac1.x", "ac1.x"},
        {"  Vin  ", "vin"},   {"tran1. a ", "a"},     {"a.b.c", "a.b.c"}, {"tran1.a.b", "a.b"},
    };
    // The prefix goes when it names the vector's own plot, in any case. For a vector of tran1,
    // "ac1.x" therefore stays whole, and "tran1.a.b" loses its first part alone. Blanks are
    // trimmed after the prefix is cut, so "tran1. a " gives "a".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = real_vector(c.name, {1});
        // Setting the pointer is enough to test the name; the vector isn't stored in the plot, and
        // v still owns it.
        v->plot = tran;
        EXPECT_EQ(vec_plain_name(v.get()), c.plain);
    }
}

TEST(VecSame, SamePlotAndPlainName) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = add_plot(s, "Transient Analysis", {"time"});
    Plot* ac = add_plot(s, "AC Analysis", {"freq"});
    auto make = [](const char* name, Plot* p) {
        auto v = real_vector(name, {1});
        v->plot = p;
        return v;
    };
    auto a = make("tran1.Out", tran);
    auto b = make("out ", tran);
    auto c = make("out", ac);
    auto d = make("out2", tran);
    // Both names reduce to "out" in the same plot. The next two checks change one thing each:
    // first the plot, then the name.
    EXPECT_TRUE(vec_same(a.get(), b.get()));
    EXPECT_FALSE(vec_same(b.get(), c.get()));
    EXPECT_FALSE(vec_same(b.get(), d.get()));
    EXPECT_FALSE(vec_same(a.get(), nullptr));
}

TEST(VecRelease, NextCollectionFreesIt) {
    TestSession t;
    Session& s = t.session;
    add_plot(s, "Transient Analysis", {"time", "out"});
    Vector* newer = add_vector(s, "OUT");
    // "out" matches both "out" and "OUT", and the newest match is the one released. After the
    // collection has freed it, the same lookup finds the older vector again.
    vec_release(s, "out");
    EXPECT_FALSE(permanent(newer));
    EXPECT_TRUE(permanent(s.vec.current_plot->vectors[1].get()));
    vec_release(s, "nothing");
    vec_gc(s);
    EXPECT_EQ(plot_vector_names(s.vec.current_plot), (std::vector<std::string>{"time", "out"}));
    EXPECT_EQ(vec_lookup(s, "out"), s.vec.current_plot->vectors[1].get());
}

// natural_compare is checked by the sign of its result, not its size, so results are reduced to
// -1, 0 or 1.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(NaturalCompare, DigitRunsByValueAndLeadingPartsFirst) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // sign
    };
    const Case cases[] = {
        {"v2", "v10", -1},
        {"tran2", "tran10", -1},
        {"tran10", "tran2", 1},
        {"v", "vout", -1},
        {"vout", "v", 1},
        {"", "a", -1},
        {"same", "same", 0},
        {"v01", "v1", 0},
        {"a1b", "a1c", -1},
        {"a10b", "a9c", 1},
        {"x", "X", 1},
        {"a-1", "a1", -1},
        {"a:", "a1", 1},
        // Runs far beyond any integer type.
        {"n99999999999999999999", "n100000000000000000000", -1},
        {"n123456789012345678901234567890", "n123456789012345678901234567891", -1},
        {"n000000000000000000000000000007", "n7", 0},
    };
    // Digit runs count by value, so "a10b" follows "a9c" (10 > 9) before the letters are looked
    // at, and leading zeros don't matter. Other characters go by their code: "-" comes before the
    // digits, ":" after them, and "X" before "x". Each pair is also compared the other way round,
    // which must flip the sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(natural_compare(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(natural_compare(c.b, c.a)), -c.expected);
    }
}

TEST(NaturalCompare, IsAStrictWeakOrder) {
    const std::vector<std::string> texts = {"",      "a",    "a1",       "a01",  "a2",    "a10",
                                            "a1b",   "a1.5", "a-",       "a:",   "ab",    "b",
                                            "0",     "00",   "1",        "10",   "9z",    "v(1)",
                                            "v(10)", "v(2)", "v#branch", "tran", "tran1", "tran12"};
    // Sorting needs an order without cycles. All 24 * 24 * 24 = 13824 triples are tried, since a
    // fault between digit runs and other characters may show up in just a few of them.
    for (const std::string& a : texts)
        for (const std::string& b : texts)
            for (const std::string& c : texts) {
                bool ab = natural_compare(a, b) < 0, bc = natural_compare(b, c) < 0;
                if (ab && bc) {
                    SCOPED_TRACE(a + " < " + b + " < " + c);
                    EXPECT_LT(natural_compare(a, c), 0);
                }
                // Different texts can compare equal, as "a1" and "a01" or "0" and "00" do, so
                // equality has to carry over from pair to pair too.
                bool eab = natural_compare(a, b) == 0, ebc = natural_compare(b, c) == 0;
                if (eab && ebc) {
                    SCOPED_TRACE(a + " = " + b + " = " + c);
                    EXPECT_EQ(natural_compare(a, c), 0);
                }
            }
}

TEST(VecSortList, ByPlotThenName) {
    TestSession t;
    Session& s = t.session;
    // The counter gives the next plot its number. With 2 and 10, sorting the names as plain text
    // would put tran10 before tran2.
    s.vec.plot_counter = 2;
    Plot* tran2 = add_plot(s, "Transient Analysis", {"v10", "v2"});
    s.vec.plot_counter = 10;
    Plot* tran10 = add_plot(s, "Transient Analysis", {"v1"});
    Vector* a = tran10->vectors[0].get();
    Vector* b = tran2->vectors[0].get();
    Vector* c = tran2->vectors[1].get();
    a->list_next = b;
    b->list_next = c;
    // The list goes in as tran10.v1, tran2.v10, tran2.v2 and comes out reversed. Its head changes,
    // so a caller must go on with the returned pointer and not with a.
    Vector* sorted = vec_sort_list(a);
    EXPECT_EQ(list_names(sorted), (std::vector<std::string>{"tran2.v2", "tran2.v10", "tran10.v1"}));
    EXPECT_EQ(vec_sort_list(nullptr), nullptr);
    // The sort linked c to the others. The links are cut so that a stands alone, and a list of one
    // must come back as it is.
    c->list_next = nullptr;
    a->list_next = nullptr;
    EXPECT_EQ(vec_sort_list(a), a);
}

TEST(VecSplitDims, MembersTakeConsecutiveRuns) {
    TestSession t;
    Session& s = t.session;
    add_plot(s, "Transient Analysis", {"time"});
    std::vector<double> values(30);
    // Each value equals its position, so a member's first value tells where its run begins.
    for (int i = 0; i < 30; i++) values[i] = i;
    auto src = real_vector("w", values);
    src->num_dims = 3;
    src->dims[0] = 2;
    src->dims[1] = 3;
    src->dims[2] = 5;
    src->type = 3;
    src->grid_type = GridType::LogLog;
    src->default_color = "blue";
    src->scale = s.vec.current_plot->scale;
    Vector* w = vec_new(s, std::move(src));

    // The last dimension is the member length, 5, and the others count the members, 2 * 3 = 6.
    // Member w[i][j] is number k = 3 * i + j, so w[1][2] has k = 5 and holds the values 25 to 29.
    Vector* list = vec_split_dims(s, w);
    std::vector<std::string> names;
    int k = 0;
    for (Vector* m = list; m; m = m->list_next, k++) {
        SCOPED_TRACE(m->name);
        names.push_back(m->name);
        EXPECT_EQ(m->length(), 5);
        EXPECT_EQ(m->num_dims, 1);
        EXPECT_EQ(m->type, 3);
        EXPECT_EQ(m->grid_type, GridType::LogLog);
        EXPECT_EQ(m->default_color, "");
        EXPECT_EQ(m->scale, w->scale);
        EXPECT_EQ(m->plot, s.vec.current_plot);
        EXPECT_FALSE(permanent(m));
        ASSERT_EQ(m->real_data.size(), 5u);
        EXPECT_EQ(m->real_data[0], 5 * k);
        EXPECT_EQ(m->real_data[4], 5 * k + 4);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"w[0][0]", "w[0][1]", "w[0][2]", "w[1][0]",
                                               "w[1][1]", "w[1][2]"}));
    // The members are temporary: the next command starts without them.
    vec_gc(s);
    EXPECT_EQ(plot_vector_names(s.vec.current_plot), (std::vector<std::string>{"time", "w"}));
}

// A 2 x 3 sweep against a scale of all six points was drawn with both members against the
// scale's first three values (and the members then stretched to six with a flat tail).
TEST(VecSplitDims, MembersRunAlongAScaleOfTheWholeLength) {
    TestSession t;
    Session& s = t.session;
    add_plot(s, "DC transfer characteristic", {"sweep"});
    auto scale = real_vector("v-sweep", {0, 1, 2, 3, 4, 5});
    scale->grid_type = GridType::XLog;
    Vector* sweep = vec_new(s, std::move(scale));
    auto src = real_vector("v(o)", {0, 1, 2, 10, 11, 12});
    src->num_dims = 2;
    src->dims[0] = 2;
    src->dims[1] = 3;
    src->scale = sweep;
    // The scale has 6 values, as many as the split vector, so it is cut like the data: member 0
    // runs along 0, 1, 2 and member 1 along 3, 4, 5.
    Vector* list = vec_split_dims(s, vec_new(s, std::move(src)));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->list_next, nullptr);
    int k = 0;
    for (Vector* m = list; m; m = m->list_next, k++) {
        SCOPED_TRACE(m->name);
        ASSERT_NE(m->scale, nullptr);
        ASSERT_NE(m->scale, sweep);
        EXPECT_EQ(m->scale->name, "v-sweep");
        EXPECT_EQ(m->scale->length(), 3);
        EXPECT_EQ(m->scale->grid_type, GridType::XLog);
        // The pieces of the scale are temporaries like the members, so vec_gc can remove them
        // together. They keep the name and grid type of the whole scale.
        EXPECT_FALSE(permanent(m->scale));
        EXPECT_EQ(m->scale->real_data, (std::vector<double>{3.0 * k, 3.0 * k + 1, 3.0 * k + 2}));
    }
    EXPECT_EQ(k, 2);
    // A scale of the member length (or of any other length) stays the members' scale.
    auto short_scale = real_vector("x", {7, 8, 9});
    // This scale has 3 values, not 6, so it isn't cut: both members point to x itself.
    Vector* x = vec_new(s, std::move(short_scale));
    auto other = real_vector("v(p)", {0, 1, 2, 3, 4, 5});
    other->num_dims = 2;
    other->dims[0] = 2;
    other->dims[1] = 3;
    other->scale = x;
    for (Vector* m = vec_split_dims(s, vec_new(s, std::move(other))); m; m = m->list_next)
        EXPECT_EQ(m->scale, x);
}

TEST(VecSplitDims, OtherVectorsComeBackAsTheyAre) {
    TestSession t;
    Session& s = t.session;
    struct Case {
        const char* what;
        int num_dims;
        std::vector<int> dims;
    };
    const Case cases[] = {
        {"one dimension", 1, {6}},
        {"no dimensions", 0, {}},
        {"sizes whose product is not the length", 2, {2, 4}},
        {"a zero size", 2, {0, 6}},
        {"a negative size", 2, {-2, -3}},
    };
    // Sizes 2 and 4 give 8, not 6. Sizes -2 and -3 do multiply to 6, so comparing the product with
    // the length isn't enough and the sign of each size has to count too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = real_vector("u", {1, 2, 3, 4, 5, 6});
        src->num_dims = c.num_dims;
        std::copy(c.dims.begin(), c.dims.end(), src->dims);
        Vector* u = vec_new(s, std::move(src));
        EXPECT_EQ(vec_split_dims(s, u), u);
        EXPECT_EQ(u->list_next, nullptr);
    }
    // One vector for each case and nothing more: no members were added to the plot on the way.
    EXPECT_EQ(s.vec.constants_plot->vectors.size(), std::size(cases));
}

}  // namespace
