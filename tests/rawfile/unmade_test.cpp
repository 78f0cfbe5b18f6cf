// Binary sections left in their file and made on first use: every vector must come out as the
// reader that reads the section at once makes it (values bit for bit, byte order, messages),
// listings must not make them, and a file that changes before they are made is reported, never
// read as garbage or as a crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"

namespace {

std::string header(const char* flags, int points, const char* vars) {
    return std::string("Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: ") + flags +
           "\nNo. Variables: 3\nNo. Points: " + std::to_string(points) + "\nVariables:\n" + vars +
           "Binary:\n";
}

const char* const kVars = "\t0\ttime\ttime\n\t1\tv(1)\tvoltage\n\t2\tv(2)\tvoltage\n";

// A sound transient of three vectors of n points, row by row.
std::vector<double> rows(int n) {
    std::vector<double> out;
    for (int i = 0; i < n; i++) {
        out.push_back(i * 1e-9);
        out.push_back(0.25 * (i % 17) - 1);
        out.push_back(i % 2 ? 1.5e-3 : -2.5);
    }
    return out;
}

struct Read {
    std::vector<std::unique_ptr<Plot>> plots;
    std::string reports;
    bool unmade = false;  // every vector of the first plot was unmade after the load
};

Read read(const std::string& path, bool unmade, const char* endian = nullptr) {
    TestSession t;
    if (endian) t.run({(std::string("set rawfileendian = ") + endian).c_str()});
    t.sink.clear();
    t.session.vec.unmade_min_bytes = unmade ? 0 : UINT64_MAX;
    Read r;
    r.plots = raw_read(t.session, path);
    r.reports = t.sink.reports();
    if (!r.plots.empty()) {
        r.unmade = true;
        for (const auto& v : r.plots.back()->vectors)
            r.unmade =
                r.unmade && (v->is_real() ? v->real_data.is_unmade() : v->complex_data.is_unmade());
    }
    return r;
}

bool same_bits(const Vector& a, const Vector& b) {
    if (a.is_real() != b.is_real() || a.length() != b.length()) return false;
    const void* x = a.is_real() ? static_cast<const void*>(a.real_data.data())
                                : static_cast<const void*>(a.complex_data.data());
    const void* y = b.is_real() ? static_cast<const void*>(b.real_data.data())
                                : static_cast<const void*>(b.complex_data.data());
    const std::size_t bytes = static_cast<std::size_t>(a.length()) * (a.is_real() ? 8 : 16);
    return bytes == 0 || std::memcmp(x, y, bytes) == 0;
}

TEST(UnmadeSection, ReadsAsTheWholeSectionReads) {
    const int n = 200;
    std::vector<double> noisy = rows(n);
    noisy[3 * 50 + 1] = 1e-310;  // a denormal: neither byte order is plausible
    std::vector<double> falling = rows(n);
    falling[3 * 120] = 0;  // the scale steps back
    const std::string kTrailer =
        "Plotname: AC Analysis\nFlags: real\nNo. Variables: 1\n"
        "No. Points: 2\nVariables: 0 frequency frequency\nValues:\n"
        "0 1\n1 2\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* endian;
        bool unmade;  // taken in the file
    };
    const Case kCases[] = {
        {"little", header("real", n, kVars) + little_endian(rows(n)), nullptr, true},
        {"big guessed", header("real", n, kVars) + big_endian(rows(n)), nullptr, true},
        {"big forced", header("real", n, kVars) + little_endian(rows(n)), "big", true},
        {"little forced", header("real", n, kVars) + big_endian(rows(n)), "little", true},
        {"implausible", header("real", n, kVars) + big_endian(noisy), nullptr, true},
        {"scale falls", header("real", n, kVars) + big_endian(falling), nullptr, true},
        {"complex", header("complex", n / 2, kVars) + little_endian(rows(n)), nullptr, true},
        {"big named by the plot",
         header("real\nOption: byteorder = big", n, kVars) + big_endian(rows(n)), nullptr, true},
        {"big over too few points", header("real", 10, kVars) + big_endian(rows(10)), nullptr,
         true},
        {"a plot follows", header("real", n, kVars) + little_endian(rows(n)) + kTrailer, nullptr,
         true},
        {"cut short", header("real", n, kVars) + little_endian(rows(n - 3)), nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFile f(c.bytes);
        Read whole = read(f.path(), false, c.endian);
        Read unmade = read(f.path(), true, c.endian);
        EXPECT_FALSE(whole.unmade);
        EXPECT_EQ(unmade.unmade, c.unmade);
        EXPECT_EQ(unmade.reports, whole.reports);
        ASSERT_EQ(unmade.plots.size(), whole.plots.size());
        for (std::size_t p = 0; p < whole.plots.size(); p++) {
            std::vector<Vector*> a = list_order(*whole.plots[p]), b = list_order(*unmade.plots[p]);
            ASSERT_EQ(a.size(), b.size());
            // The last vector first: the scale is then read beside it.
            for (std::size_t k = b.size(); k-- > 0;) b[k]->length();
            for (std::size_t k = 0; k < a.size(); k++) {
                SCOPED_TRACE(a[k]->name);
                EXPECT_EQ(b[k]->name, a[k]->name);
                EXPECT_EQ(b[k]->known_length(), a[k]->length());
                EXPECT_TRUE(same_bits(*a[k], *b[k]));
            }
        }
    }
}

// A session over a file of unmade vectors: commands make what they read, listings nothing.
class UnmadeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = std::make_unique<TempFile>(header("real", kPoints, kVars) +
                                           little_endian(rows(kPoints)));
        t.session.vec.unmade_min_bytes = 0;
        // Made values are kept whatever memory the machine has left (one test asks otherwise).
        t.session.vec.release_below = 1;
        db_load_file(t.session, file_->path());
        t.sink.clear();
    }
    Vector* vec(const char* name) {
        return vec_find_in_plot(t.session, name, t.session.vec.current_plot);
    }
    std::string out() {
        std::string text;
        for (const CaptureSink::Event& e : t.sink.events) text += e.text;
        t.sink.clear();
        for (std::size_t at; (at = text.find(file_->path())) != std::string::npos;)
            text.replace(at, file_->path().size(), "FILE");
        return text;
    }

    static constexpr int kPoints = 1000;
    TestSession t;
    std::unique_ptr<TempFile> file_;
};

TEST_F(UnmadeFile, ListingsMakeNothingAndCommandsMakeWhatTheyRead) {
    ASSERT_NE(vec("v(2)"), nullptr);
    t.run({"display"});
    EXPECT_NE(out().find("v(2)                : voltage, real, 1000 long"), std::string::npos);
    EXPECT_TRUE(vec("time")->real_data.is_unmade());
    EXPECT_TRUE(vec("v(1)")->real_data.is_unmade());
    t.run({"print v(1)[3]"});
    EXPECT_EQ(out(), "v(1)[3] = -2.50000e-01\n");
    EXPECT_FALSE(vec("v(1)")->real_data.is_unmade());
    EXPECT_TRUE(vec("v(2)")->real_data.is_unmade());
    // Made values stay when the file goes.
    std::remove(file_->path().c_str());
    t.run({"print v(1)[999]"});
    EXPECT_EQ(out(), "v(1)[999] = 2.250000e+00\n");
}

TEST_F(UnmadeFile, AFileCutOrRewrittenIsReportedAndItsVectorsStayEmpty) {
    struct Change {
        const char* name;
        void (*apply)(const std::string& path);
    };
    const Change kChanges[] = {
        {"cut", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 300), 0); }},
        {"rewritten in place",
         [](const std::string& p) {
             struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
         }},
    };
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        SetUp();
        t.run({"print v(1)[3]"});
        out();
        c.apply(file_->path());
        t.run({"plot v(2)", "print v(2)[3]"});
        const std::string text = out();
        // Reported once for the file, however many of its vectors it leaves empty.
        const std::size_t at = text.find("Error: FILE changed on disk since it was loaded\n");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("changed on disk", at + 20), std::string::npos) << text;
        EXPECT_EQ(vec("v(2)")->length(), 0);
        // What was made before the change is kept.
        t.run({"print v(1)[999]"});
        EXPECT_EQ(out(), "v(1)[999] = 2.250000e+00\n");
    }
}

TEST_F(UnmadeFile, ValuesNothingElseHoldsAreGivenBackAndMadeAgain) {
    t.session.vec.release_below = SIZE_MAX;  // memory counts as short
    t.run({"print v(1)[3]"});
    EXPECT_FALSE(vec("v(1)")->real_data.is_unmade());
    t.run({"plot v(2)"});
    EXPECT_TRUE(vec("v(1)")->real_data.is_unmade());
    t.run({"echo"});
    // The graph holds what it drew: those stay.
    EXPECT_FALSE(vec("v(2)")->real_data.is_unmade());
    EXPECT_FALSE(vec("time")->real_data.is_unmade());
    t.run({"let v(1)[0] = 5"});
    // Changed values are the vector's own.
    t.run({"print v(1)[0] v(1)[999]"});
    EXPECT_FALSE(vec("v(1)")->real_data.is_unmade());
    const std::string text = out();
    EXPECT_NE(text.find("5.000000e+00"), std::string::npos) << text;
    EXPECT_NE(text.find("2.250000e+00"), std::string::npos) << text;
}

// A plot of ten vectors over more points than the writer takes in one block, and more bytes
// than the reader keeps of the file at once.
std::string wide_file(int points) {
    std::string text =
        "Title: t\nDate: d\nPlotname: Transient Analysis\nFlags: real\n"
        "No. Variables: 10\nNo. Points: " +
        std::to_string(points) + "\nVariables:\n";
    for (int k = 0; k < 10; k++)
        text += "\t" + std::to_string(k) + "\t" + (k ? "a" + std::to_string(k) : "time") + "\t" +
                (k ? "voltage" : "time") + "\n";
    text += "Binary:\n";
    std::vector<double> values;
    for (int i = 0; i < points; i++) {
        values.push_back(i * 1e-9);
        for (int k = 1; k < 10; k++) values.push_back(std::sin(i * 1e-3 * k) * k + 1e-7 * (i % 7));
    }
    return text + little_endian(values);
}

// Writes with the line given in a session that loads the file eagerly or with its vectors
// unmade; the bytes written, and whether every vector was still unmade after the write.
struct Written {
    std::string bytes;
    std::string reports;
    bool unmade = false;
};

Written write_from(const std::string& file, bool unmade, const char* filetype, const char* names,
                   void (*change)(const std::string&) = nullptr) {
    TestSession t;
    t.session.vec.unmade_min_bytes = unmade ? 0 : UINT64_MAX;
    t.session.vec.release_below = 1;
    db_load_file(t.session, file);
    const Plot* loaded = t.session.vec.current_plot;
    if (change) change(file);
    TempDir dir;
    const std::string out = dir.file("out.raw", "");
    std::remove(out.c_str());
    t.sink.clear();
    const std::string set = std::string("set filetype=") + filetype;
    const std::string write = "write " + out + " " + names;
    t.run({set.c_str(), write.c_str()});
    Written w;
    w.bytes = read_bytes(out);
    w.reports = t.sink.reports();
    w.unmade = true;
    for (const auto& v : loaded->vectors) w.unmade = w.unmade && v->real_data.is_unmade();
    return w;
}

TEST(UnmadeWrite, WritesTheBytesOfTheMadeVectorsWithoutMakingThem) {
    TempFile file(wide_file(120000));
    struct Case {
        const char* filetype;
        const char* names;
    };
    const Case cases[] = {
        {"binary", ""},
        {"binary", "a3 a7"},
        {"ascii", "a2 a9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filetype) + " " + c.names);
        const Written eager = write_from(file.path(), false, c.filetype, c.names);
        const Written lazy = write_from(file.path(), true, c.filetype, c.names);
        ASSERT_GT(eager.bytes.size(), 100000u);
        EXPECT_TRUE(eager.bytes == lazy.bytes);
        EXPECT_EQ(lazy.reports, eager.reports);
        EXPECT_TRUE(lazy.unmade);
    }
}

TEST(UnmadeWrite, AFileCutBeforeTheWriteLeavesNoFileBehind) {
    TempFile file(wide_file(120000));
    const Written w = write_from(file.path(), true, "binary", "",
                                 [](const std::string& p) { truncate(p.c_str(), 5000000); });
    EXPECT_TRUE(w.bytes.empty());
    EXPECT_NE(w.reports.find("changed on disk since it was loaded"), std::string::npos)
        << w.reports;
}

}  // namespace
