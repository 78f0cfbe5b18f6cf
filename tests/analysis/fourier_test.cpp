/*
 * Exercises the Fourier transform and its number formatting through direct calls, and the fourier
 * command through command lines run in a TestSession whose sink captures reports and listings. The
 * direct tests sample signals of known spectrum and check the output columns. The command tests
 * build a transient plot, run fourier, and either compare the listing as text with what
 * expected_table or header_lines builds, or read it back with parse_table and compare numbers
 * within a tolerance. Settings and vectors last as long as their session, so a loop clears the
 * sink between commands, or takes a fresh session where cases must not affect one another.
 */
#include "analysis/fourier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "support/constants.h"
#include "vectors/vectors.h"

namespace {

// Serves as a mark in two places: an output slot nobody has written, and an expected phase that is
// not to be checked. NaN compares unequal even to itself, so both are tested with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- The transform on its own -------------------------------------------------------------

struct Columns {
    // Holds one slot more than the harmonics asked for, all filled with NaN. With 4 harmonics,
    // slots 0 to 3 get results and slot 4 must still be NaN afterwards, which shows a write past
    // the end.
    explicit Columns(int harmonics)
        : frequency(harmonics + 1, kNaN),
          magnitude(harmonics + 1, kNaN),
          phase(harmonics + 1, kNaN),
          norm_magnitude(harmonics + 1, kNaN),
          norm_phase(harmonics + 1, kNaN) {}
    // The pointers are passed by position, so their order must match the fields of FourierColumns.
    // They point into this object's vectors and are good only while it lives and the vectors keep
    // their size.
    FourierColumns view() {
        return {frequency.data(), magnitude.data(), phase.data(), norm_magnitude.data(),
                norm_phase.data()};
    }
    std::vector<double> frequency, magnitude, phase, norm_magnitude, norm_phase;
};

struct TransformCase {
    const char* what;
    int n;
    int harmonics;
    std::function<double(double)> signal;  // of the angle 2*pi*i/n
    std::vector<double> magnitude;         // expected, harmonic 0 first
    std::vector<double> phase;             // expected; NaN where the phase is meaningless
    // In percent. Zero also selects an absolute bound in the check, because a tolerance relative
    // to zero would allow no rounding at all.
    double thd;
};

// Phases are in degrees and relative to a sine: 2 * cos(a) equals 2 * sin(a + 90 degrees), hence
// the expected 90. Harmonic 0 is the mean with its sign kept, as in -1.5. In the aliasing case
// harmonics 7, 8 and 9 have magnitudes 1, 0.5 and 1 against a fundamental of 1, so THD is sqrt(1 +
// 0.25 + 1) * 100 = 150.
TEST(FourierTransform, KnownSignals) {
    // Harmonics 3 and 5 have 1/3 and 1/5 of the fundamental's amplitude, so the squared ratios add
    // up to 0.1511 and THD is about 38.87 percent.
    const double square_thd = std::sqrt(1.0 / 9 + 1.0 / 25) * 100;
    // clang-format off
    const TransformCase cases[] = {
        {"sine of amplitude 3", 64, 4, [](double a) { return 3 * std::sin(a); },
         {0, 3, 0, 0}, {0, 0, kNaN, kNaN}, 0},
        {"cosine of amplitude 2", 64, 3, [](double a) { return 2 * std::cos(a); },
         {0, 2, 0}, {0, 90, kNaN}, 0},
        {"negative offset", 50, 2, [](double a) { return -1.5 + 0.5 * std::sin(a); },
         {-1.5, 0.5}, {0, 0}, 0},
        {"shifted sine", 40, 2, [](double a) { return std::sin(a - kTwoPi / 3); },
         {0, 1}, {0, -120}, 0},
        {"odd harmonics", 256, 6,
         [](double a) { return std::sin(a) + std::sin(3 * a) / 3 + std::sin(5 * a) / 5; },
         {0, 1, 0, 1.0 / 3, 0, 1.0 / 5}, {0, 0, kNaN, 0, kNaN, 0}, square_thd},
        // Two harmonics leave nothing to distort.
        {"second harmonic unlisted", 32, 2,
         [](double a) { return std::sin(a) + 0.5 * std::sin(2 * a); }, {0, 1}, {0, 0}, 0},
        // Harmonics alias exactly: of 8 samples, 7 is harmonic -1, 8 twice the mean, 9 harmonic 1.
        {"aliasing past n", 8, 10, [](double a) { return 0.25 + std::sin(a); },
         {0.25, 1, 0, 0, 0, 0, 0, 1, 0.5, 1}, {0, 0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 90, 0},
         150},
    };
    // clang-format on
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x(c.n);
        // The n samples cover exactly one period. The point at i = n is left out because it would
        // repeat the first sample and spoil the exact zeros of the other harmonics.
        for (int i = 0; i < c.n; i++) x[i] = c.signal(kTwoPi * i / c.n);
        Columns out(c.harmonics);
        // The fundamental of 50 takes no part in the expected magnitudes and phases; it shows up
        // in the frequency column as 50 * j.
        const double thd = ft_fourier_transform(c.n, c.harmonics, x.data(), 50.0, out.view());
        if (c.thd == 0)
            EXPECT_LT(thd, 1e-9);
        else
            EXPECT_NEAR(thd, c.thd, c.thd * 1e-9);
        for (int j = 0; j < c.harmonics; j++) {
            SCOPED_TRACE(j);
            EXPECT_DOUBLE_EQ(out.frequency[j], 50.0 * j);
            EXPECT_NEAR(out.magnitude[j], c.magnitude[j], 1e-12);
            // Where the magnitude is zero, the angle is made of rounding noise, so no value could
            // be expected for it.
            if (!std::isnan(c.phase[j])) {
                EXPECT_NEAR(out.phase[j], c.phase[j], 1e-9);
            }
            // Harmonic 0 has no phase and nothing to be normalised against, so its three cells
            // must be exactly zero. The continue keeps it away from the ratio checks below.
            if (j == 0) {
                EXPECT_EQ(out.phase[0], 0.0);
                EXPECT_EQ(out.norm_magnitude[0], 0.0);
                EXPECT_EQ(out.norm_phase[0], 0.0);
                continue;
            }
            // Normalised means relative to harmonic 1: a ratio for the magnitude, a plain
            // difference for the phase. Harmonic 1 itself therefore comes out as 1 and 0.
            EXPECT_DOUBLE_EQ(out.norm_magnitude[j], out.magnitude[j] / out.magnitude[1]);
            EXPECT_DOUBLE_EQ(out.norm_phase[j], out.phase[j] - out.phase[1]);
        }
        // Nothing is written past the harmonics asked for.
        EXPECT_TRUE(std::isnan(out.magnitude[c.harmonics]));
        EXPECT_TRUE(std::isnan(out.frequency[c.harmonics]));
    }
}

// A minus sign costs one of the digits: -1234.5678 at 6 digits keeps five and reads -1234.6, while
// the positive value reads 1234.57. At least one digit remains, so -7.25 at 1 digit reads -7.
TEST(FourierTransform, NumberText) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {1234.5678, 6, "1234.57"}, {-1234.5678, 6, "-1234.6"}, {0.000125, 6, "0.000125"},
        {2.0, 6, "2"},             {-0.123456, 4, "-0.123"},   {0.123456, 4, "0.1235"},
        {-7.25, 1, "-7"},          {0.0, 3, "0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ft_fourier_number(c.value, c.digits), c.text);
    }
}

// ---- The command --------------------------------------------------------------------------

// One listing read back: its summary numbers and rows.
struct Row {
    int harmonic;
    double cell[5];  // frequency, magnitude, phase, norm. mag, norm. phase
};
// The defaults are values no good listing produces. When the listing is too short or its summary
// does not parse, they stay in place and a caller's comparison fails too.
struct Table {
    std::string title;
    int harmonics = -1;
    double thd = kNaN;
    int grid = -1;
    int degree = -1;
    std::vector<Row> rows;
};

// Cuts the text at each \r\n and drops the separators; an empty line yields an empty string. The
// text "a\r\n\r\n" gives "a" and "".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // After the loop, at stands just past the last separator. Text left over there is an
    // unterminated line; it is reported here and is not among the returned lines.
    EXPECT_EQ(at, text.size()) << "listing does not end in \\r\\n";
    return lines;
}

// Relies on a fixed layout: title, summary, blank line, two heading lines, the rows from index 5
// on, and a closing blank line. A table of 10 harmonics thus has 16 lines.
Table parse_table(const std::string& text) {
    Table t;
    std::vector<std::string> lines = split_lines(text);
    EXPECT_GE(lines.size(), 6u);
    // The EXPECT above records the failure but lets the function go on, so this return is what
    // keeps the indexing below within the lines.
    if (lines.size() < 6) return t;
    t.title = lines[0];
    EXPECT_EQ(
        std::sscanf(lines[1].c_str(),
                    "  No. Harmonics: %d, THD: %lg %%, Gridsize: %d, Interpolation Degree: %d",
                    &t.harmonics, &t.thd, &t.grid, &t.degree),
        4)
        << lines[1];
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines.back(), "");
    // Stopping one short of the end leaves out the closing blank line, which is not a row.
    for (std::size_t i = 5; i + 1 < lines.size(); i++) {
        Row r{};
        // A blank in the format skips white space of any length, so rows parse whatever the column
        // width. The result counts the conversions: the harmonic number and five cells.
        EXPECT_EQ(std::sscanf(lines[i].c_str(), " %d %lg %lg %lg %lg %lg", &r.harmonic, &r.cell[0],
                              &r.cell[1], &r.cell[2], &r.cell[3], &r.cell[4]),
                  6)
            << lines[i];
        t.rows.push_back(r);
    }
    // The summary's harmonic count and the number of rows are read independently, so this ties the
    // two together.
    EXPECT_EQ(static_cast<int>(t.rows.size()), t.harmonics);
    return t;
}

// Keeps one text per listing event, in the order they came, so that tests can count the tables and
// parse them one at a time.
std::vector<std::string> listing_events(const CaptureSink& sink) {
    std::vector<std::string> texts;
    for (const CaptureSink::Event& e : sink.events)
        if (e.kind == CaptureSink::Event::Listing) texts.push_back(e.text);
    return texts;
}

// The column width for a digit count, with the exponent digits of this C library.
int column_width(int digits) {
    char zero[32];
    std::snprintf(zero, sizeof zero, "%1.1e", 0.0);
    // Zero prints as "0.0e+00", 7 characters, where exponents have two digits, so 6 digits give a
    // width of 11. A C library with three exponent digits prints 8 characters and makes the column
    // one wider.
    return digits + 5 + static_cast<int>(std::string(zero).size()) - 7;
}

std::string pad(const std::string& text, int width) {
    // Text longer than the width stays whole. The comparison must come before the subtraction,
    // which would wrap to a huge unsigned number for such text.
    return text + std::string(text.size() < static_cast<std::size_t>(width)
                                  ? static_cast<std::size_t>(width) - text.size()
                                  : 0,
                              ' ');
}

// Headings are padded but never cut. At 4 digits the column is 9 wide, so the 11 characters of
// "Norm. Phase" stand out past it, and the expected text has to show that as well.
std::string header_lines(int digits) {
    const int w = column_width(digits);
    return "Harmonic " + pad("Frequency", w) + " " + pad("Magnitude", w) + " " + pad("Phase", w) +
           " " + pad("Norm. Mag", w) + " " + pad("Norm. Phase", w) + "\r\n" + "-------- " +
           pad("---------", w) + " " + pad("---------", w) + " " + pad("-----", w) + " " +
           pad("---------", w) + " " + pad("-----------", w) + "\r\n";
}

// A whole expected listing, the cells given as text.
std::string expected_table(const std::string& name, const std::string& summary, int digits,
                           const std::vector<std::vector<std::string>>& rows) {
    const int w = column_width(digits);
    std::string text =
        "Fourier analysis for " + name + ":\r\n" + summary + "\r\n\r\n" + header_lines(digits);
    for (std::size_t i = 0; i < rows.size(); i++) {
        // One blank, the number padded to four and four more blanks make 9 characters, the length
        // of "Harmonic " in the heading. The row index doubles as the harmonic number.
        text += " " + pad(std::to_string(i), 4) + "    ";
        // Blanks separate the cells, so the first has none before it. The last cell is padded like
        // the others, which makes its trailing blanks part of the comparison.
        for (std::size_t c = 0; c < rows[i].size(); c++)
            text += (c ? " " : "") + pad(rows[i][c], w);
        text += "\r\n";
    }
    return text + "\r\n";
}

// A transient of three 1 kHz periods, 200 samples each, in plot unknown1: the last period
// falls on the 200-point grid, so resampling reproduces the samples.
// clang-format off
const char* const kTransient[] = {
    "set curplot = new",
    "let time = vector(601) * 5e-6",
    "let w = 6.283185307179586e3 * time",
};
// clang-format on

class FourierCommand : public ::testing::Test {
  protected:
    // The order of the lines counts: time is the first permanent vector of the new plot and so
    // becomes its scale, and w is computed from it.
    void transient() {
        for (const char* line : kTransient) cp(line);
    }
    void cp(const std::string& line) { t.run({line.c_str()}); }
    // GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within
    // one test, vectors, settings and captured output pile up.
    TestSession t;
};

// Every cell of this signal is away from rounding noise, so the table compares as text.
constexpr const char* kMixedSignal =
    "let v = -0.123456789 + 2 * sin(w + 0.5235987755982988) + 0.5 * sin(2 * w + "
    "1.3089969389957472) + 1.5 * sin(3 * w - 2.0943951023931953)";

// The phases in the signal are 30, 75 and -120 degrees written in radians. Against harmonic 1 at
// 30 degrees, they normalise to 0, 45 and -150.
TEST_F(FourierCommand, WholeTable) {
    struct Case {
        const char* numdgt;  // a set line, or empty
        int digits;
        std::vector<std::vector<std::string>> rows;
    };
    // clang-format off
    const Case cases[] = {
        {"",
         6,
         {{"0", "-0.12346", "0", "0", "0"},
          {"1000", "2", "30", "1", "0"},
          {"2000", "0.5", "75", "0.25", "45"},
          {"3000", "1.5", "-120", "0.75", "-150"}}},
        {"set numdgt = 4",
         4,
         {{"0", "-0.123", "0", "0", "0"},
          {"1000", "2", "30", "1", "0"},
          {"2000", "0.5", "75", "0.25", "45"},
          {"3000", "1.5", "-120", "0.75", "-150"}}},
        {"set numdgt = 0",
         6,
         {{"0", "-0.12346", "0", "0", "0"},
          {"1000", "2", "30", "1", "0"},
          {"2000", "0.5", "75", "0.25", "45"},
          {"3000", "1.5", "-120", "0.75", "-150"}}},
    };
    // clang-format on
    transient();
    cp(kMixedSignal);
    cp("set nfreqs = 4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        t.sink.clear();
        // The case without a set line needs numdgt unset, and the cases share one session, so it
        // has to stay first. The later value 0 must bring back 6 digits even though 4 was set
        // before it.
        if (*c.numdgt) cp(c.numdgt);
        cp("fourier 1k v");
        EXPECT_EQ(t.sink.reports(), "");
        // THD = sqrt(0.25^2 + 0.75^2) * 100.
        EXPECT_EQ(t.sink.listings(),
                  expected_table("v",
                                 "  No. Harmonics: 4, THD: 79.0569 %, Gridsize: 200, "
                                 "Interpolation Degree: 1",
                                 c.digits, c.rows));
    }
}

// Zero or negative nfreqs gives 10 harmonics, a negative polydegree gives 1, fourgridsize 0 gives
// 200 and a negative numdgt gives 6. The second harmonic is half the first, hence THD 50; with two
// harmonics or fewer it is not listed and THD is 0.
TEST_F(FourierCommand, OptionFallbacks) {
    struct Case {
        std::vector<const char*> set;
        int harmonics;
        const char* thd;
        int grid;
        int degree;
        int digits;
    };
    // clang-format off
    const Case cases[] = {
        {{}, 10, "50", 200, 1, 6},
        {{"set nfreqs = 0"}, 10, "50", 200, 1, 6},
        {{"set nfreqs = -3"}, 10, "50", 200, 1, 6},
        {{"set nfreqs = 3"}, 3, "50", 200, 1, 6},
        {{"set nfreqs = 2"}, 2, "0", 200, 1, 6},
        {{"set nfreqs = 1"}, 1, "0", 200, 1, 6},
        {{"set polydegree = -1"}, 10, "50", 200, 1, 6},
        {{"set polydegree = 2"}, 10, "50", 200, 2, 6},
        {{"set fourgridsize = 0"}, 10, "50", 200, 1, 6},
        {{"set fourgridsize = 50"}, 10, "50", 50, 1, 6},
        {{"set numdgt = -2"}, 10, "50", 200, 1, 6},
        {{"set numdgt = 9", "set nfreqs = 4"}, 4, "50", 200, 1, 9},
    };
    // clang-format on
    for (const Case& c : cases) {
        // An empty vector has no front(), so the case without settings needs a label of its own.
        SCOPED_TRACE(c.set.empty() ? "defaults" : c.set.front());
        // A set option lasts as long as its session, so each case starts from a new one to see the
        // defaults for whatever it does not set.
        TestSession fresh;
        for (const char* line : kTransient) fresh.run({line});
        fresh.run({"let v = sin(w) + 0.5 * sin(2 * w)"});
        for (const char* line : c.set) fresh.run({line});
        fresh.run({"fourier 1k v"});
        EXPECT_EQ(fresh.sink.reports(), "");
        const std::string text = fresh.sink.listings();
        const std::string head =
            "Fourier analysis for v:\r\n  No. Harmonics: " + std::to_string(c.harmonics) +
            ", THD: " + c.thd + " %, Gridsize: " + std::to_string(c.grid) +
            ", Interpolation Degree: " + std::to_string(c.degree) + "\r\n\r\n" +
            header_lines(c.digits);
        // Title, summary and headings are compared as exact text. The rows are parsed instead,
        // because harmonics absent from the signal hold rounding noise that has no predictable
        // text.
        EXPECT_EQ(text.substr(0, head.size()), head);
        const Table table = parse_table(text);
        ASSERT_EQ(static_cast<int>(table.rows.size()), c.harmonics);
        // With a single harmonic the table has just row 0, so there is no row 1 to look at.
        if (c.harmonics > 1) {
            EXPECT_NEAR(table.rows[1].cell[1], 1.0, 1e-5);
        }
    }
}

TEST_F(FourierCommand, LastPeriodIsAnalysed) {
    // Amplitude 1, then 3, then 2 in the last period.
    transient();
    // A gt comparison yields 1 or 0, so the factor is 1 in the first period, 1 + 2 = 3 after 1 ms
    // and 1 + 2 - 1 = 2 after 2 ms.
    cp("let v = sin(w) * (1 + 2 * (time gt 0.001) - (time gt 0.002))");
    cp("fourier 1k v");
    EXPECT_EQ(t.sink.reports(), "");
    const Table table = parse_table(t.sink.listings());
    ASSERT_EQ(table.rows.size(), 10u);
    EXPECT_EQ(table.grid, 200);
    EXPECT_NEAR(table.rows[0].cell[1], 0.0, 1e-9);
    EXPECT_NEAR(table.rows[1].cell[1], 2.0, 1e-5);
    EXPECT_NEAR(table.rows[1].cell[2], 0.0, 1e-6);
    for (int j = 2; j < 10; j++) EXPECT_LT(std::fabs(table.rows[j].cell[1]), 1e-9) << j;
}

// Simulators repeat a time point at breakpoints: one repeat once stopped the analysis with
// "interpolate: Internal Error.". The later value of the point counts.
TEST_F(FourierCommand, RepeatedTimePoint) {
    transient();
    cp("let v = 2 * sin(w)");
    // Sample 450 moves from 2.25 ms to 2.245 ms, inside the analysed period from 2 to 3 ms. w was
    // computed earlier, so v keeps its values and just the abscissa changes.
    cp("let time[450] = time[449]");
    cp("fourier 1k v");
    EXPECT_EQ(t.sink.reports(), "");
    const Table table = parse_table(t.sink.listings());
    ASSERT_EQ(table.rows.size(), 10u);
    // The tolerance is wider than in the other tests because the moved sample slightly changes the
    // resampled curve near its peak.
    EXPECT_NEAR(table.rows[1].cell[1], 2.0, 1e-2);
}

TEST_F(FourierCommand, RawSamplesWithDegreeZero) {
    // 600 samples of three periods, taken as they are for one period: the signal shows up as
    // harmonic 3. The span is no concern without resampling, so 100 Hz is accepted.
    for (const char* line :
         {"set curplot = new", "let time = vector(600) * 5e-6",
          "let v = 4 * cos(6.283185307179586e3 * time)", "set polydegree = 0", "set nfreqs = 5"})
        cp(line);
    // The samples span about 3 ms, while a period at 100 Hz lasts 10 ms. With resampling that
    // would be refused; here both frequencies must give the same spectrum.
    for (const char* freq : {"1k", "100"}) {
        SCOPED_TRACE(freq);
        t.sink.clear();
        cp(std::string("fourier ") + freq + " v");
        EXPECT_EQ(t.sink.reports(), "");
        const Table table = parse_table(t.sink.listings());
        ASSERT_EQ(table.rows.size(), 5u);
        // Without resampling the grid size reported is the vector's own length, not the default of
        // 200.
        EXPECT_EQ(table.grid, 600);
        EXPECT_EQ(table.degree, 0);
        // The frequency column is just the harmonic number times the given fundamental, so row 3
        // reads 3000 or 300. The second character tells "1k" from "100".
        EXPECT_DOUBLE_EQ(table.rows[3].cell[0], 3 * (freq[1] == 'k' ? 1000.0 : 100.0));
        EXPECT_NEAR(table.rows[3].cell[1], 4.0, 1e-5);
        EXPECT_NEAR(table.rows[3].cell[2], 90.0, 1e-4);
        EXPECT_LT(std::fabs(table.rows[1].cell[1]), 1e-9);
    }
}

// The cases separate faults that skip one vector from faults that end the command. A wrong length
// or complex data costs that vector's table alone. A span that is too short or a failed
// interpolation stops everything: 300 Hz needs 3.33 ms of a 3 ms span, so the second v is not
// tried and the message appears once. An unknown name prevents any table, even for the valid v
// after it.
TEST_F(FourierCommand, Messages) {
    struct Case {
        const char* what;
        // True to create the transient plot and the sine v before the case's own lines.
        bool transient;
        std::vector<const char*> lines;  // the last one is the command
        const char* reports;
        int listings;
    };
    // clang-format off
    const Case cases[] = {
        {"no plot at all", false, {"fourier 1k v"}, "Error: no vectors loaded.\n", 0},
        {"plot without scale", true, {"set curplot = new", "fourier 1k v"},
         "Error: no vectors loaded.\n", 0},
        {"complex scale, before any vector",
         true,
         {"set curplot = new", "let f = j(vector(4))", "fourier 1k nosuch"},
         "Error: fourier needs real time scale\n",
         0},
        {"zero frequency", true, {"fourier 0 v"}, "Error: bad fund freq 0\n", 0},
        {"no number", true, {"fourier abc v"}, "Error: bad fund freq abc\n", 0},
        {"negative frequency", true, {"fourier -1k v"}, "Error: bad fund freq -1k\n", 0},
        {"frequency with unit", true, {"fourier 1kHz v"}, "", 1},
        {"one table per vector", true, {"fourier 1e3 v v"}, "", 2},
        {"lengths, then the next vector",
         true,
         {"let short = vector(5)", "fourier 1k short v"},
         "Error: lengths don't match: 5, 601\n",
         1},
        {"complex vector skipped", true, {"let c = j(v)", "fourier 1k v c"},
         "Error: c isn't real!\n", 1},
        {"span below a period stops", true, {"fourier 300 v v"},
         "Error: wavelength longer than time span\n", 0},
        {"degree too high stops",
         true,
         {"set polydegree = 601", "fourier 1k v v"},
         "Error: degree is 601, can't interpolate.\nError: can't interpolate\n",
         0},
        {"grid of one point", true, {"set fourgridsize = 1", "fourier 1k v"},
         "Error: lengths too small to interpolate.\nError: can't interpolate\n", 0},
        {"no expression", true, {"fourier 1k"}, "Warning: NULL arithmetic expression\n", 0},
        {"unknown vector: nothing analysed", true, {"fourier 1k nosuch v"},
         "Error: nosuch: no such vector.\n", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSession s;
        if (c.transient) {
            for (const char* line : kTransient) s.run({line});
            s.run({"let v = sin(w)"});
        }
        for (const char* line : c.lines) s.run({line});
        // Only the command's own reports: earlier lines say nothing.
        EXPECT_EQ(s.sink.reports(), c.reports);
        const std::vector<std::string> tables = listing_events(s.sink);
        EXPECT_EQ(static_cast<int>(tables.size()), c.listings);
        // A reverse search limited to position 0 yields 0 exactly when the text begins with the
        // title, so this is a prefix test.
        for (const std::string& table : tables)
            EXPECT_EQ(table.rfind("Fourier analysis for v", 0), 0u) << table;
    }
}

// Each vector goes against its own scale: plot unknown1 spans 3 ms, the current plot
// unknown3 6 ms on as many points; unknown2 has a complex scale. The 100-point grid falls on
// the samples of both real plots.
TEST_F(FourierCommand, EachVectorAgainstItsOwnScale) {
    struct Table1k {
        const char* title;
        // The row number is 1000 divided by the fundamental: 1 for a fundamental of 1k, 4 for 250.
        int harmonic;  // where the 1 kHz sine shows
        double amplitude;
    };
    struct Case {
        const char* command;
        const char* reports;
        std::vector<Table1k> tables;
    };
    // clang-format off
    const Case cases[] = {
        {"fourier 1k unknown1.v", "", {{"Fourier analysis for unknown1.v:", 1, 1}}},
        {"fourier 1k u unknown1.v",
         "",
         {{"Fourier analysis for u :", 1, 3}, {"Fourier analysis for unknown1.v:", 1, 1}}},
        {"fourier 1k u unknown2.a", "Error: fourier needs real time scale\n",
         {{"Fourier analysis for u :", 1, 3}}},
        {"fourier 1k unknown2.a u", "Error: fourier needs real time scale\n", {}},
        // A 4 ms period fits into u's span but not into v's.
        {"fourier 250 u unknown1.v", "Error: wavelength longer than time span\n",
         {{"Fourier analysis for u :", 4, 3}}},
    };
    // clang-format on
    transient();
    cp("let v = sin(w)");
    // The first let after each new plot decides that plot's scale: the complex f for unknown2,
    // time2 for unknown3. The 100-point grid steps by 10 us at 1 kHz, which is one step of time2
    // and two of time.
    for (const char* line :
         {"set curplot = new", "let f = j(vector(601))", "let a = vector(601)", "set curplot = new",
          "let time2 = vector(601) * 1e-5", "let u = 3 * sin(6.283185307179586e3 * time2)",
          "set fourgridsize = 100"})
        cp(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        t.sink.clear();
        cp(c.command);
        EXPECT_EQ(t.sink.reports(), c.reports);
        const std::vector<std::string> tables = listing_events(t.sink);
        // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(tables.size(), c.tables.size());
        for (std::size_t i = 0; i < tables.size(); i++) {
            const Table table = parse_table(tables[i]);
            EXPECT_EQ(table.title, c.tables[i].title);
            ASSERT_EQ(table.rows.size(), 10u);
            EXPECT_NEAR(table.rows[c.tables[i].harmonic].cell[1], c.tables[i].amplitude, 1e-4);
            EXPECT_NEAR(table.rows[c.tables[i].harmonic].cell[2], 0.0, 1e-4);
        }
    }
}

TEST_F(FourierCommand, PlotWithoutScaleUsesTheCurrentOne) {
    transient();
    cp("let v = sin(w)");
    // The plot is put together by hand because vec_new would make its first permanent vector the
    // scale, and this test needs a plot whose scale is null.
    auto plot = std::make_unique<Plot>();
    plot->short_name = "bare";
    auto x = std::make_unique<Vector>();
    x->name = "x";
    x->flags = FLAG_REAL | FLAG_PERMANENT;
    // 601 values match the length of the current plot's time; another count would end in the
    // report about lengths. A constant has just a mean, so harmonic 0 must read 0.5.
    x->real_data = std::vector<double>(601, 0.5);
    x->plot = plot.get();
    plot->vectors.push_back(std::move(x));
    // Linking must leave the transient plot current, because its time is the scale that x is
    // expected to fall back on.
    Plot* current = t.session.vec.current_plot;
    plot_link(t.session, std::move(plot));
    ASSERT_EQ(t.session.vec.current_plot, current);
    cp("fourier 1k bare.x");
    EXPECT_EQ(t.sink.reports(), "");
    const Table table = parse_table(t.sink.listings());
    ASSERT_EQ(table.rows.size(), 10u);
    EXPECT_NEAR(table.rows[0].cell[1], 0.5, 1e-12);
}

double physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    // Multiplies as doubles so that the product of pages and page size cannot overflow a long.
    return static_cast<double>(pages) * static_cast<double>(page);
}

TEST_F(FourierCommand, ArraysTooBigForMemory) {
    struct Case {
        const char* set;
        // Five output columns of 8-byte values come to about 86 GB for nfreqs, two arrays to about
        // 34 GB for fourgridsize.
        double bytes;  // what the option's arrays would take
        const char* report;
    };
    // clang-format off
    const Case cases[] = {
        {"set nfreqs = 2147483647", 5 * 8 * 2147483647.0,
         "Error: not enough memory for nfreqs 2147483647\n"},
        {"set fourgridsize = 2147483647", 2 * 8 * 2147483647.0,
         "Error: not enough memory for fourgridsize 2147483647\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // The skip leaves the whole test, not just this case. A machine with 64 GB runs the first
        // case and skips at the second.
        if (physical_memory() >= c.bytes) GTEST_SKIP() << "this machine could hold the arrays";
        TestSession s;
        for (const char* line : kTransient) s.run({line});
        s.run({"let v = sin(w)", c.set, "fourier 1k v"});
        EXPECT_EQ(s.sink.reports(), c.report);
        // The refusal must come before any output, so no partial table may appear.
        EXPECT_EQ(s.sink.listings(), "");
    }
}

}  // namespace
