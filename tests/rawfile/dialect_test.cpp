// Rawfiles of other writers, each rule with a small file of its own: their keywords and flags,
// UTF-16 headers with their binary layouts, text forms, point counts that differ from the
// header, stray text after the data, byte order, and the line a refused file is named with.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "rawfile/raw_dialect.h"
#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"

namespace {

// The kit's load_text with the plots in file order.
Loaded load(TestSession& t, const std::string& bytes) {
    Loaded l = load_text(t, bytes);
    std::reverse(l.plots.begin(), l.plots.end());
    return l;
}

Loaded load(const std::string& bytes) {
    TestSession t;
    return load(t, bytes);
}

// Encodes as little-endian UTF-16 without a byte order mark, for characters up to U+00FF only.
std::string utf16(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); i++) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 || c == 0xC3) {  // the two-byte forms the tests use
            // The bytes C2 B5 give (2 << 6) | 35 hex, which is B5 hex, and are written as B5 00.
            // The ++i steps over the second byte.
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        }
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// Raw 4-byte values in the order of the machine, with nothing between them.
std::string floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

// Index 0 is the first vector in list order, which is the scale. Complex vectors keep their values
// in complex_data, so this is for real ones.
std::vector<double> reals(const Plot& p, int k) { return list_order(p)[k]->real_data; }

// A header for two real vectors and two points that stops before the data section, so a test can
// add further header lines and then the values.
const std::string kTran =
    "Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 2\n"
    "No. Points: 2\nVariables: 0 time time\n1 v voltage\n";

TEST(RawDialect, KeywordsAndFlagsOfOtherWriters) {
    struct Case {
        const char* line;  // put after "No. Points:"
        const char* note;
    };
    const Case kCases[] = {
        {"Version: (D)Release 6.0\n", "Version: lines"},
        {"Backannotation: u1 1 r1\n", "Backannotation: lines"},
        {"Output: v(out)\n", "Output: lines"},
        {"Flags: real forward log linear stepped\n",
         "flag forward, flag log, flag linear, flag stepped"},
        {"Flags: REAL Double\n", "flag Double"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        // The added line follows the variable list, so a Flags line here comes as a second one,
        // after the "Flags: real" of kTran.
        Loaded l = load(kTran + c.line + "Values:\n0 1 2\n1 3 4\n");
        // Whatever a file has of these, it draws one note that lists them in order. REAL in
        // capitals is not listed, while Double is, spelled as in the file.
        EXPECT_EQ(l.reports,
                  std::string("Note: rawfile dialect of another writer: ") + c.note + "\n");
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(reals(*l.plots[0], 0), (std::vector<double>{1, 3}));
        EXPECT_EQ(reals(*l.plots[0], 1), (std::vector<double>{2, 4}));
    }
}

// The offset is added to the scale, real or complex, and to nothing else; a transient's time
// loses the sign its writer marks points with.
TEST(RawDialect, OffsetAndMarkedTimes) {
    Loaded l = load(kTran + "Offset:   1.0000000000000000e+001\nValues:\n0 -1 2\n1 3 4\n");
    EXPECT_EQ(l.reports, "Note: rawfile dialect of another writer: Offset: lines\n");
    ASSERT_EQ(l.plots.size(), 1u);
    EXPECT_EQ(reals(*l.plots[0], 0), (std::vector<double>{11, 13}));
    EXPECT_EQ(reals(*l.plots[0], 1), (std::vector<double>{2, 4}));

    l = load(
        "Plotname: AC\nFlags: complex\nNo. Variables: 2\nNo. Points: 1\nOffset: 0.5\n"
        "Variables: 0 f frequency\n1 v voltage\nValues:\n0 -1,2 -3,4\n");
    ASSERT_EQ(l.plots.size(), 1u);
    std::vector<Vector*> v = list_order(*l.plots[0]);
    EXPECT_EQ(v[0]->complex_data[0].re, -0.5);  // not a time: the sign stays
    EXPECT_EQ(v[0]->complex_data[0].im, 2);
    EXPECT_EQ(v[1]->complex_data[0].re, -3);

    // Offsets that would make every scale value NaN or infinite are as bad as a word.
    for (const char* bad : {"x1", "nan", "1e309", "-inf"}) {
        SCOPED_TRACE(bad);
        l = load(kTran + "Offset: " + bad + "\nValues:\n0 1 2\n1 3 4\n");
        EXPECT_EQ(l.reports, std::string("Warning: bad offset ") + bad +
                                 "\nNote: rawfile dialect of another writer: Offset: lines\n");
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(reals(*l.plots[0], 0), (std::vector<double>{1, 3}));
    }
}

// Builds a header for three variables, all of it in UTF-16 including the "Binary:" line. The data
// follows directly after the two bytes of the last newline, so callers append raw bytes. Its
// Offset line adds 0, so it shows up in the notes but changes no value.
std::string utf16_head(const char* flags, const char* points, const std::string& variables) {
    return utf16(std::string("Title: R\xC2\xB5 test\nDate: Wed Jul 23 18:42:39 2025\n"
                             "Plotname: Transient Analysis\nFlags: ") +
                 flags + "\nNo. Variables: 3\nNo. Points: " + points +
                 "\nOffset:    0.0000000000000000e+00\nCommand: another writer\nVariables:\n" +
                 variables + "Binary:\n");
}

const std::string kTranVars = "\t0\ttime\ttime\n\t1\tV(out)\tvoltage\n\t2\tI(R1)\tdevice_current\n";

TEST(RawDialect, Utf16HeadersAndTheirLayouts) {
    const std::string kNote = "Note: rawfile dialect of another writer: UTF-16 header, ";
    struct Case {
        const char* name;
        std::string bytes;
        std::string reports;
    };
    // The same six values in three layouts. Without a double flag a point is an 8-byte time and
    // two 4-byte floats, 16 bytes in all; with it, three doubles or 24 bytes. With fastaccess both
    // times come first, then both V(out), then both I(R1), with the sizes of the first layout. The
    // second time is stored as -2e-9 and must come back as 2e-9.
    const Case kCases[] = {
        {"scale double, others float",
         utf16_head("real forward", "2", kTranVars) + doubles({0}) + floats({0.5f, -1.25f}) +
             doubles({-2e-9}) + floats({1.5f, 2.25f}),
         kNote + "flag forward, Offset: lines, 32-bit float values\n"},
        {"all double",
         utf16_head("real double forward", "2", kTranVars) +
             doubles({0, 0.5, -1.25, -2e-9, 1.5, 2.25}),
         kNote + "flag double, flag forward, Offset: lines\n"},
        {"vector after vector",
         utf16_head("real forward fastaccess", "2", kTranVars) + doubles({0, -2e-9}) +
             floats({0.5f, 1.5f}) + floats({-1.25f, 2.25f}),
         kNote + "flag forward, flag fastaccess, Offset: lines, 32-bit float values, values " +
             "vector after vector\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(c.bytes);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        const Plot& p = *l.plots[0];
        // Read back as UTF-8, so the one UTF-16 unit is two bytes again.
        EXPECT_EQ(p.title, "R\xC2\xB5 test");
        EXPECT_EQ(p.date, "Wed Jul 23 18:42:39 2025");
        // The Command line is kept with the plot.
        EXPECT_EQ(wlist_to_array(p.commands), std::vector<std::string>{"another writer"});
        EXPECT_EQ(names_of(p), (std::vector<std::string>{"time", "V(out)", "I(R1)"}));
        EXPECT_EQ(reals(p, 0), (std::vector<double>{0, 2e-9}));
        EXPECT_EQ(reals(p, 1), (std::vector<double>{0.5, 1.5}));
        EXPECT_EQ(reals(p, 2), (std::vector<double>{-1.25, 2.25}));
    }

    // Complex values are pairs of doubles whatever the flags say about their size.
    Loaded l =
        load(utf16_head("complex forward log", "2",
                        "\t0\tfrequency\tfrequency\n\t1\tV(a)\tvoltage\n\t2\tV(b)\tvoltage\n") +
             doubles({1, 0, 0.5, -0.5, 2, 3, 10, 0, 0.25, 0.75, 4, 5}));
    // No float note, although the flags do not say double. Each point is three pairs: the second
    // holds (10, 0), (0.25, 0.75) and (4, 5).
    EXPECT_EQ(l.reports, kNote + "flag forward, flag log, Offset: lines\n");
    ASSERT_EQ(l.plots.size(), 1u);
    std::vector<Vector*> v = list_order(*l.plots[0]);
    ASSERT_EQ(v[2]->complex_data.size(), 2u);
    EXPECT_EQ(v[0]->complex_data[1].re, 10);
    EXPECT_EQ(v[1]->complex_data[1].im, 0.75);
    EXPECT_EQ(v[2]->complex_data[1].re, 4);
    EXPECT_EQ(v[2]->complex_data[1].im, 5);
}

// The UTF-16 header in the other byte order: each unit's two bytes swapped.
std::string swap_units(std::string text) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return text;
}

// Byte-order marks and big-endian UTF-16 headers failed as a "strange line" showing
// "?T?i?t?l?e": the mark is passed over and a big-endian header read as a little-endian one.
TEST(RawDialect, Utf16ByteOrderMarksAndBigEndianHeaders) {
    const std::string head = utf16_head("real double forward", "2", kTranVars);
    const std::string data = doubles({0, 0.5, -1.25, -2e-9, 1.5, 2.25});
    const std::string kNote = "Note: rawfile dialect of another writer: ";
    const std::string kLittle = "UTF-16 header, flag double, flag forward, Offset: lines\n";
    const std::string kBig = "UTF-16 big-endian header, flag double, flag forward, Offset: lines\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string reports;
    } kCases[] = {
        {"little-endian with a mark", "\xFF\xFE" + head + data, kNote + kLittle},
        {"big-endian", swap_units(head) + data, kNote + kBig},
        {"big-endian with a mark", "\xFE\xFF" + swap_units(head) + data, kNote + kBig},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(c.bytes);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        const Plot& p = *l.plots[0];
        EXPECT_EQ(p.title, "R\xC2\xB5 test");
        EXPECT_EQ(names_of(p), (std::vector<std::string>{"time", "V(out)", "I(R1)"}));
        EXPECT_EQ(reals(p, 0), (std::vector<double>{0, 2e-9}));
        EXPECT_EQ(reals(p, 2), (std::vector<double>{-1.25, 2.25}));
    }

    // A UTF-8 mark before an ordinary header is passed over too.
    Loaded l = load("\xEF\xBB\xBF" + kTran + "Values:\n0 1 2\n1 3 4\n");
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 1u);
    EXPECT_EQ(reals(*l.plots[0], 1), (std::vector<double>{2, 4}));
}

// A cut float section keeps what it holds and says how much is missing; text data after a
// UTF-16 header is refused as a whole.
TEST(RawDialect, Utf16Failures) {
    // Three points of three values are announced, nine in all, and the data holds three and then
    // two, so four are missing.
    Loaded l = load(utf16_head("real", "3", kTranVars) + doubles({0}) + floats({1, 2}) +
                    doubles({1}) + floats({3}));
    EXPECT_EQ(l.reports,
              "Error: bad rawfile, expected one item, got: 0\n"
              "Error: data ends early, 4 values missing\n"
              "Note: rawfile dialect of another writer: UTF-16 header, Offset: lines, 32-bit "
              "float values\n");
    ASSERT_EQ(l.plots.size(), 1u);
    EXPECT_EQ(reals(*l.plots[0], 1), (std::vector<double>{1, 3}));
    // The point that was begun is kept, with 0 for the value it lacks; the third point, of which
    // nothing was there, is left out.
    EXPECT_EQ(reals(*l.plots[0], 2), (std::vector<double>{2, 0}));

    std::string text = utf16_head("real", "1", kTranVars);
    // Swaps the tail of the header, "Binary:" and its newline in UTF-16, for a text section in the
    // same encoding.
    text.replace(text.size() - utf16("Binary:\n").size(), std::string::npos,
                 utf16("Values:\n0 1 2 3\n"));
    l = load(text);
    EXPECT_EQ(l.reports,
              "Error: text data after a UTF-16 header is not read -- load aborted\n"
              "Note: rawfile dialect of another writer: UTF-16 header, Offset: lines\n");
    EXPECT_TRUE(l.plots.empty());
}

// Complex values written "re,<tab>im", three-digit exponents, and CR LF line ends: the CR
// stays out of titles, names and commands.
TEST(RawDialect, TextFormsOfOtherWriters) {
    Loaded l = load(
        "Title: a title\r\nDate: a date\r\nPlotname: AC Analysis\r\nFlags: complex\r\n"
        "No. Variables: 2\r\nNo. Points: 2\r\nCommand: banner\r\nVariables:\r\n"
        "\t0\tfrequency\tfrequency\r\n\t1\tV(n001)\tvoltage\r\nValues:\r\n"
        "0\t\t1.000000000000000e+000,\t0.000000000000000e+000\r\n"
        "\t9.994860591432502e+000,-3.766090627609992e-002\r\n"
        "1\t\t1.006955550056719E+000,\t-1.5e-310\r\n\t1e+300,\t2.5e-100\r\n");
    // None of these forms counts as a dialect worth a note.
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 1u);
    const Plot& p = *l.plots[0];
    EXPECT_EQ(p.title, "a title");
    EXPECT_EQ(p.date, "a date");
    EXPECT_EQ(p.analysis_name, "AC Analysis");
    EXPECT_EQ(wlist_to_array(p.commands), std::vector<std::string>{"banner"});
    EXPECT_EQ(names_of(p), (std::vector<std::string>{"frequency", "V(n001)"}));
    std::vector<Vector*> v = list_order(p);
    EXPECT_EQ(v[1]->complex_data[0].re, 9.994860591432502);
    EXPECT_EQ(v[1]->complex_data[0].im, -3.766090627609992e-2);
    EXPECT_EQ(v[0]->complex_data[1].re, 1.006955550056719);
    // A denormal with a three-digit exponent, which must be read exactly and not flushed to zero.
    EXPECT_EQ(v[0]->complex_data[1].im, -1.5e-310);
    EXPECT_EQ(v[1]->complex_data[1].re, 1e300);
    EXPECT_EQ(v[1]->complex_data[1].im, 2.5e-100);
}

TEST(RawDialect, TextPointsOtherThanAnnounced) {
    // Announces the given number of points for two variables and ends at the start of the text
    // values.
    auto head = [](const char* points) {
        return std::string("Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: ") + points +
               "\nVariables: 0 v voltage\n1 i current\nValues:\n";
    };
    // A second plot to follow the data under test. Its single value 7 shows that the reader
    // stopped at the right place.
    const std::string kNext =
        "Plotname: Two\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 x time\n"
        "Values:\n0 7\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> v;
        std::size_t plots;
        const char* reports;
    };
    // The data decides the count, up to the next keyword or the end of the file. A different
    // announcement gives a warning with both numbers, and a plot with neither points nor data
    // gives none. In the last row the second point has its v but not its i, so the message is
    // about one missing value and not about the count.
    const Case kCases[] = {
        {"none announced",
         head("0") + " 0\t1\n\t2\n\n 1\t3\n\t4\n\n",
         {1, 3},
         1,
         "Warning: plot DC announces 0 points and holds 2\n"},
        {"more, up to a keyword",
         head("1") + "0 1 2\n1 3 4\n2 5 6\n" + kNext,
         {1, 3, 5},
         2,
         "Warning: plot DC announces 1 points and holds 3\n"},
        {"fewer, up to a keyword",
         head("5") + "0 1 2\n1 3 4\n\n" + kNext,
         {1, 3},
         2,
         "Warning: plot DC announces 5 points and holds 2\n"},
        {"fewer, up to the end",
         head("3") + "0 1 2\n",
         {1},
         1,
         "Warning: plot DC announces 3 points and holds 1\n"},
        {"none announced, none there", head("0") + "" + kNext, {}, 2, ""},
        // A point cut inside is no count mismatch but missing values, as before.
        {"more, the last cut",
         head("1") + "0 1 2\n1 3\n",
         {1, 3},
         1,
         "Error: bad rawfile\nError: data ends early, 1 values missing\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(c.text);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), c.plots);
        EXPECT_EQ(reals(*l.plots[0], 0), c.v);
        EXPECT_EQ(list_order(*l.plots[0])[0]->length(), static_cast<int>(c.v.size()));
        // The second vector has the same length even when its last value was cut off.
        EXPECT_EQ(list_order(*l.plots[0])[1]->length(), static_cast<int>(c.v.size()));
        if (c.plots == 2) {
            // The plot that follows must come through whole, whether the data before it ran longer
            // or shorter than announced.
            EXPECT_EQ(reals(*l.plots[1], 0), std::vector<double>{7});
        }
    }
}

// Lines after the last data section that no keyword begins are passed over with one warning;
// followed by a header line they are a strange line, named with its file and line.
TEST(RawDialect, StrayTextAndStrangeLines) {
    // Seven lines long, which fixes the line numbers in the messages below.
    const std::string kPlot =
        "Plotname: DC\nFlags: real\nNo. Variables: 1\nNo. Points: 1\nVariables: 0 v voltage\n"
        "Values:\n0 1\n";
    Loaded l = load(kPlot + "\nTIME,V(1),R1:R\n2.5e-01,1.0\n,,\n");
    EXPECT_EQ(l.reports, "Warning: text after the last data section ignored, from line 9 on\n");
    EXPECT_EQ(l.plots.size(), 1u);

    l = load(kPlot + "TIME,V(1)\n1,2\n" + kPlot);
    EXPECT_EQ(l.reports, "Error: strange line in rawfile -- load aborted\nFILE:8: TIME,V(1)\n");
    EXPECT_TRUE(l.plots.empty());

    const std::string kLong(100, 'x');
    // The message shows at most 60 characters of the line, here a question mark for the control
    // character and 59 of the 100 x's.
    l = load("Title: t\r\n\x01" + kLong + "\r\n" + kPlot);
    EXPECT_EQ(l.reports, "Error: strange line in rawfile -- load aborted\nFILE:2: ?" +
                             kLong.substr(0, 59) + "\n");
    EXPECT_TRUE(l.plots.empty());

    // Stray text after data that could not all be read is no table: the load stops.
    l = load(
        "Plotname: DC\nFlags: real\nNo. Variables: 1\nNo. Points: 2\nVariables: 0 v voltage\n"
        "Values:\n0 1\n1 x\n");
    EXPECT_EQ(l.reports,
              "Error: bad rawfile\nError: data ends early, 1 values missing\n"
              "Error: strange line in rawfile -- load aborted\nFILE:8: x\n");
}

TEST(RawDialect, DimsOfOne) {
    Loaded l = load(
        "Plotname: DC\nFlags: real\nNo. Variables: 3\nNo. Points: 3\n"
        "Variables: 0 v voltage dims=1\n1 w voltage dims=2\n2 x voltage dims=3\nValues:\n"
        "0 1 2 3\n1 4 5 6\n2 7 8 9\n");
    // With 3 points, dims=3 fits and is kept as one dimension. dims=2 does not fit and is dropped
    // with a warning, while dims=1 is dropped without one.
    EXPECT_EQ(l.reports, "Warning: dimensions of w do not match its 3 points; dims dropped\n");
    ASSERT_EQ(l.plots.size(), 1u);
    std::vector<Vector*> v = list_order(*l.plots[0]);
    EXPECT_EQ(v[0]->num_dims, 0);
    EXPECT_EQ(v[0]->dims[0], 0);
    EXPECT_EQ(v[1]->num_dims, 0);
    EXPECT_EQ(v[2]->num_dims, 1);
    EXPECT_EQ(v[2]->dims[0], 3);
}

// The values of a v/i sweep of n points, point by point: v = 0, 0.05, ... and i in mA.
std::vector<double> sweep(int n) {
    std::vector<double> values;
    for (int k = 0; k < n; k++) values.insert(values.end(), {0.05 * k, 1e-3 * (k + 1)});
    return values;
}

std::string sweep_head(int points, const std::string& extra = "") {
    return "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(points) +
           "\n" + extra + "Variables: 0 v voltage\n1 i current\nBinary:\n";
}

// Binary data whose little-endian reading makes no sense and whose big-endian one does, over
// enough points to tell, is read big-endian; the option forces either order.
TEST(RawDialect, ByteOrder) {
    const int n = static_cast<int>(kByteOrderEvidencePoints);
    const std::vector<double> values = sweep(n);
    const std::string kBig = sweep_head(n) + big_endian(values);
    const std::string kLittle = sweep_head(n) + little_endian(values);
    struct Case {
        const char* set;
        const std::string* bytes;
        bool as_written;
        const char* reports;
    };
    const Case kCases[] = {
        {nullptr, &kBig, true, "Warning: plot DC read as big-endian data\n"},
        {nullptr, &kLittle, true, ""},
        {"big", &kBig, true, ""},
        {"little", &kBig, false, ""},
        {"big", &kLittle, false, ""},
        {"sideways", &kBig, true,
         "Warning: rawfileendian is big or little, not sideways\n"
         "Warning: plot DC read as big-endian data\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.set ? c.set : "unset") +
                     (c.bytes == &kBig ? " big" : " little"));
        TestSession t;
        if (c.set) t.run({(std::string("set rawfileendian = ") + c.set).c_str()});
        Loaded l = load(t, *c.bytes);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(reals(*l.plots[0], 0)[3] == values[6], c.as_written);
        EXPECT_EQ(reals(*l.plots[0], 1)[3] == values[7], c.as_written);
    }
}

// What is no evidence of another byte order: a scale going up and down (in both orders), a
// tiny value beside a monotonic scale, one point (a .op result with a 1e-315 A source read as
// 9e+83 once), a few points that happen to rise when swapped.
TEST(RawDialect, ByteOrderNeedsStrongEvidence) {
    const struct {
        const char* name;
        std::string bytes;
        double second;  // the second value read
    } kCases[] = {
        {"scale up and down", sweep_head(3) + doubles({0, 1, 2, 2, 1, 3}), 1},
        {"subnormal beside a rising scale", sweep_head(3) + doubles({1, 1e-310, 2, 0, 3, 0}),
         1e-310},
        {"one point with a subnormal", sweep_head(1) + doubles({0.5, 1e-315}), 1e-315},
        {"one point that reads big-endian", sweep_head(1) + big_endian({0.5, 2e-3}),
         std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(2e-3)))},
        {"few points big-endian", sweep_head(3) + big_endian({0, 1e-3, 0.5, 2e-3, 1, 3e-3}),
         std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(1e-3)))},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(c.bytes);
        EXPECT_EQ(l.reports, "");
        ASSERT_EQ(l.plots.size(), 1u);
        std::vector<Vector*> v = list_order(*l.plots[0]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v[1]->real_data[0]),
                  std::bit_cast<std::uint64_t>(c.second));
    }
}

// One writer wrote every plot of a file: a plot that says too little of its byte order (an
// operating point whose little-endian reading holds a subnormal) follows another plot of the
// file that shows it, before or after it, as another writer's four-plot file has it.
TEST(RawDialect, ByteOrderOfTheWholeFile) {
    const std::string op_big = sweep_head(1) + big_endian({0.5, 2e-3});
    const std::string sweep_big = sweep_head(16) + big_endian(sweep(16));
    const std::string kWarning = "Warning: plot DC read as big-endian data\n";
    for (bool op_first : {true, false}) {
        SCOPED_TRACE(op_first ? "point first" : "point last");
        Loaded l = load(op_first ? op_big + sweep_big : sweep_big + op_big);
        EXPECT_EQ(l.reports, kWarning + kWarning);
        ASSERT_EQ(l.plots.size(), 2u);
        const Plot& op = *l.plots[op_first ? 0 : 1];
        EXPECT_EQ(reals(op, 0), std::vector<double>{0.5});
        EXPECT_EQ(reals(op, 1), std::vector<double>{2e-3});
    }
}

// The writer's byte-order line decides, whatever the data look like, and is no plot option.
TEST(RawDialect, ByteOrderLine) {
    const std::vector<double> values = sweep(3);
    const struct {
        const char* name;
        std::string bytes;
        const char* reports;
        bool as_written;
    } kCases[] = {
        {"big", sweep_head(3, "Option: byteorder = big\n") + big_endian(values), "", true},
        {"little, rising only when swapped",
         sweep_head(16, "Option: byteorder = little\n") + big_endian(sweep(16)), "", false},
        {"unknown", sweep_head(3, "Option: byteorder = middle\n") + little_endian(values),
         "Warning: unknown byte order middle\n", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(c.bytes);
        EXPECT_EQ(l.reports, c.reports);
        ASSERT_EQ(l.plots.size(), 1u);
        EXPECT_EQ(reals(*l.plots[0], 1)[0] == 1e-3, c.as_written);
        EXPECT_TRUE(l.plots[0]->options.empty());
    }
}

// Sections of many megabytes are judged on several cores, a stretch of points each: the
// order is decided by every value, wherever it lies, the scale's steps between two stretches
// included.
TEST(RawDialect, ByteOrderOfALargeSection) {
    constexpr int kPoints = 1 << 20;  // 16 MB of values
    const std::string head =
        "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(kPoints) +
        "\nVariables: 0 v voltage\n1 i current\nBinary:\n";
    struct Case {
        const char* name;
        // Looks wrong when read big-endian, so one such value is enough to rule that order out.
        int bad_at;        // the point whose current is denormal; -1 none
        int step_down_at;  // the point at which the scale falls back; -1 none
        bool big;          // read big-endian
    };
    const Case kCases[] = {
        {"sound", -1, -1, true},
        {"denormal at the end", kPoints - 1, -1, false},
        {"denormal in the middle", kPoints / 2, -1, false},
        {"scale falls at the middle", -1, kPoints / 2, false},
        {"scale falls at the end", -1, kPoints - 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values;
        values.reserve(2 * kPoints);
        for (int i = 0; i < kPoints; i++) {
            // The scale rises by 1 from 1.0, so 0.5 is a step down wherever it is placed.
            values.push_back(i == c.step_down_at ? 0.5 : 1.0 + i);
            values.push_back(i == c.bad_at ? 1e-310 : 1e-3 * (i % 1000 + 1));
        }
        Loaded l = load(head + big_endian(values));
        ASSERT_EQ(l.plots.size(), 1u);
        // The bytes are big-endian in each row. Where one value spoils that reading, the file is
        // read little-endian and without a warning.
        EXPECT_EQ(l.reports, c.big ? "Warning: plot DC read as big-endian data\n" : "");
        const std::vector<double> v = reals(*l.plots[0], 0);
        ASSERT_EQ(v.size(), std::size_t{kPoints});
        // Point kPoints - 2 holds 1.0 + (kPoints - 2), and no row alters it. It matches only if
        // the data was read big-endian.
        EXPECT_EQ(v[kPoints - 2] == kPoints - 1.0, c.big);
        // Point 7 has the current 1e-3 * 8, which is exactly the double 8e-3, as multiplying by a
        // power of two does not round.
        EXPECT_EQ(reals(*l.plots[0], 1)[7] == 8e-3, c.big);
    }
}

}  // namespace

namespace {

// A sweep's plots name their step on a line of their own, kept with each plot, and read
// without a note or warning.
TEST(RawDialect, StepLinesStayWithTheirPlots) {
    const std::string plot =
        "Plotname: Operating Point: r1 = %s\nStep: r1=%s\nFlags: real\nNo. Variables: 1\n"
        "No. Points: 1\nVariables:\n\t0\tv(out)\tvoltage\nValues:\n 0\t1\n";
    std::string bytes = "Title: t\n";
    for (const char* v : {"1k", "2k"}) {
        std::string p = plot;
        p.replace(p.find("%s"), 2, v);
        p.replace(p.find("%s"), 2, std::string(v) == "1k" ? "1000" : "2000");
        bytes += p;
    }
    Loaded l = load(bytes);
    EXPECT_EQ(l.reports, "");
    ASSERT_EQ(l.plots.size(), 2u);
    EXPECT_EQ(l.plots[0]->analysis_name, "Operating Point: r1 = 1k");
    EXPECT_EQ(l.plots[0]->step, "r1=1000");
    EXPECT_EQ(l.plots[1]->step, "r1=2000");
}

}  // namespace
