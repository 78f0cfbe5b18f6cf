/*
 * Feeds small hand-written rawfiles to the reader and checks the plots, the vectors and the exact
 * text of the reports. Input mostly goes through load_text, which makes a scratch file, runs
 * raw_read on it and hands back both results; tests that need session state or a special file call
 * raw_read or db_load_file themselves. Plots come back last first, so index 0 is the last plot in
 * the file, while list_order puts a plot's vectors back in the order of the variable section. A
 * check of the plot or vector count comes before indexing in many tests, because ASSERT ends the
 * test there and EXPECT would go on into a missing element.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "interp/variables.h"
#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"

namespace {

// Ends just after the plot name, so a plot is already open and the text appended can go straight
// on with flags, options or a variable section. It has no "Flags:" line, which leaves the layout
// complex until the appended text says otherwise.
const std::string kHead = "Title: t\nDate: d\nPlotname: Transient Analysis\n";

// One file mixes the spellings a header and a text section may use: a CR before the newline, two
// blanks inside the date, tabs or blanks between fields, values of a point spread over lines, a
// leading plus and a hexadecimal number.
TEST(RawRead, HeaderEntriesAndTextValues) {
    TestSession t;
    Loaded l = load_text(t,
                         "Title: my circuit\r\n"
                         "Date: Sat Aug 16 10:55:15  1986\n"
                         "Plotname: Transient Analysis\n"
                         "Flags: real\n"
                         "No. Variables: 3\n"
                         "No. Points: 2\n"
                         "Command: one\n"
                         "Command: two\n"
                         "Variables: 0 time time\n"
                         "\t1\tout\tvoltage min=-1.5 max=2e3 color=red grid=3 plot=2\n"
                         " 2 2 current scale=OUT\n"
                         "Values:\n"
                         " 0 1.0e-3\n\t-2.5\n\t3\n\n"
                         " 1 2.0e-3 +4 0x1p3\n");
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 1u);
    Plot& p = *l.plots[0];
    EXPECT_EQ(p.title, "my circuit");
    EXPECT_EQ(p.date, "Sat Aug 16 10:55:15  1986");
    EXPECT_EQ(p.analysis_name, "Transient Analysis");
    EXPECT_EQ(wlist_to_array(p.commands), (std::vector<std::string>{"one", "two"}));
    // The third entry is named just "2" and is a current, so it comes back as "A(2)"; "time" and
    // "out" keep their names.
    EXPECT_EQ(names_of(p), (std::vector<std::string>{"time", "out", "A(2)"}));
    std::vector<Vector*> v = list_order(p);
    // No entry asks for a scale of the whole plot, so it is the first vector of the section.
    EXPECT_EQ(p.scale, v[0]);
    const int kTypes[] = {1, 3, 4};
    // The file holds values point by point, these lists hold them vector by vector. Point 1 reads
    // 2.0e-3, +4 and 0x1p3, which is 1 times 2 to the 3rd, so 8 ends up last in the third list.
    const std::vector<double> kValues[] = {{1e-3, 2e-3}, {-2.5, 4}, {3, 8}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(v[i]->name);
        EXPECT_EQ(v[i]->type, kTypes[i]);
        // The mask leaves out the limit flags, which only "out" carries; without it the same
        // expectation could not serve all three vectors.
        EXPECT_EQ(v[i]->flags & (FLAG_REAL | FLAG_COMPLEX | FLAG_PERMANENT),
                  FLAG_REAL | FLAG_PERMANENT);
        EXPECT_EQ(v[i]->length(), 2);
        EXPECT_EQ(v[i]->real_data, kValues[i]);
        EXPECT_EQ(v[i]->plot, &p);
    }
    // The flags tell whether a limit was given at all, since a limit of 0 could not be told from
    // an absent one by its value.
    EXPECT_EQ(v[1]->flags & (FLAG_MIN_SET | FLAG_MAX_SET), FLAG_MIN_SET | FLAG_MAX_SET);
    EXPECT_EQ(v[1]->min_value, -1.5);
    EXPECT_EQ(v[1]->max_value, 2e3);
    EXPECT_EQ(v[1]->default_color, "red");
    // grid= and plot= are given as numbers in the file and come back as enum values: 3 as XLog and
    // 2 as Points.
    EXPECT_EQ(v[1]->grid_type, GridType::XLog);
    EXPECT_EQ(v[1]->plot_type, PlotType::Points);
    EXPECT_EQ(v[0]->flags & (FLAG_MIN_SET | FLAG_MAX_SET), 0);
    EXPECT_EQ(v[0]->scale, nullptr);
    EXPECT_EQ(v[2]->scale, v[1]);  // scale names are matched in any case
}

// All three forms must give the same two vectors. The last one has blanks and a CR after the
// colon, which must not be taken for an empty first entry: that would shift the names and leave an
// entry over.
TEST(RawRead, FirstEntryOnOrBelowTheVariablesLine) {
    const char* kForms[] = {"Variables: 0 time time\n", "Variables:\n 0 time time\n",
                            "Variables:   \r\n0\ttime\ttime\n"};
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        Loaded l = load_text(kHead + "Flags: real\nNo. Variables: 2\nNo. Points: 1\n" + form +
                             " 1 v voltage\nValues:\n0 5 6\n");
        EXPECT_EQ(l.reports, "");
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(names_of(*l.plots[0]), (std::vector<std::string>{"time", "v"}));
        // In "0 5 6" the leading 0 is the point's index and no value, so time gets 5 and v gets 6.
        EXPECT_EQ(list_order(*l.plots[0])[1]->real_data, std::vector<double>{6});
    }
}

// One variable entry, put between two good ones, with the name, type number and reports it must
// lead to.
struct EntryCase {
    const char* entry;
    const char* name;
    int type;
    const char* reports;
};

// A name that starts with a digit is wrapped by its type, so "3" as a voltage becomes "V(3)" and
// "1x" as a time "S(1x)", but stays bare with notype. Type names match in any case, and an unknown
// one gives type 0 without a report. An entry without a name is called "unnamed" plus its own
// index, as in "unnamed7" for "7"; the empty line has no index and takes its place in the section,
// 1.
TEST(RawRead, EntryNamesAndTypes) {
    const EntryCase kCases[] = {
        {"1 3 voltage", "V(3)", 3, ""},
        {"1 3 notype", "3", 0, ""},
        {"1 7 current", "A(7)", 4, ""},
        {"1 1x time", "S(1x)", 1, ""},
        {"1 x Voltage", "x", 3, ""},
        {"1 x none", "x", 0, ""},
        {"1 x bogus", "x", 0, ""},
        {"1 x", "x", 0, "Error: bad var line 1 x\n"},
        {"\t1\t\tvoltage", "unnamed1", 3, "Error: bad var line \t1\t\tvoltage\n"},
        {"7", "unnamed7", 0, "Error: bad var line 7\n"},
        {"", "unnamed1", 0, "Error: bad var line \n"},
    };
    for (const EntryCase& c : kCases) {
        SCOPED_TRACE(c.entry);
        // The tested entry is the middle one of three, so a reader that skipped a bad line would
        // take "last" for it and run out of entries.
        Loaded l = load_text(kHead +
                             "Flags: real\nNo. Variables: 3\nNo. Points: 1\nVariables: 0 t time\n" +
                             c.entry + "\n2 last voltage\nValues:\n0 1 2 3\n");
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        std::vector<Vector*> v = list_order(*l.plots[0]);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[1]->name, c.name);
        EXPECT_EQ(v[1]->type, c.type);
        // A bad entry keeps its column: the values after it stay in place.
        EXPECT_EQ(v[1]->real_data, std::vector<double>{2});
        EXPECT_EQ(v[2]->real_data, std::vector<double>{3});
    }
}

// The parameters put after one entry and what must come of them. A limit whose flag is not set is
// expected to be 0, and dropped dimensions show as a count of 0 with an empty list.
struct ParamCase {
    const char* params;
    const char* reports;
    int flags;  // FLAG_MIN_SET | FLAG_MAX_SET expected
    double min, max;
    int num_dims;
    std::vector<int> dims;
};

// A limit that can't be read is reported but still sets its flag, with the value 0. Dimensions are
// kept when their product is the number of points: 2,,3 and 1x2x3 both make 6, while 4,2 makes 8
// and is dropped with a warning. Nine dimensions are dropped although their product is 6, and
// dims=0 leaves none without a warning.
TEST(RawRead, EntryParameters) {
    const ParamCase kCases[] = {
        {"min=abc", "Error: bad arg min=abc\n", FLAG_MIN_SET, 0, 0, 0, {}},
        {"MAX=1.5e+000 Min=-inf", "", FLAG_MIN_SET | FLAG_MAX_SET, -INFINITY, 1.5, 0, {}},
        {"max=", "Error: bad arg max=\n", FLAG_MAX_SET, 0, 0, 0, {}},
        {"dims=2,,3", "", 0, 0, 0, 2, {2, 3}},
        {"dims=0", "", 0, 0, 0, 0, {}},
        {"dims=6", "", 0, 0, 0, 1, {6}},
        {"dims=1x2x3", "", 0, 0, 0, 3, {1, 2, 3}},
        {"dims=4,2",
         "Warning: dimensions of v do not match its 6 points; dims dropped\n",
         0,
         0,
         0,
         0,
         {}},
        {"dims=1,1,1,1,1,1,1,1,6",
         "Warning: more than 8 dimensions in dims=1,1,1,1,1,1,1,1,6 of v; dims dropped\n",
         0,
         0,
         0,
         0,
         {}},
        {"foo=1 bar", "Warning: bad var param foo=1\nWarning: bad var param bar\n", 0, 0, 0, 0, {}},
    };
    for (const ParamCase& c : kCases) {
        SCOPED_TRACE(c.params);
        // Six points give the dims cases more than one way to match: 6, 2 by 3 and 1 by 2 by 3.
        Loaded l = load_text(
            kHead + "Flags: real\nNo. Variables: 1\nNo. Points: 6\nVariables: 0 v voltage " +
            c.params + "\nValues:\n0 1\n1 2\n2 3\n3 4\n4 5\n5 6\n");
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        Vector* v = list_order(*l.plots[0])[0];
        EXPECT_EQ(v->flags & (FLAG_MIN_SET | FLAG_MAX_SET), c.flags);
        EXPECT_EQ(v->min_value, c.min);
        EXPECT_EQ(v->max_value, c.max);
        // Takes just the first num_dims entries of the vector's dims, so whatever stands after
        // them has no part in the comparison.
        EXPECT_EQ(std::vector<int>(v->dims, v->dims + v->num_dims), c.dims);
        EXPECT_EQ(v->num_dims, c.num_dims);
    }
}

// Lines put into a header and the layout that must follow: real says which one, and also picks the
// form of the values the test writes.
struct FlagsCase {
    const char* before;  // lines between "Plotname:" and "No. Variables:"
    bool real;
    const char* reports;
};

// Each text has "Flags: real" before its "Plotname:", yet the case with no further flags reads as
// complex: a new plot starts from the complex default and takes nothing over. Within a line the
// later word wins, so "complex Real" is real, and an unknown word is warned about without undoing
// the others.
TEST(RawRead, FlagsChooseTheLayout) {
    const FlagsCase kCases[] = {
        {"", false, ""},
        {"Flags: real\n", true, ""},
        {"Flags: COMPLEX\n", false, ""},
        {"Flags: complex Real\n", true, ""},
        {"Flags: real fast\n", true, "Warning: unknown flag fast\n"},
    };
    for (const FlagsCase& c : kCases) {
        SCOPED_TRACE(c.before);
        // The data has to match the layout, one number or a pair with a comma for each value. The
        // blank in "2, -3" checks that space after the comma is accepted.
        std::string values = c.real ? "0 1 2\n" : "0 1,0 2, -3\n";
        Loaded l =
            load_text(std::string("Flags: real\nPlotname: AC\n") + c.before +
                      "No. Variables: 2\nNo. Points: 1\nVariables: 0 f frequency\n1 v voltage\n"
                      "Values:\n" +
                      values);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        Vector* v = list_order(*l.plots[0])[1];
        EXPECT_EQ(v->is_real(), c.real);
        if (c.real) {
            EXPECT_EQ(v->real_data, std::vector<double>{2});
        } else {
            ASSERT_EQ(v->complex_data.size(), 1u);
            EXPECT_EQ(v->complex_data[0].re, 2);
            EXPECT_EQ(v->complex_data[0].im, -3);
        }
    }
}

// A binary section has no point indexes, so 2 points of 2 complex vectors are 8 doubles, real part
// first. Point 0 is f = 1+0i and v = 2+3i, point 1 is f = 10+0i and v = 4-5i.
TEST(RawRead, BinaryData) {
    Loaded l = load_text(kHead +
                         "Flags: complex\nNo. Variables: 2\nNo. Points: 2\n"
                         "Variables: 0 f frequency\n1 v voltage\nBinary:\n" +
                         doubles({1, 0, 2, 3, 10, 0, 4, -5}));
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 1u);
    std::vector<Vector*> v = list_order(*l.plots[0]);
    ASSERT_EQ(v[1]->complex_data.size(), 2u);
    EXPECT_EQ(v[0]->complex_data[1].re, 10);
    EXPECT_EQ(v[1]->complex_data[0].re, 2);
    EXPECT_EQ(v[1]->complex_data[0].im, 3);
    EXPECT_EQ(v[1]->complex_data[1].im, -5);
}

// Blank lines between plots are passed over. The single double of the second plot is followed by
// "Title:" without a newline, so the reader must take exactly 8 bytes there: one more or less
// would spoil the next header line.
TEST(RawRead, SeveralPlotsComeBackLastFirst) {
    TestSession t;
    Loaded l = load_text(t,
                         "Title: first\nPlotname: Transient Analysis\nFlags: real\n"
                         "No. Variables: 1\nNo. Points: 2\nVariables: 0 t time\nValues:\n0 1\n1 2\n"
                         "  \t\n\n"
                         "Plotname: DC transfer\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
                         "Variables: 0 s voltage\nBinary:\n" +
                             doubles({7}) +
                             "Title: third\nPlotname: AC Analysis\nFlags: real\nNo. Variables: 1\n"
                             "No. Points: 1\nVariables: 0 f frequency\nValues:\n0 9\n");
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 3u);
    const char* kNames[] = {"AC Analysis", "DC transfer", "Transient Analysis"};
    // The second plot has no "Title:" line of its own and keeps the one read before it, so "first"
    // stands twice.
    const char* kTitles[] = {"third", "first", "first"};
    const double kValue[] = {9, 7, 1};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(l.plots[i]->analysis_name, kNames[i]);
        EXPECT_EQ(l.plots[i]->title, kTitles[i]);
        EXPECT_EQ(list_order(*l.plots[i])[0]->real_data[0], kValue[i]);
    }
    // Without any "Date:" line every plot gets the same date text, the time of the load.
    EXPECT_FALSE(l.plots[0]->date.empty());
    EXPECT_EQ(l.plots[0]->date, l.plots[2]->date);
}

// A text that goes wrong, the reports it must give and the number of plots that must come back.
// The text is a std::string because binary doubles contain zero bytes, at which a C string would
// end.
struct FailureCase {
    const char* name;
    std::string text;
    const char* reports;
    std::size_t plots;
};

// Two kinds of failure are told apart by the plot count. A line that is no header line, or a
// section before any plot name, aborts the load and gives up even the plots already complete.
// Trouble within the data, an unknown scale or a misplaced option is reported, and the plot stays.
TEST(RawRead, FailuresAndTheirMessages) {
    const std::string good_plot =
        "Plotname: DC\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 x voltage\n"
        "Values:\n0 1\n";
    // Missing values are counted whole. In the short binary real case 2 vectors of 3 points need 6
    // values; 3 are there, the stray "abc" makes no fourth, so 3 are missing. In the short
    // imaginary case the third double is only half of a complex value, so 1 of 2 is missing. A
    // complex value without its comma is reported but counts as read, so no summary follows.
    const FailureCase kCases[] = {
        {"strange line", good_plot + "Junk: here\n" + good_plot,
         "Error: strange line in rawfile -- load aborted\nFILE:8: Junk: here\n", 0},
        {"blank before a keyword", " Title: x\n" + good_plot,
         "Error: strange line in rawfile -- load aborted\nFILE:1:  Title: x\n", 0},
        {"variables before a plot", "Variables: 0 x voltage\n" + good_plot,
         "Error: no plot name given\n", 0},
        {"values before a plot", "Values:\n" + good_plot, "Error: no plot name given\n", 0},
        {"binary before a plot", "Binary:\n" + good_plot, "Error: no plot name given\n", 0},
        {"option before a plot", "Option: x = 1\n" + good_plot, "Error: misplaced Command: line\n",
         1},
        {"no such scale",
         "Plotname: DC\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
         "Variables: 0 x voltage scale=nope\nValues:\n0 1\n",
         "Error: no such vector nope\n", 1},
        {"no data section", good_plot + "Plotname: Second\nNo. Variables: 0\n",
         "Warning: plot Second has no data, not loaded\n", 1},
        {"real value missing",
         "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: 2\n"
         "Variables: 0 x voltage\n1 y voltage\nValues:\n0 1 2\n1 3\n",
         "Error: bad rawfile\nError: data ends early, 1 values missing\n", 1},
        // The unreadable text stays where it is, and is then no header line either.
        {"real value unreadable",
         "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: 2\n"
         "Variables: 0 x voltage\n1 y voltage\nValues:\n0 1 2\n1 3 oops\n",
         "Error: bad rawfile\nError: data ends early, 1 values missing\n"
         "Error: strange line in rawfile -- load aborted\nFILE:9: oops\n",
         0},
        {"complex value without its comma",
         "Plotname: AC\nNo. Variables: 2\nNo. Points: 1\nVariables: 0 f frequency\n"
         "1 v voltage\nValues:\n0 1 2,3\n",
         "Error: bad rawfile, expected one item, got: 1\n", 1},
        {"complex value missing",
         "Plotname: AC\nNo. Variables: 1\nNo. Points: 2\nVariables: 0 f frequency\n"
         "Values:\n0 1,1\n1 \n",
         "Error: bad rawfile, expected one item, got: 0\n"
         "Error: data ends early, 1 values missing\n",
         1},
        {"binary real value short",
         "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: 3\n"
         "Variables: 0 x voltage\n1 y voltage\nBinary:\n" +
             doubles({1, 2, 3}) + "abc",
         "Error: bad rawfile, expected one item, got: 0\n"
         "Error: data ends early, 3 values missing\n",
         1},
        {"binary real part short",
         "Plotname: AC\nNo. Variables: 1\nNo. Points: 2\nVariables: 0 f frequency\n"
         "Binary:\n" +
             doubles({1, 2}),
         "Error: bad rawfile, expected one data item, got 0\n"
         "Error: data ends early, 1 values missing\n",
         1},
        {"binary imaginary part short",
         "Plotname: AC\nNo. Variables: 1\nNo. Points: 2\nVariables: 0 f frequency\n"
         "Binary:\n" +
             doubles({1, 2, 3}),
         "Error: bad rawfile\nError: data ends early, 1 values missing\n", 1},
        {"entries missing at the end",
         "Plotname: DC\nNo. Variables: 99999999999\nNo. Points: 1\nVariables: 0 x voltage\n",
         "Error: rawfile ends in the variables: 99999999998 of 99999999999 entries missing\n"
         "Warning: plot DC has no data, not loaded\n",
         0},
    };
    for (const FailureCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load_text(c.text);
        EXPECT_EQ(l.reports, c.reports);
        EXPECT_EQ(l.plots.size(), c.plots);
    }
}

// On Linux a directory can be opened for reading and fails only once it is read, so the second
// path checks that such a late error is reported too and not taken for an empty file.
TEST(RawRead, MissingFileNamesTheSystemError) {
    TestSession t;
    EXPECT_TRUE(raw_read(t.session, "/nonexistent/dir/x.raw").empty());
    EXPECT_EQ(t.sink.reports(), "/nonexistent/dir/x.raw: No such file or directory\n");
    // The sink gathers reports; clearing it keeps the first message out of the second comparison.
    t.sink.clear();
    EXPECT_TRUE(raw_read(t.session, "/tmp").empty());
    EXPECT_EQ(t.sink.reports(), "/tmp: Is a directory\n");
}

// A header announcing far more points than the file holds: nothing is allocated for the
// absent points; what is there stays loaded, and one summary counts the rest.
TEST(RawRead, AnnouncedPointsBeyondTheFile) {
    // An announced point count, the data that follows, the report of the first value not found and
    // the total missing in decimal digits. Points is text because one count is too big for 64
    // bits.
    struct Case {
        const char* points;
        std::string data;
        const char* first;
        const char* missing;
    };
    // Five values for two vectors: points 0 and 1 are complete and point 2 has only x. With
    // 999999999999 points announced that leaves 2 times 999999999999 minus 5, or 1999999999993,
    // missing.
    const std::string text = "Values:\n0 1 2\n1 3 4\n2 5";
    const std::string binary = "Binary:\n" + doubles({1, 2, 3, 4, 5});
    const char* kTextError = "Error: bad rawfile\n";
    const char* kBinaryError = "Error: bad rawfile, expected one item, got: 0\n";
    // Missing: y from point 2 on and x from point 3 on; a count past 64 bits saturates.
    const Case kCases[] = {
        {"999999999999", text, kTextError, "1999999999993"},
        {"999999999999", binary, kBinaryError, "1999999999993"},
        {"99999999999999999999999", text, kTextError, "18446744073709551615"},
        {"99999999999999999999999", binary, kBinaryError, "18446744073709551615"},
    };
    for (const Case& c : kCases) {
        // Only the start of the data goes into the trace, enough to tell text from binary without
        // printing raw bytes.
        SCOPED_TRACE(c.data.substr(0, 7) + c.points);
        Loaded l =
            load_text(std::string("Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: ") +
                      c.points + "\nVariables: 0 x voltage\n1 y voltage\n" + c.data);
        EXPECT_EQ(l.reports, std::string(c.first) + "Error: data ends early, " + c.missing +
                                 " values missing\n");
        ASSERT_EQ(l.plots.size(), 1u);
        std::vector<Vector*> v = list_order(*l.plots[0]);
        EXPECT_EQ(v[0]->length(), 3);
        EXPECT_EQ(v[0]->real_data, (std::vector<double>{1, 3, 5}));
        // y lacks its value at point 2 but is as long as x, filled up with 0, so both vectors of
        // the plot cover the same points.
        EXPECT_EQ(v[1]->length(), 3);
        EXPECT_EQ(v[1]->real_data, (std::vector<double>{2, 4, 0}));
        // The length alone would not show an oversized reservation; the capacity does, and it must
        // follow the data and not the announced count.
        EXPECT_LT(v[0]->real_data.capacity(), 4096u);
    }
}

// Later "Flags:" and "No. Points:" lines do not change how the vectors already made are read:
// here x is made complex (no flag yet) for 2 points, then z real for 3, and each point holds
// the values of the vectors that reach it.
TEST(RawRead, EachVectorKeepsItsOwnLayout) {
    // The last "Flags:" and "No. Points:" lines have no variable section after them, so no vector
    // takes them up.
    const std::string head = kHead +
                             "No. Variables: 1\nNo. Points: 2\nVariables: 0 x time\n"
                             "Flags: real\nNo. Points: 3\nVariables: 0 z voltage\n"
                             "Flags: complex\nNo. Points: 9\n";
    // Both forms hold the same 7 numbers. Point 0 is x = 1+2i and z = 3, point 1 is x = 4+5i and z
    // = 6, and point 2 has z = 7 alone because x ends after 2 points.
    const std::string kData[] = {
        "Values:\n0 1,2 3\n1 4,5 6\n2 7\n",
        "Binary:\n" + doubles({1, 2, 3, 4, 5, 6, 7}),
    };
    for (const std::string& data : kData) {
        SCOPED_TRACE(data.substr(0, 6));
        Loaded l = load_text(head + data);
        EXPECT_EQ(l.reports, "");
        ASSERT_EQ(l.plots.size(), 1u);
        std::vector<Vector*> v = list_order(*l.plots[0]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FALSE(v[0]->is_real());
        EXPECT_EQ(v[0]->length(), 2);
        ASSERT_EQ(v[0]->complex_data.size(), 2u);
        EXPECT_EQ(v[0]->complex_data[1].re, 4);
        EXPECT_EQ(v[0]->complex_data[1].im, 5);
        EXPECT_TRUE(v[1]->is_real());
        EXPECT_EQ(v[1]->length(), 3);
        EXPECT_EQ(v[1]->real_data, (std::vector<double>{3, 6, 7}));
        EXPECT_EQ(l.plots[0]->scale, v[1]);  // the first entry of the latest section
    }
}

// A command before a "Plotname:" waits for that plot, as "version 1f1" and "banner of the next"
// do. One after the last plot has none to wait for and goes to the last plot read.
TEST(RawRead, CommandsAreKeptAndOnlyVersionLinesRun) {
    TestSession t;
    Loaded l =
        load_text(t,
                  "Title: t\nCommand: version 1f1\nPlotname: DC\n"
                  "Command: set ran1\nCommand: version 1f2; set ran2\n"
                  "Flags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 x voltage\n"
                  "Values:\n0 1\n"
                  "Command: banner of the next\nPlotname: AC\nFlags: real\nNo. Variables: 1\n"
                  "No. Points: 1\nVariables: 0 f frequency\nValues:\n0 1\n"
                  "Command: left over\n");
    ASSERT_EQ(l.plots.size(), 2u);
    // Index 1 is the DC plot, the first in the file. The commands are kept in file order and word
    // for word, including the one with a semicolon.
    EXPECT_EQ(wlist_to_array(l.plots[1]->commands),
              (std::vector<std::string>{"version 1f1", "set ran1", "version 1f2; set ran2"}));
    EXPECT_EQ(wlist_to_array(l.plots[0]->commands),
              (std::vector<std::string>{"banner of the next", "left over"}));
    EXPECT_EQ(l.reports, "Note: rawfile is version 1f1 (current version is 3e2)\n");
    // cp_getvar needs somewhere to put a value; what counts here is that it finds neither
    // variable, so neither "set" was run, not even the one behind a version command.
    int flag = 0;
    EXPECT_FALSE(cp_getvar(t.session, "ran1", VAR_BOOL, &flag));
    EXPECT_FALSE(cp_getvar(t.session, "ran2", VAR_BOOL, &flag));
}

TEST(RawRead, StepLinesBelongToTheirPlot) {
    // Within a header the line is its plot's; before a "Plotname:" it waits for that plot.
    Loaded l = load_text(
        "Title: t\nPlotname: Transient Analysis\nStep: r1=1000\nFlags: real\n"
        "No. Variables: 1\nNo. Points: 1\nVariables: 0 time time\nValues:\n0 1\n"
        "Step: r1=2000 c1=1n\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 1\n"
        "No. Points: 1\nVariables: 0 time time\nValues:\n0 1\n"
        "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 1\n"
        "No. Points: 1\nVariables: 0 time time\nValues:\n0 1\n");
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 3u);
    EXPECT_EQ(l.plots[2]->step, "r1=1000");
    EXPECT_EQ(l.plots[1]->step, "r1=2000 c1=1n");
    // The last plot has no "Step:" line and must come back with an empty step: unlike a title, the
    // text isn't carried over from the plot before.
    EXPECT_EQ(l.plots[0]->step, "");
}

// An option without a value becomes a boolean, one with a number a real, and one in parentheses a
// list with an element for each word.
TEST(RawRead, OptionsAreParsedAsSetDoes) {
    Loaded l = load_text(kHead +
                         "Option: alpha = 5\nOption: beta\nOption: gamma = ( 1 two )\n"
                         "Flags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 x voltage\n"
                         "Values:\n0 1\n");
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 1u);
    const std::vector<Variable>& o = l.plots[0]->options;
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].name, "alpha");
    EXPECT_EQ(o[0].type, VAR_REAL);  // set stores every number as a real
    EXPECT_EQ(o[0].real, 5);
    EXPECT_EQ(o[1].name, "beta");
    EXPECT_EQ(o[1].type, VAR_BOOL);
    EXPECT_EQ(o[2].type, VAR_LIST);
    ASSERT_EQ(o[2].list.size(), 2u);
    EXPECT_EQ(o[2].list[1].string, "two");
}

// The text is one that aborts the load, so the streams have to be put back on the way out through
// an error as well.
TEST(RawRead, StreamsAreRestored) {
    TestSession t;
    TempFile sink;
    std::FILE* f = std::fopen(sink.path().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // All three are set to a file opened here, so a reader that put back some standard stream
    // instead of the session's own would be noticed.
    t.session.cp.in_stream = f;
    t.session.cp.out_stream = f;
    t.session.cp.err_stream = f;
    load_text(t, "Junk\n");
    EXPECT_EQ(t.session.cp.in_stream, f);
    EXPECT_EQ(t.session.cp.out_stream, f);
    EXPECT_EQ(t.session.cp.err_stream, f);
    std::fclose(f);
}

// A second variable section with no data after it: those vectors have no values and go; the
// ones that were read stay, and nothing points at what went.
TEST(RawRead, VectorsWithoutDataAreDropped) {
    Loaded l = load_text(kHead +
                         "Flags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 x voltage\n"
                         "Values:\n0 1\nVariables: 0 late voltage\n");
    EXPECT_EQ(l.reports, "Warning: vector late has no data, not loaded\n");
    ASSERT_EQ(l.plots.size(), 1u);
    EXPECT_EQ(names_of(*l.plots[0]), std::vector<std::string>{"x"});
    // A new variable section moves the plot's scale to its first entry, here "late". Once that
    // vector is dropped the scale must be x again, or it would point at a vector that is gone.
    EXPECT_EQ(l.plots[0]->scale, list_order(*l.plots[0])[0]);
}

// A load that fails, wherever in the file it fails, leaves the plots already loaded as they were.
TEST(RawRead, FailedLoadLeavesTheDatabaseAlone) {
    TestSession t;
    TempFile good(
        "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
        "Variables: 0 time time\nValues:\n0 4\n");
    db_load_file(t.session, good.path());
    ASSERT_NE(t.session.vec.current_plot, nullptr);
    // Kept to show that the current plot is still the same object after each failed load, and not
    // merely an equal one.
    Plot* before = t.session.vec.current_plot;
    std::size_t plots = t.session.vec.plot_list.size();
    // The failures come at different stages: after a whole plot has been read, at the first line
    // of a file that names no plot, and in bytes that are no rawfile at all. The first would show
    // a plot added too early.
    const char* kBad[] = {
        ("Plotname: AC\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 f frequency\n"
         "Values:\n0 1\nJunk\nPlotname: next\n"),
        "Variables: 0 f frequency\n",
        "\x01\x02\x03",
    };
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        TempFile f(bad);
        db_load_file(t.session, f.path());
        EXPECT_EQ(t.session.vec.plot_list.size(), plots);
        EXPECT_EQ(t.session.vec.current_plot, before);
        ASSERT_EQ(before->vectors.size(), 1u);
        EXPECT_EQ(before->vectors[0]->real_data, std::vector<double>{4});
    }
}

// A stream whose size is not known beforehand (a named pipe) grows its arrays as values come,
// past the first block it sets aside.
TEST(RawRead, StreamOfUnknownSize) {
    constexpr int kPoints = 70000;
    std::string text =
        "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(kPoints) +
        "\nVariables: 0 x voltage\n1 y voltage\n";
    std::string binary = text + "Binary:\n";
    text += "Values:\n";
    // y is the negative of x, so vectors that were swapped or shifted against each other give
    // wrong values at the points checked below.
    for (int i = 0; i < kPoints; i++) {
        text += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(-i) + "\n";
        binary += doubles({double(i), double(-i)});
    }
    // Going over pointers avoids copying the long texts, and the address tells which of the two is
    // being read.
    for (const std::string* contents : {&text, &binary}) {
        SCOPED_TRACE(contents == &text ? "text" : "binary");
        TempFile place;
        std::string fifo = place.path() + ".fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a named pipe blocks until the other end is opened too, so writer and reader need
        // a thread each. The writer uses fifo and contents by reference and must be joined before
        // they go out of scope.
        std::thread writer([&] {
            std::FILE* f = std::fopen(fifo.c_str(), "wb");
            if (!f) return;
            std::fwrite(contents->data(), 1, contents->size(), f);
            std::fclose(f);
        });
        TestSession t;
        std::vector<std::unique_ptr<Plot>> plots = raw_read(t.session, fifo);
        // Joined before any ASSERT that follows: a failed one returns from the test, and
        // destroying a thread that is still joinable ends the whole program.
        writer.join();
        std::remove(fifo.c_str());
        EXPECT_EQ(t.sink.reports(), "");
        ASSERT_EQ(plots.size(), 1u);
        std::vector<Vector*> v = list_order(*plots[0]);
        ASSERT_EQ(v[1]->length(), kPoints);
        ASSERT_EQ(v[1]->real_data.size(), std::size_t{kPoints});
        EXPECT_EQ(v[0]->real_data[kPoints - 1], kPoints - 1);
        EXPECT_EQ(v[1]->real_data[kPoints - 1], 1 - kPoints);
        // A value from the inside of the array: it shows a block lost or moved while the array
        // grew, which the last value alone might not.
        EXPECT_EQ(v[1]->real_data[65536], -65536);
    }
}

}  // namespace

// A section big enough for its arrays to be sized side by side reads as a small one does:
// every value in place, a cut file's shortfall counted.
TEST(RawRead, BigSectionsSizedSideBySide) {
    constexpr int kVectors = 5, kPoints = 1 << 20;  // 40 MB of values
    std::string text = "Plotname: Big\nFlags: real\nNo. Variables: " + std::to_string(kVectors) +
                       "\nNo. Points: " + std::to_string(kPoints) + "\nVariables:\n";
    for (int k = 0; k < kVectors; k++)
        text += " " + std::to_string(k) + " v" + std::to_string(k) + " voltage\n";
    text += "Binary:\n";
    std::string values(static_cast<std::size_t>(kVectors) * kPoints * 8, '\0');
    // Writes the section point by point, as the file holds it. The value i * 10 + k names its own
    // place, so 23 can only be point 2 of vector 3.
    for (int i = 0; i < kPoints; i++) {
        for (int k = 0; k < kVectors; k++) {
            double v = i * 10.0 + k;
            std::memcpy(&values[(static_cast<std::size_t>(i) * kVectors + k) * 8], &v, 8);
        }
    }
    // Cutting 12 bytes removes the last double whole and half of the one before it. A half value
    // can't be used, so 2 are missing: those of vectors 3 and 4 at the last point.
    for (std::size_t cut : {std::size_t{0}, std::size_t{12}}) {
        SCOPED_TRACE(cut);
        Loaded l = load_text(text + values.substr(0, values.size() - cut));
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(l.reports, cut == 0 ? ""
                                      : "Error: bad rawfile, expected one item, got: 0\n"
                                        "Error: data ends early, 2 values missing\n");
        std::vector<Vector*> v = list_order(*l.plots[0]);
        ASSERT_EQ(v.size(), std::size_t{kVectors});
        for (int k = 0; k < kVectors; k++) {
            ASSERT_EQ(v[k]->length(), kPoints);
            // Stops at kPoints - 2, the last point that all five vectors still have in the cut
            // file.
            for (int i : {0, 1, kPoints / 2, kPoints - 2})
                EXPECT_EQ(v[k]->real_data[i], i * 10.0 + k);
        }
        // Vector 3 is the one cut in half at the last point; it must read 0 there and not a number
        // made from the 4 bytes left.
        EXPECT_EQ(v[3]->real_data[kPoints - 1], cut == 0 ? (kPoints - 1) * 10.0 + 3 : 0.0);
    }
}

// A large binary section is read on several cores past the stream's own position: whatever
// follows it in the file is read from where the section ends.
TEST(RawRead, PlotAfterALargeBinarySection) {
    constexpr int kPoints = 1 << 20;  // 16 MB of values
    std::string text =
        "Plotname: First\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(kPoints) +
        "\nVariables:\n 0 a voltage\n 1 b voltage\nBinary:\n";
    // Each point takes 16 bytes, a at offset 0 and b at offset 8.
    std::string values(static_cast<std::size_t>(kPoints) * 16, '\0');
    for (int i = 0; i < kPoints; i++) {
        double a = i, b = -0.5 * i;
        std::memcpy(&values[static_cast<std::size_t>(i) * 16], &a, 8);
        std::memcpy(&values[static_cast<std::size_t>(i) * 16 + 8], &b, 8);
    }
    text += values;
    // The header follows the last data byte directly, with no newline between. Reading on from any
    // other position would start inside the values or inside this header, and the second plot
    // would be lost or the load aborted.
    text +=
        "Plotname: Second\nFlags: real\nNo. Variables: 1\nNo. Points: 2\nVariables:\n"
        " 0 c voltage\nValues:\n0 7\n1 9\n";
    Loaded l = load_text(text);
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 2u);
    // The plot named "First" is at index 1, since the later one comes first in the result.
    std::vector<Vector*> first = list_order(*l.plots[1]), second = list_order(*l.plots[0]);
    ASSERT_EQ(first.size(), 2u);
    // Points from the start, the inside and the end of the section, so a part that was read to the
    // wrong place has several chances to show.
    for (int i : {0, 1, kPoints / 3, kPoints / 2 + 1, kPoints - 1}) {
        EXPECT_EQ(first[0]->real_data[i], i);
        EXPECT_EQ(first[1]->real_data[i], -0.5 * i);
    }
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->real_data, (std::vector<double>{7, 9}));
}
