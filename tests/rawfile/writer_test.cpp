/*
 * Checks what raw_write puts into a file for plots built in memory, and what raw_read makes of
 * that file again. The tests build vectors, join them with make_plot and write through a
 * TestSession, whose sink gathers the reports to compare. Layout tests hold the text against
 * literals; others read the file back and compare values and attributes. Writing can change the
 * plot itself, since its scale is moved to the head of the list, so the order of a plot's vectors
 * should be taken as settled only after the write. Two plots share a file when the second write
 * appends, and they come back last first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "interp/variables.h"
#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"
#include "support/constants.h"
#include "support/vector_builder.h"

namespace {

// A plot whose list order is the order the vectors are given in; the first is its scale.
std::unique_ptr<Plot> make_plot(const char* name, std::vector<std::unique_ptr<Vector>> vecs) {
    // Vectors are stored last first, so the loop runs backwards: given time and V(1), the plot
    // holds V(1), time, and back() is the scale. Each vector points back to its plot, an address
    // that stays good when the unique_ptr is returned. With no vectors the scale stays null.
    auto p = std::make_unique<Plot>();
    p->title = "a title";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = name;
    for (auto it = vecs.rbegin(); it != vecs.rend(); ++it) {
        (*it)->plot = p.get();
        p->vectors.push_back(std::move(*it));
    }
    if (!p->vectors.empty()) p->scale = p->vectors.back().get();
    return p;
}

// Writes one plot to a fresh file, never appending, and returns the bytes, which are read while
// the temporary file still exists. The plot is not const because a write may reorder its vectors.
std::string write_text(TestSession& t, Plot* p, bool binary = false) {
    TempFile f;
    raw_write(t.session, f.path(), p, false, binary);
    return read_bytes(f.path());
}

// Pins down the whole text of a small real plot. Of the attributes, only those set appear on the
// variable's line.
TEST(RawWrite, TextLayout) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("time", {0, 1e-3}, 1, true));
    vecs.push_back(real_vector("V(1)", {1.5, -2}, 3, true));
    // The limit is written because of this flag; the maximum has none, and so the expected line
    // has no entry for it.
    vecs[1]->flags |= FLAG_MIN_SET;
    vecs[1]->min_value = -1;
    vecs[1]->default_color = "red";
    vecs[1]->plot_type = PlotType::Points;
    auto p = make_plot("Transient Analysis", std::move(vecs));
    p->commands = WordList{Word("version 3e2")};
    // Variable 0 stands on the "Variables:" line itself and the next on a line of its own. A point
    // starts with its index, gives one value per line after a tab, and ends with a blank line.
    // Values carry 15 decimals while the limit carries 6, so the two are formatted separately.
    EXPECT_EQ(write_text(t, p.get()),
              "Title: a title\n"
              "Date: Sat Aug 16 10:55:15  1986\n"
              "Plotname: Transient Analysis\n"
              "Flags: real\n"
              "No. Variables: 2\n"
              "No. Points: 2\n"
              "Command: version 3e2\n"
              "Variables: 0 time time\n"
              " 1 V(1) voltage min=-1.000000e+00 color=red plot=2\n"
              "Values:\n"
              " 0\t0.000000000000000e+00\n\t1.500000000000000e+00\n\n"
              " 1\t1.000000000000000e-03\n\t-2.000000000000000e+00\n\n");
    EXPECT_EQ(t.sink.reports(), "");
}

// One complex vector makes the whole plot complex, so the real scale must be written with an
// imaginary part too: ",0.0" in text, a zero double in binary.
TEST(RawWrite, ComplexPlotWithARealScale) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("frequency", {10}, 2, true));
    vecs.push_back(complex_vector("out", {{1, -2}}, 3, true));
    // A single dimension equal to the length says nothing new, and the expected line accordingly
    // has no dimensions, only the grid.
    vecs[1]->num_dims = 1;
    vecs[1]->dims[0] = 1;
    vecs[1]->grid_type = GridType::XLog;
    auto p = make_plot("AC Analysis", std::move(vecs));
    std::string text = write_text(t, p.get());
    EXPECT_NE(text.find("Flags: complex\n"), std::string::npos);
    EXPECT_NE(text.find("Variables: 0 frequency frequency\n 1 out voltage grid=3\nValues:\n"
                        " 0\t1.000000000000000e+01,0.0\n\t1.000000000000000e+00,"
                        "-2.000000000000000e+00\n\n"),
              std::string::npos);
    std::string bin = write_text(t, p.get(), true);
    std::size_t data = bin.find("Binary:\n");
    ASSERT_NE(data, std::string::npos);
    // The 8 skips "Binary:\n". What follows must be exactly four doubles, the scale as (10, 0) and
    // then (1, -2); comparing the whole rest of the file also rules out stray bytes after them.
    EXPECT_EQ(bin.substr(data + 8), doubles({10, 0, 1, -2}));
}

// A one-point binary plot holding a subnormal (an operating point with a 1e-315 A source) was
// read back big-endian as 9e+83: the byte-order line now tells the reader, and is written once.
TEST(RawWrite, BinaryPlotsNameTheirByteOrder) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("v(1)", {0.5}, 3, true));
    vecs.push_back(real_vector("i(v1)", {1e-315}, 4, true));
    auto p = make_plot("Operating Point", std::move(vecs));
    // A leftover option that contradicts the line to be written. Were it copied out as well, the
    // file would name two byte orders.
    Variable stale = Variable::make_string("big");
    stale.name = "byteorder";
    p->options.push_back(stale);  // as an older reader kept it
    TempFile f;
    raw_write(t.session, f.path(), p.get(), false, true);
    const std::string bin = read_bytes(f.path());
    const std::string line = "Option: byteorder = little\n";
    const std::size_t at = bin.find(line);
    ASSERT_NE(at, std::string::npos);
    // This search covers what follows the line, and the next check wants the first mention 8
    // characters into it, just after "Option: ". Together they prove that the word occurs once in
    // the file.
    EXPECT_EQ(bin.find("byteorder", at + line.size()), std::string::npos);
    EXPECT_EQ(bin.find("byteorder"), at + 8);
    std::vector<std::unique_ptr<Plot>> back = raw_read(t.session, f.path());
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(back.size(), 1u);
    std::vector<Vector*> v = list_order(*back[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->real_data[0], 0.5);
    // Exact equality on purpose: the subnormal must return bit for bit, not merely as something
    // close to zero.
    EXPECT_EQ(v[1]->real_data[0], 1e-315);
    // The reader uses the line up. If it stayed among the options, the plot would carry a stale
    // byte order into its next write.
    EXPECT_TRUE(back[0]->options.empty());
    // A text file needs no such line.
    EXPECT_EQ(write_text(t, p.get()).find("byteorder"), std::string::npos);
}

// Commands and options come back after the header: a flag by its name, any other value as
// words after " = ", a list between "( " and " )".
TEST(RawWrite, CommandsAndOptions) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("x", {1}, 0, true));
    auto p = make_plot("DC", std::move(vecs));
    p->commands = WordList{Word("first"), Word("second line")};
    p->step = "r1=1000";
    // Takes the variable by value, names the copy and returns it, so each option fits on one line.
    auto named = [](const char* name, Variable v) {
        v.name = name;
        return v;
    };
    // One option of each kind, since each is written differently: the flag as its bare name, the
    // number as "n = -3", the string without quotes.
    p->options.push_back(named("flag", Variable::make_flag(true)));
    p->options.push_back(named("n", Variable::make_number(-3)));
    p->options.push_back(named("r", Variable::make_real(2.5)));
    p->options.push_back(named("str", Variable::make_string("some text")));
    p->options.push_back(
        named("l", Variable::make_list({Variable::make_number(1), Variable::make_string("two")})));
    std::string text = write_text(t, p.get());
    // The step has its own line directly after the plot's name, ahead of the flags and counts, and
    // apart from the commands and options checked next.
    EXPECT_NE(text.find("Plotname: DC\nStep: r1=1000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("No. Points: 1\n"
                        "Command: first\n"
                        "Command: second line\n"
                        "Option: flag\n"
                        "Option: n = -3\n"
                        "Option: r = 2.5\n"
                        "Option: str = some text\n"
                        "Option: l = ( 1 two )\n"
                        "Variables: 0 x notype\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(t.sink.reports(), "");
}

// `rawfileprec` counts the digits after the decimal point. A fraction in it is cut off, not
// rounded: 2.9 gives 1.23e+00, with two digits.
TEST(RawWrite, PrecisionOption) {
    struct Case {
        const char* set;
        const char* value;
    };
    // The null entry leaves the variable unset and shows the default of 15 digits; "0" drops the
    // decimal point altogether.
    const Case kCases[] = {
        {nullptr, "1.234567890123457e+00"},
        {"6", "1.234568e+00"},
        {"2.9", "1.23e+00"},
        {"0", "1e+00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.set ? c.set : "unset");
        // A new session for each case, so that a precision set earlier cannot reach the next one.
        TestSession t;
        if (c.set) t.run({(std::string("set rawfileprec = ") + c.set).c_str()});
        std::vector<std::unique_ptr<Vector>> vecs;
        vecs.push_back(real_vector("x", {1.2345678901234567}, 0, true));
        auto p = make_plot("DC", std::move(vecs));
        std::string text = write_text(t, p.get());
        EXPECT_NE(text.find(std::string("Values:\n 0\t") + c.value + "\n\n"), std::string::npos)
            << text;
    }
}

// The fast number formatting must give exactly what "%.*e" gives.
TEST(RawWrite, NumbersAsPrintfWritesThem) {
    // Chosen for the edges of number formatting: both zeros, the smallest and the largest double,
    // infinities and NaN. 2.5 and 3.5 are exact ties at precision 0, where printf with the usual
    // rounding gives 2e+00 and 4e+00.
    const double kValues[] = {
        0.0,  -0.0,          1.0,      -1.5e-300, 4.9e-324, 1.7976931348623157e308, 0.1, 2.5, 3.5,
        1e21, 123456789.125, INFINITY, -INFINITY, NAN};
    // 17 is the last precision taken as given; 30 and 70 lie beyond the limit and must each bring
    // the warning.
    const int kPrecisions[] = {0, 1, 6, 15, 17, 30, 70};
    for (int prec : kPrecisions) {
        TestSession t;
        t.run({string_printf("set rawfileprec = %d", prec).c_str()});
        std::vector<double> values(std::begin(kValues), std::end(kValues));
        std::vector<std::unique_ptr<Vector>> vecs;
        vecs.push_back(real_vector("x", values, 0, true));
        auto p = make_plot("DC", std::move(vecs));
        std::string text = write_text(t, p.get());
        std::string expected = "Values:\n";
        // Builds the expected text with printf itself, then applies the two exceptions. At
        // precision 0 the largest double would become 2e+308, which strtod reads as infinity, so
        // 1.7976931348623157e+308 is expected instead. True infinities are kept out of this by the
        // isfinite test.
        for (std::size_t i = 0; i < values.size(); i++) {
            // Precisions past 17 digits are taken as 17.
            std::string number = string_printf("%.*e", std::min(prec, 17), values[i]);
            // Digits that would read back as infinity give way to the 17 that stay finite.
            if (std::isfinite(values[i]) && std::isinf(std::strtod(number.c_str(), nullptr)))
                number = string_printf("%.16e", values[i]);
            expected += string_printf(" %d\t%s\n\n", static_cast<int>(i), number.c_str());
        }
        SCOPED_TRACE(prec);
        // Compares from "Values:" to the end of the file, so anything extra after the last number
        // fails as well.
        EXPECT_EQ(text.substr(text.find("Values:\n")), expected);
        EXPECT_EQ(t.sink.reports(),
                  prec > 17 ? "Warning: rawfileprec is limited to 17 digits\n" : "");
    }
}

// DBL_MAX at the default precision was written as 1.797693134862316e+308, which reads back as
// infinity. Values that round past the largest double get 17 digits; others keep the format.
TEST(RawWrite, LargestValuesReadBackFinite) {
    // The first three would round up to 1.797693134862316e+308 at 15 decimals, and so take 16. The
    // fourth rounds to itself just below that point and keeps the usual format, as does 1e308.
    const struct {
        double value;
        const char* text;
    } kCases[] = {
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {1.7976931348623155e308, "1.7976931348623155e+308"},
        {1.797693134862315e308, "1.797693134862315e+308"},
        {1e308, "1.000000000000000e+308"},
    };
    for (bool complex : {false, true}) {
        SCOPED_TRACE(complex ? "complex" : "real");
        TestSession t;
        std::vector<std::unique_ptr<Vector>> vecs;
        std::vector<double> scale, reals;
        std::vector<Complex> complexes;
        for (const auto& c : kCases) {
            // Pushes the present size, which numbers the points 0, 1, 2 and so on.
            scale.push_back(static_cast<double>(scale.size()));
            reals.push_back(c.value);
            // The imaginary part is the negated value, so both parts of a pair go through the same
            // overflow check, with opposite signs.
            complexes.push_back({c.value, -c.value});
        }
        vecs.push_back(real_vector("x", scale, 0, true));
        if (complex)
            vecs.push_back(complex_vector("y", complexes, 0, true));
        else
            vecs.push_back(real_vector("y", reals, 0, true));
        auto p = make_plot("DC", std::move(vecs));
        TempFile f;
        raw_write(t.session, f.path(), p.get(), false, false);
        const std::string text = read_bytes(f.path());
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.text);
            // Derives the imaginary text from the real one by turning its sign: a leading minus is
            // skipped by moving the pointer on by one, otherwise a minus is put in front. A text
            // of "-1.79e+308" would thus give "\t-1.79e+308,1.79e+308\n".
            const std::string field =
                complex ? string_printf("\t%s,%s%s\n", c.text, c.text[0] == '-' ? "" : "-",
                                        c.text + (c.text[0] == '-'))
                        : string_printf("\t%s\n", c.text);
            EXPECT_NE(text.find(field), std::string::npos) << text;
        }
        auto back = raw_read(t.session, f.path());
        ASSERT_EQ(back.size(), 1u) << t.sink.reports();
        const Vector* y = list_order(*back[0])[1];
        for (std::size_t i = 0; i < std::size(kCases); ++i) {
            SCOPED_TRACE(kCases[i].text);
            const double re = complex ? y->complex_data[i].re : y->real_data[i];
            EXPECT_TRUE(std::isfinite(re));
            // A ratio, since at 1e308 no absolute tolerance would be practical. Sixteen
            // significant digits leave a relative error of at most about 5e-16, and a flipped sign
            // would give -1.
            EXPECT_NEAR(re / kCases[i].value, 1.0, 1e-15);
            if (complex) {
                EXPECT_TRUE(std::isfinite(y->complex_data[i].im));
            }
        }
    }
}

// Covers a plot that cannot be written as it is. The first vector sets the length of 2; vectors of
// another length are left out with a warning, a space inside a name is dropped because spaces
// divide the fields, and the variable count covers only what remains.
TEST(RawWrite, RepairsWhatTheFormatCannotHold) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("time", {0, 1}, 1, true));
    vecs.push_back(real_vector("short", {5}, 3, true));
    vecs.push_back(real_vector("my out", {2, 3}, 3, true));
    vecs.push_back(real_vector("sweep", {7, 8}, 3, true));
    vecs.push_back(real_vector("grid", {1, 2, 3, 4, 5, 6}, 3, true));
    auto p = make_plot("DC", std::move(vecs));
    // Taken before the write to reach the vectors by position: 0 time, 1 short, 2 my out, 3 sweep,
    // 4 grid.
    std::vector<Vector*> v = list_order(*p);
    v[2]->scale = v[3];  // its own scale, written so that the reader restores it
    // "short" is left out of the file, so naming it as a scale would point the reader at a vector
    // that is not there.
    v[3]->scale = v[1];  // a scale that is not written is not named
    p->scale = nullptr;  // without a scale, the first vector serves
    std::string text = write_text(t, p.get());
    // Six points are a multiple of two, yet "grid" is refused like "short": only an equal length
    // will do. The warnings come in list order.
    EXPECT_EQ(t.sink.reports(),
              "Warning: short has 1 points, not 2: not written\n"
              "Warning: grid has 6 points, not 2: not written\n");
    EXPECT_NE(text.find("No. Variables: 3\nNo. Points: 2\n"
                        "Variables: 0 time time\n 1 myout voltage scale=sweep\n"
                        " 2 sweep voltage\nValues:\n"),
              std::string::npos)
        << text;
}

// The format has no other mark for the plot's scale than its place: it is variable 0, so a scale
// further down has to move up before the write.
TEST(RawWrite, ScaleMovesToTheHead) {
    TestSession t;
    std::vector<std::unique_ptr<Vector>> vecs;
    vecs.push_back(real_vector("a", {1}, 3, true));
    vecs.push_back(real_vector("time", {2}, 1, true));
    auto p = make_plot("Transient", std::move(vecs));
    p->scale = list_order(*p)[1];
    std::string text = write_text(t, p.get());
    EXPECT_NE(text.find("Variables: 0 time time\n 1 a voltage\nValues:\n 0\t2"), std::string::npos);
    // The move happens in the plot and not just in the file, so the list order seen by the caller
    // changes too.
    EXPECT_EQ(names_of(*p), (std::vector<std::string>{"time", "a"}));
}

// A failure to open is reported as the path with the system's message, and the call returns
// normally. That one line is all that is expected, even though the plot has no vectors.
TEST(RawWrite, UnopenableFile) {
    TestSession t;
    auto p = make_plot("DC", {});
    raw_write(t.session, "/nonexistent/dir/out.raw", p.get(), false, false);
    EXPECT_EQ(t.sink.reports(), "/nonexistent/dir/out.raw: No such file or directory\n");
}

// Written plots read back as the same plots: text to the written precision, binary exactly.
TEST(RawWrite, RoundTrips) {
    // Four runs, text and binary by real and complex, each with two plots in one file.
    struct Case {
        const char* name;
        bool binary;
        bool complex;
    };
    const Case kCases[] = {
        {"text real", false, false},
        {"text complex", false, true},
        {"binary real", true, false},
        {"binary complex", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        std::vector<std::unique_ptr<Plot>> originals;
        for (int k = 0; k < 2; k++) {
            std::vector<std::unique_ptr<Vector>> vecs;
            vecs.push_back(real_vector("time", {0, 1.0 / 3, 2e-9, 3, 4, 5}, 1, true));
            // The last value of v(out) is the plot's number, so the two plots differ in their data
            // as well as in their names.
            const double kd = k;
            if (c.complex) {
                vecs.push_back(complex_vector(
                    "v(out)", {{1, 2}, {-3, 0.1}, {5, 6}, {7, 8}, {9, 1}, {kd, 0}}, 3, true));
            } else {
                vecs.push_back(real_vector("v(out)", {1, 2, -3, 0.1, kPi, kd}, 3, true));
            }
            vecs.push_back(real_vector("i(v1)", {6, 5, 4, 3, 2, 1}, 4, true));
            // The product of the dimensions, 2 * 3, must equal the six points. v(out) is given
            // every attribute the variable line can carry here, while its neighbours keep their
            // defaults, which shows that none spill over.
            vecs[1]->num_dims = 2;
            vecs[1]->dims[0] = 2;
            vecs[1]->dims[1] = 3;
            vecs[1]->flags |= FLAG_MIN_SET | FLAG_MAX_SET;
            vecs[1]->min_value = -2.5;
            vecs[1]->max_value = 10;
            vecs[1]->grid_type = GridType::LogLog;
            vecs[1]->plot_type = PlotType::Comb;
            vecs[1]->default_color = "blue";
            auto p = make_plot(k == 0 ? "Transient Analysis" : "AC Analysis", std::move(vecs));
            std::vector<Vector*> v = list_order(*p);
            // i(v1) gets v(out) as its own scale. In the file this is only a name, and the reader
            // has to turn it back into a pointer to the vector it has just read.
            v[2]->scale = v[1];
            p->commands = WordList{Word("first line"), Word("second")};
            originals.push_back(std::move(p));
        }
        TempFile f;
        raw_write(t.session, f.path(), originals[0].get(), false, c.binary);
        // The fourth argument appends: the first write starts the file and this one adds to it.
        raw_write(t.session, f.path(), originals[1].get(), true, c.binary);
        std::vector<std::unique_ptr<Plot>> back = raw_read(t.session, f.path());
        EXPECT_EQ(t.sink.reports(), "");
        ASSERT_EQ(back.size(), 2u);
        for (int k = 0; k < 2; k++) {
            const Plot& a = *originals[k];
            // The reader returns the later plot first, so original 0 is back[1].
            const Plot& b = *back[1 - k];
            EXPECT_EQ(b.title, a.title);
            EXPECT_EQ(b.date, a.date);
            EXPECT_EQ(b.analysis_name, a.analysis_name);
            EXPECT_EQ(wlist_to_array(b.commands), wlist_to_array(a.commands));
            std::vector<Vector*> va = list_order(a), vb = list_order(b);
            ASSERT_EQ(vb.size(), va.size());
            EXPECT_EQ(b.scale, vb[0]);
            // Must point at the vector of the plot read back, not merely carry the right name.
            EXPECT_EQ(vb[2]->scale, vb[1]);
            for (std::size_t i = 0; i < va.size(); i++) {
                SCOPED_TRACE(va[i]->name);
                EXPECT_EQ(vb[i]->name, va[i]->name);
                EXPECT_EQ(vb[i]->type, va[i]->type);
                // A plot with any complex vector is read back complex throughout.
                EXPECT_EQ(vb[i]->is_real(), !c.complex);
                // Masked to the two limit flags, since the others are not what is being tested.
                EXPECT_EQ(vb[i]->flags & (FLAG_MIN_SET | FLAG_MAX_SET),
                          va[i]->flags & (FLAG_MIN_SET | FLAG_MAX_SET));
                EXPECT_EQ(vb[i]->min_value, va[i]->min_value);
                EXPECT_EQ(vb[i]->max_value, va[i]->max_value);
                EXPECT_EQ(vb[i]->grid_type, va[i]->grid_type);
                EXPECT_EQ(vb[i]->plot_type, va[i]->plot_type);
                EXPECT_EQ(vb[i]->default_color, va[i]->default_color);
                EXPECT_EQ(vb[i]->num_dims, va[i]->num_dims);
                // Compares all kMaxDims entries, so unused places must match as well, not just the
                // first num_dims.
                EXPECT_EQ(std::vector<int>(vb[i]->dims, vb[i]->dims + kMaxDims),
                          std::vector<int>(va[i]->dims, va[i]->dims + kMaxDims));
                ASSERT_EQ(vb[i]->length(), va[i]->length());
                for (int j = 0; j < va[i]->length(); j++) {
                    // The original may be real where the vector read back is complex, so each side
                    // is reduced to a pair by its own kind; the added imaginary part must then be
                    // 0.
                    double re = va[i]->is_real() ? va[i]->real_data[j] : va[i]->complex_data[j].re;
                    double im = va[i]->is_real() ? 0.0 : va[i]->complex_data[j].im;
                    double rb = vb[i]->is_real() ? vb[i]->real_data[j] : vb[i]->complex_data[j].re;
                    double ib = vb[i]->is_real() ? 0.0 : vb[i]->complex_data[j].im;
                    if (c.binary) {
                        EXPECT_EQ(rb, re);
                        EXPECT_EQ(ib, im);
                    } else {
                        // Sixteen significant digits do not identify every double, so the original
                        // is put through the same print and parse before comparing. The equality
                        // can then be exact, with no tolerance to choose.
                        EXPECT_EQ(rb, std::strtod(string_printf("%.15e", re).c_str(), nullptr));
                        EXPECT_EQ(ib, std::strtod(string_printf("%.15e", im).c_str(), nullptr));
                    }
                }
            }
        }
    }
}

}  // namespace
