// Every real rawfile of the shared test data, loaded and checked against what the file holds:
// plots, vectors, lengths, names, types, some values, and the exact reports of those that
// carry lines outside the format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"

namespace {

// One expected value. Index 0 is the scale, since the test wants the scale at the head of the
// list. For a real vector `im` has to be 0, because value_at supplies 0.0 for the missing part.
struct Probe {
    int vector;  // in list order
    int point;
    double re, im;
};

// What one plot must look like after the load. `length` and `real` are required of each vector in
// the plot, while `scale_name` and `scale_type` are checked on vector 0 alone. With no probes,
// only the shape is checked.
struct RealPlot {
    // An owned string, because the names of stepped plots are put together at run time;
    // `scale_name` can stay a pointer since the tables below give it literals.
    std::string analysis_name;
    std::size_t vectors;
    int length;
    bool real;
    const char* scale_name;
    int scale_type;
    std::vector<Probe> probes;
};

// One file and its whole expected outcome. `plots` follows the file, whereas raw_read returns the
// last plot first; the test does the turning round, so rows here are never reversed by hand.
struct RealFile {
    const char* file;
    // Compared with the complete text of the reports, so an empty string demands a silent load. It
    // owns its text because one row is built from a temporary string, whose characters would be
    // gone by the time the test compares them.
    std::string reports;
    std::vector<RealPlot> plots;  // in file order; none when the load is refused
};

// All features of the dialect share one line, in a fixed order. The two binary files of this
// dialect show other features and spell out their own line in the table.
const char* kOtherText =
    "Note: rawfile dialect of another writer: flag forward, flag log, Offset: lines\n";
// Expected once per file, although the files that use it hold three plots.
const char* kVersionLines = "Note: rawfile dialect of another writer: Version: lines\n";

// The same plots as the korva text twin; the values are compared separately.
std::vector<RealPlot> op_three() {
    // The three plots differ only in their values: for k = 2 the probes want 2, 2e-3 and -2e-3. A
    // product such as 3 * 1e-3 may miss the nearest double to 0.003 by a rounding step, which
    // EXPECT_DOUBLE_EQ tolerates (up to 4 units in the last place).
    std::vector<RealPlot> plots;
    for (int k = 1; k <= 3; k++) {
        plots.push_back({"Operating Point",
                         3,
                         1,
                         true,
                         "v(vdd)",
                         3,
                         {{0, 0, double(k), 0}, {1, 0, k * 1e-3, 0}, {2, 0, -k * 1e-3, 0}}});
    }
    return plots;
}

// The big-endian twin reads as its text (the byte order is found from the data).
std::vector<RealPlot> four_plots_typed_by_unit() {
    // Scale type 0 is expected throughout, even for the scales named freq and time. The transient
    // has no probes, so its values are compared only between the twins, in
    // BinaryTwinsMatchTheirText.
    return {
        {"DC Analysis `dc1'", 5, 1, true, "dummy", 0, {{1, 0, 0.0005, 0}, {3, 0, 0.5, 0}}},
        {"DC Analysis `dc2': VI = (0 -> 10)", 5, 51, true, "VI", 0, {{0, 50, 10, 0}}},
        {"AC Analysis `ac': freq = (1 Hz -> 1 GHz)", 5, 51, false, "freq", 0, {{0, 0, 1, 0}}},
        {"Transient Analysis `tran': time = (0 s -> 5 ns)", 5, 56, true, "time", 0, {}},
    };
}

std::string big_endian_four_plot_reports() {
    // Built from the same table as the plots, so the names in the warnings follow any change
    // there. One warning is due per plot, in file order, which makes four lines.
    std::string r;
    for (const RealPlot& p : four_plots_typed_by_unit()) {
        r += "Warning: plot " + p.analysis_name + " read as big-endian data\n";
    }
    return r;
}

// The ten analyses; the last announces no points and holds one.
std::vector<RealPlot> ten_analyses() {
    // The columns in which the ten plots differ. Scale type 0 and the empty probe list are the
    // same for all and are filled in by the loop below.
    struct Shape {
        const char* name;
        std::size_t vectors;
        int length;
        bool real;
        const char* scale;
    };
    const Shape kShapes[] = {
        {"dcop", 105, 1, true, "dummy"}, {"dcmatch", 43, 1, true, "dummy"},
        {"stb", 2, 501, false, "freq"},  {"tran", 105, 385, true, "time"},
        {"noise", 48, 51, true, "freq"}, {"dc1", 105, 501, true, "vid"},
        {"xf", 10, 601, false, "freq"},  {"ac", 15, 1501, false, "vicm"},
        {"dc3", 105, 1, true, "dummy"},  {"dc4", 105, 1, true, "dummy"},
    };
    std::vector<RealPlot> plots;
    for (const Shape& s : kShapes)
        plots.push_back({s.name, s.vectors, s.length, s.real, s.scale, 0, {}});
    // Vector 104 is the last of 105, so the two probes together show that the row of the plot
    // announced as empty is read to its end with its columns in place. They are set after the loop
    // because no other plot here has any.
    plots.back().probes = {{1, 0, -5.53446539736028, 0}, {104, 0, 1.5955218619718, 0}};
    return plots;
}

// Three steps of 15353 points; the binary twin's time column holds no times (three repeating
// words, as its writer left them), and its other columns match the text.
std::vector<RealPlot> steps_with_version_lines(bool text) {
    // `text` tells which twin is meant. Shape, names and types are the same for both; only the
    // probes depend on it.
    std::vector<RealPlot> plots;
    const char* kTemps[] = {"-10", "0", "10"};
    for (int k = 0; k < 3; k++) {
        // The name is compared character by character, double spaces included. For k = 0 it reads
        // "Step Analysis: Step 1 of 3 params:  name = TEMP value = -10  Transient Analysis".
        std::string name = std::string("Step Analysis: Step ") + std::to_string(k + 1) +
                           " of 3 params:  name = TEMP value = " + kTemps[k] +
                           "  Transient Analysis";
        // The text gives nine digits, so its value lies about 2.9e-10 from the binary one. That is
        // far beyond the few last places EXPECT_DOUBLE_EQ allows, hence a constant for each twin.
        plots.push_back({name,
                         3,
                         15353,
                         true,
                         "time",
                         1,
                         {{1, 1, text ? 6.27905195e-01 : 0.6279051952931337, 0}}});
        // Only the text can be probed for a time. For the same reason this pair would fail as a
        // row of kTwins, where the scale is compared like any other vector.
        if (text) plots.back().probes.push_back({0, 1, 1e-9, 0});
    }
    return plots;
}

// Each step yields two plots, the operating point first, so the order is DC, AC, DC, AC, DC, AC.
// The one-point DC plots are real but still have "frequency" of type 2 as their scale, like the
// complex sweeps beside them.
std::vector<RealPlot> stepped_ac_plots() {
    std::vector<RealPlot> plots;
    const char* kTemps[] = {"-10", "0", "10"};
    for (int k = 0; k < 3; k++) {
        // Ends in two spaces, to which the kind of analysis is appended directly.
        std::string step = std::string("Step Analysis: Step ") + std::to_string(k + 1) +
                           " of 3 params:  name = TEMP value = " + kTemps[k] + "  ";
        plots.push_back({step + "DC operating point", 3, 1, true, "frequency", 2, {}});
        plots.push_back({step + "AC Analysis", 3, 71, false, "frequency", 2, {{0, 0, 100, 0}}});
    }
    return plots;
}

// The table behind EveryFileLoadsAsItsWriterMeant; a new file needs its exact reports and a row
// for each plot. Tiny imaginary parts are meant to survive: 3.384349674012539e-321 is 685 times
// the smallest double, so a reader that flushed it to 0 would fail. In the 32-bit file the
// expected signals pass through a float literal, but the times do not: 0.005 held as a float would
// be about 1e-10 off.
std::vector<RealFile> real_files() {
    return {
        {"k-dc-sweep-empty-name.ascii.raw",
         "Error: bad var line \t1\t\tvoltage\n",
         {{"DC transfer characteristic",
           48,
           181,
           true,
           "v-sweep",
           3,
           {{0, 180, 1.800000000000001, 0}}}}},
        {"k-rc-ac-dc-tran.ascii.raw",
         "",
         {{"AC Analysis", 4, 181, false, "frequency", 2, {{0, 0, 1, 3.384349674012539e-321}}},
          {"DC transfer characteristic", 4, 11, true, "v(v-sweep)", 3, {}},
          {"Transient Analysis", 4, 5008, true, "time", 1, {{0, 5007, 5e-9, 0}}}}},
        {"k44-ac-sens-102-vectors.ascii.raw",
         "",
         {{"Sensitivity Analysis",
           102,
           31,
           false,
           "frequency",
           2,
           {{0, 0, 100, 5.215019343867527e-310}}}}},
        {"k44-ac.ascii.raw", "", {{"AC Analysis", 4, 51, false, "frequency", 2, {{1, 0, 1, 0}}}}},
        {"k44-ac.bin.raw", "", {{"AC Analysis", 4, 51, false, "frequency", 2, {{1, 0, 1, 0}}}}},
        {"k44-noise-two-plots.ascii.raw",
         "",
         {{"Noise Spectral Density Curves",
           3,
           401,
           true,
           "frequency",
           2,
           {{0, 0, 1e3, 0}, {1, 0, 3.007634291255417e-15, 0}}},
          {"Integrated Noise", 2, 1, true, "v(onoise_total)", 3, {}}}},
        {"k44-op-three-plots.ascii.raw", "", op_three()},
        {"k44-op-three-plots.bin.raw", "", op_three()},
        {"lt-ac-crlf.ascii.raw",
         kOtherText,
         {{"AC Analysis",
           6,
           51,
           false,
           "frequency",
           2,
           {{1, 0, 9.999605231408795e-01, -6.282937266758386e-03}, {0, 50, 1e5, 0}}}}},
        {"lt-rl-ac.ascii.raw",
         kOtherText,
         {{"AC Analysis",
           6,
           1330,
           false,
           "frequency",
           2,
           {{2, 0, 9.994860591432502, -3.766090627609992e-02},
            {1, 1, 10, -6.938893903907228e-18}}}}},
        // The time values carry a mark in their sign, which is dropped.
        {"lt-rl-tran-double.bin.raw",
         "Note: rawfile dialect of another writer: UTF-16 header, flag double, flag forward, "
         "Offset: lines\n",
         {{"Transient Analysis",
           6,
           3377,
           true,
           "time",
           1,
           {{0, 1, 1.5733597039962542e-06, 0},
            {1, 1, 0.005931425903650758, 0},
            {0, 3376, 1, 0},
            {5, 3376, 1.0750095829924164, 0}}}}},
        {"lt-tran-float32.bin.raw",
         "Note: rawfile dialect of another writer: UTF-16 header, flag forward, Offset: lines, "
         "32-bit float values\n",
         {{"Transient Analysis",
           6,
           21,
           true,
           "time",
           1,
           {{0, 2, 0.00011322831570901455, 0},
            {1, 1, double(5.0004859986074734e-06f), 0},
            {3, 2, double(-0.0008929501054808497f), 0},
            {0, 20, 0.005, 0}}}}},
        {"spectre-rc-four-plots-bigendian.bin.raw", big_endian_four_plot_reports().c_str(),
         four_plots_typed_by_unit()},
        {"spectre-rc-four-plots.ascii.raw", "", four_plots_typed_by_unit()},
        {"spectre-ten-analyses.ascii.raw", "Warning: plot dc4 announces 0 points and holds 1\n",
         ten_analyses()},
        {"xyce-ac-step-six-plots.ascii.raw", "", stepped_ac_plots()},
        {"xyce-ac.ascii.raw",
         "",
         {{"AC Analysis",
           4,
           51,
           false,
           "frequency",
           2,
           {{1, 0, 1, 0}, {2, 0, 9.99960523e-01, -6.28293727e-03}, {0, 1, 1.25892541, 0}}}}},
        {"xyce-dc-unknown-type.ascii.raw",
         "",
         {{"DC transfer characteristic",
           4,
           101,
           true,
           "sweep",
           3,
           {{1, 50, 5, 0}, {2, 50, -0.5, 0}, {3, 50, 10, 0}}}}},
        {"xyce-tran-sens-trailing-csv.ascii.raw",
         "Warning: text after the last data section ignored, from line 68 on\n",
         {{"Transient Analysis",
           4,
           11,
           true,
           "time",
           1,
           {{0, 10, 1, 0}, {3, 10, -5.00001243e-01, 0}}}}},
        {"xyce2013-ac.ascii.raw",
         "",
         {{"AC Analysis", 3, 71, false, "FREQUENCY", 2, {{0, 0, 100, 0}}}}},
        {"xyce2013-ac.bin.raw",
         "",
         {{"AC Analysis", 3, 71, false, "FREQUENCY", 2, {{0, 0, 100, 0}}}}},
        {"xyce6-tran-step-version-line.ascii.raw", kVersionLines, steps_with_version_lines(true)},
        {"xyce6-tran-step-version-line.bin.raw", kVersionLines, steps_with_version_lines(false)},
    };
}

// Lets probes and twin comparisons treat both kinds of vector alike by giving a real value the
// imaginary part 0. The index is not checked, so `j` must lie within the vector.
Complex value_at(const Vector* v, int j) {
    if (v->is_real()) return Complex{v->real_data[static_cast<std::size_t>(j)], 0.0};
    return v->complex_data[static_cast<std::size_t>(j)];
}

// Walks the table and compares from the outside in: reports, number of plots, then names, shapes
// and probes of each plot. Mismatches that leave the later steps meaningful use EXPECT, so one run
// shows as many as possible; the counts that later indexing relies on use ASSERT, which ends the
// whole test.
TEST(RealFiles, EveryFileLoadsAsItsWriterMeant) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    // When the test is not skipped, an unset directory fails here, before it can show up as a
    // failed load of each file in turn.
    ASSERT_FALSE(testdata_dir().empty());
    for (const RealFile& f : real_files()) {
        SCOPED_TRACE(f.file);
        // A session per file starts with an empty sink, so the reports compared below come from
        // this file alone.
        TestSession t;
        std::vector<std::unique_ptr<Plot>> plots =
            raw_read(t.session, testdata_dir() + "/" + f.file);
        EXPECT_EQ(t.sink.reports(), f.reports);
        ASSERT_EQ(plots.size(), f.plots.size());
        for (std::size_t i = 0; i < f.plots.size(); i++) {
            const RealPlot& want = f.plots[i];
            // Turns the reader's order round: with three plots, i = 0 takes plots[2] and i = 2
            // takes plots[0].
            const Plot& p = *plots[plots.size() - 1 - i];
            SCOPED_TRACE(want.analysis_name);
            EXPECT_EQ(p.analysis_name, want.analysis_name);
            std::vector<Vector*> v = list_order(p);
            // Has to stop the test, because v[0] and the probes' vector numbers index this list.
            ASSERT_EQ(v.size(), want.vectors);
            // Compares pointers: the scale must be the very vector at the head of the list, not a
            // second one of the same name.
            EXPECT_EQ(p.scale, v[0]);
            EXPECT_EQ(v[0]->name, want.scale_name);
            EXPECT_EQ(v[0]->type, want.scale_type);
            for (Vector* x : v) {
                EXPECT_EQ(x->length(), want.length) << x->name;
                EXPECT_EQ(x->is_real(), want.real) << x->name;
            }
            for (const Probe& pr : want.probes) {
                SCOPED_TRACE(v[pr.vector]->name);
                Complex c = value_at(v[pr.vector], pr.point);
                // Allows 4 units in the last place, so the probes can be given as decimal literals
                // or as computed products.
                EXPECT_DOUBLE_EQ(c.re, pr.re);
                EXPECT_DOUBLE_EQ(c.im, pr.im);
            }
        }
    }
}

// What the notes on the files single out, beyond shapes and values.
TEST(RealFiles, NotableDetails) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    TestSession t;
    // All files of this test load into one session. Their notes pile up in its sink, which does no
    // harm because this test never looks at the reports.
    auto load = [&](const char* name) { return raw_read(t.session, testdata_dir() + "/" + name); };

    // The korva banner before "Plotname:" belongs to the plot, and is not run.
    auto ac = load("k44-ac.ascii.raw");
    ASSERT_EQ(ac.size(), 1u);
    // The trailing space is part of the expected word: the text of the line is kept as it stands.
    EXPECT_EQ(wlist_to_array(ac[0]->commands), std::vector<std::string>{"korva32-44.2, Build "});
    EXPECT_EQ(list_order(*ac[0])[0]->grid_type, GridType::XLog);

    // Each plot of the three has its own banner, even where it follows the data of the one
    // before.
    auto op = load("k44-op-three-plots.bin.raw");
    ASSERT_EQ(op.size(), 3u);
    // Exactly one each: banners that ran on from plot to plot would give counts of 1, 2 and 3.
    for (const auto& p : op) EXPECT_EQ(p->commands.size(), 1u);
    // op[0] is the last plot of the file, the one whose header comes after the data of two others.
    EXPECT_EQ(names_of(*op[0]), (std::vector<std::string>{"v(vdd)", "i(@r1[i])", "i(v6)"}));

    // Only the first plot of the stepped run has Title and Date lines; all six share them.
    auto steps = load("xyce-ac-step-six-plots.ascii.raw");
    ASSERT_EQ(steps.size(), 6u);
    for (const auto& p : steps) {
        EXPECT_EQ(p->title, "AC test of -r output ASCII format with .STEP");
        EXPECT_EQ(p->date, "Wed Jul 10 09:18:29 2013");
    }

    auto dc = load("k-dc-sweep-empty-name.ascii.raw");
    ASSERT_EQ(dc.size(), 1u);
    std::vector<Vector*> v = list_order(*dc[0]);
    // The line reported as bad in the table still yields a vector: it gets a made-up name and
    // keeps type 3, the type of its word "voltage".
    EXPECT_EQ(v[1]->name, "unnamed1");
    EXPECT_EQ(v[1]->type, 3);
    // Adds 1 for each vector without dimensions. The plot has 48 vectors, so the total of 48 means
    // that none has any.
    int without_dims = 0;
    for (Vector* x : v) without_dims += x->num_dims == 0;
    EXPECT_EQ(without_dims, 48);

    // Header lines ended by CR LF keep no CR; the other writer's banner is kept, not run.
    auto crlf = load("lt-ac-crlf.ascii.raw");
    ASSERT_EQ(crlf.size(), 1u);
    EXPECT_EQ(
        crlf[0]->title,
        "C:\\users\\meeee\\Documents\\workspace\\korvalib\\examples\\testfiles\\ac_ltkorva.net");
    EXPECT_EQ(crlf[0]->date, "Tue Feb 11 20:42:56 2025");
    EXPECT_EQ(crlf[0]->analysis_name, "AC Analysis");
    EXPECT_EQ(wlist_to_array(crlf[0]->commands),
              std::vector<std::string>{"Linear Technology Corporation LTkorva"});
    // The UTF-16 header's names read as any other.
    auto f32 = load("lt-tran-float32.bin.raw");
    ASSERT_EQ(f32.size(), 1u);
    EXPECT_EQ(names_of(*f32[0]),
              (std::vector<std::string>{"time", "V(out)", "V(in)", "I(Vin)", "I(C1)", "I(R1)"}));
    EXPECT_EQ(f32[0]->date, "Wed Jul 23 18:42:39 2025");

    EXPECT_EQ(names_of(*load("xyce-ac.ascii.raw")[0]),
              (std::vector<std::string>{"frequency", "IN", "OUT", "VIN#branch"}));
    // The loaded plots live only to the end of this statement, so the type has to be read within
    // it; a Vector pointer kept from here would dangle. Type 0 is the one the writer names
    // "notype".
    EXPECT_EQ(list_order(*load("xyce-dc-unknown-type.ascii.raw")[0])[3]->type, 0);
}

// Binary files and their text twins hold the same numbers, to the digits the text gives.
TEST(RealFiles, BinaryTwinsMatchTheirText) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    // Two files of the same plots, in the same order, and the relative difference allowed between
    // them.
    struct Twin {
        const char* text;
        const char* binary;
        double tolerance;  // relative: the text's digits
    };
    const Twin kTwins[] = {
        {"k44-ac.ascii.raw", "k44-ac.bin.raw", 1e-15},
        {"k44-op-three-plots.ascii.raw", "k44-op-three-plots.bin.raw", 1e-15},
        {"xyce2013-ac.ascii.raw", "xyce2013-ac.bin.raw", 1e-8},
        {"spectre-rc-four-plots.ascii.raw", "spectre-rc-four-plots-bigendian.bin.raw", 1e-14},
    };
    for (const Twin& tw : kTwins) {
        SCOPED_TRACE(tw.binary);
        TestSession t;
        // Both lists come back last plot first, so equal indices still pair the same plots.
        auto a = raw_read(t.session, testdata_dir() + "/" + tw.text);
        auto b = raw_read(t.session, testdata_dir() + "/" + tw.binary);
        ASSERT_EQ(a.size(), b.size());
        // Two failed loads would also have equal counts, and the loops below would then pass
        // without comparing anything.
        ASSERT_FALSE(a.empty());
        for (std::size_t i = 0; i < a.size(); i++) {
            std::vector<Vector*> va = list_order(*a[i]), vb = list_order(*b[i]);
            ASSERT_EQ(va.size(), vb.size());
            for (std::size_t k = 0; k < va.size(); k++) {
                ASSERT_EQ(va[k]->length(), vb[k]->length());
                for (int j = 0; j < va[k]->length(); j++) {
                    Complex x = value_at(va[k], j), y = value_at(vb[k], j);
                    // The larger part sets the allowance for both. With 1e-15 and a value of (1,
                    // 1e-20), the imaginary part may be off by 1e-15, which is noise beside the
                    // real part.
                    double scale = std::max(std::abs(x.re), std::abs(x.im));
                    // The added 1e-300 matters at and near zero, where the product is 0 or
                    // underflows: a 0 in the text may then face a tiny binary value without
                    // failing.
                    EXPECT_NEAR(x.re, y.re, scale * tw.tolerance + 1e-300) << va[k]->name << j;
                    EXPECT_NEAR(x.im, y.im, scale * tw.tolerance + 1e-300) << va[k]->name << j;
                }
            }
        }
    }
}

}  // namespace
