// Files an attacker or an accident makes: cut anywhere, tokens of megabytes, endless blank
// entries, sparse files, FIFOs and devices. Each loads what it holds, says what went wrong,
// and neither hangs nor takes memory the file cannot justify. A hang shows as the test's own
// time limit (the ctest TIMEOUT of every test, and a watchdog here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

// Ends the test process when a read that must finish at once has not finished.
class Watchdog {
  public:
    explicit Watchdog(unsigned seconds) {
        std::signal(SIGALRM, SIG_DFL);  // the runner may have left it ignored
        alarm(seconds);
    }
    ~Watchdog() { alarm(0); }
};

// A real plot of two vectors in korva's default precision, with negative values and
// exponents of both signs, so that cuts fall after signs, points, "e" and "e-".
std::string plot_text(const char* name, int points) {
    std::string s = std::string("Plotname: ") + name +
                    "\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(points) +
                    "\nVariables:\n\t0\ttime\ttime\n\t1\tv(out)\tvoltage\nValues:\n";
    for (int i = 0; i < points; i++) {
        char line[160];
        std::snprintf(line, sizeof line, " %d\t%.15e\n\t%.15e\n", i, i * 1.25e-7,
                      (i % 2 ? -1 : 1) * 3.14159265358979 * (i + 1) * 1e11);
        s += line;
    }
    return s;
}

TEST(HostileRawfile, TextCutAnywhereKeepsThePlotsRead) {
    const std::string first = "Title: t\nDate: d\n" + plot_text("Operating Point", 3);
    const std::string file = first + plot_text("Transient Analysis", 6);
    const std::size_t data = file.find("Values:\n", first.size()) + 8;
    for (std::size_t cut = data; cut < file.size(); cut++) {
        SCOPED_TRACE("cut before byte " + std::to_string(cut) + " after \"" +
                     file.substr(cut - 6, 6) + "\"");
        Loaded l = load_text(file.substr(0, cut));
        EXPECT_EQ(l.reports.find("strange line"), std::string::npos) << l.reports;
        ASSERT_EQ(l.plots.size(), 2u) << l.reports;
        const Plot& whole = *l.plots[1];
        EXPECT_EQ(whole.analysis_name, "Operating Point");
        for (Vector* v : list_order(whole)) EXPECT_EQ(v->length(), 3);
        for (Vector* v : list_order(*l.plots[0])) EXPECT_LE(v->length(), 6);
    }
}

// The fragment of a cut number counts as the value that was cut: it is missing, not read in
// part, and the summary counts it.
TEST(HostileRawfile, CutFragmentIsTheMissingValue) {
    struct Case {
        const char* tail;
        int points;  // points that hold a value of some vector
    };
    const Case kCases[] = {
        {"1 2.5e", 1}, {"1 2.5e-", 1}, {"1 2.5E+", 1}, {"1 -", 1}, {"1 +", 1}, {"1 2.5e-3 -", 2},
    };
    const std::string head =
        "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: 3\n"
        "Variables: 0 x voltage\n1 y voltage\nValues:\n0 1 2\n";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tail);
        Loaded l = load_text(head + c.tail);
        ASSERT_EQ(l.plots.size(), 1u) << l.reports;
        std::vector<Vector*> v = list_order(*l.plots[0]);
        EXPECT_EQ(v[0]->length(), c.points);
        EXPECT_EQ(v[1]->length(), c.points);
        if (c.points == 2) {
            EXPECT_EQ(v[0]->real_data[1], 2.5e-3);
        }
        EXPECT_EQ(l.reports, std::string("Error: bad rawfile\nError: data ends early, ") +
                                 (c.points == 2 ? "3" : "4") + " values missing\n");
    }
}

// A number token of megabytes is read in linear time (the test's time limit catches the
// quadratic rescan) and is a bad value, like any token longer than a number can usefully be.
TEST(HostileRawfile, LongNumberTokensAreBadValues) {
    Watchdog dog(60);
    const std::string head =
        "Plotname: DC\nFlags: real\nNo. Variables: 2\nNo. Points: 3\n"
        "Variables: 0 x voltage\n1 y voltage\nValues:\n0 1 2\n";
    struct Case {
        std::string tail;
        std::size_t plots;  // a bad value with values after it aborts, as any bad value does
    };
    const Case kCases[] = {
        {"1 3 " + std::string(4 << 20, '7'), 1},
        {"1 3 0." + std::string(5000, '0') + "1\n", 1},
        {"1 3 -" + std::string(3 << 20, '1') + "e5\n", 1},
        {std::string(4 << 20, '9') + "\n", 1},
        {"1 3 " + std::string(4 << 20, '7') + " 5\n", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tail.substr(0, 12));
        Loaded l = load_text(head + c.tail);
        EXPECT_EQ(l.reports.find("Error: bad rawfile\nError: data ends early"), 0u)
            << l.reports.substr(0, 200);
        ASSERT_EQ(l.plots.size(), c.plots) << l.reports.substr(0, 200);
        if (c.plots == 0) continue;
        std::vector<Vector*> v = list_order(*l.plots[0]);
        EXPECT_EQ(v[0]->real_data[0], 1);
        EXPECT_EQ(v[1]->real_data[0], 2);
    }
    // A long number that is still a number reads as one.
    Loaded l = load_text(head + "1 3 0." + std::string(3000, '0') + "1e3001 2 5 6\n");
    ASSERT_EQ(l.plots.size(), 1u);
    EXPECT_EQ(l.reports, "");
    EXPECT_DOUBLE_EQ(list_order(*l.plots[0])[1]->real_data[1], 1.0);
}

TEST(HostileRawfile, BlankVariableLinesAreSummarised) {
    const std::string values = "Values:\n0 1\n";
    std::string text = "Plotname: DC\nFlags: real\nNo. Variables: 30\nNo. Points: 1\nVariables:\n";
    for (int i = 0; i < 30; i++) text += "\n";
    Loaded l = load_text(text);
    std::string expected;
    for (int i = 0; i < 10; i++) expected += "Error: bad var line \n";
    expected += "Error: 20 further bad var lines\nWarning: plot DC has no data, not loaded\n";
    EXPECT_EQ(l.reports, expected);

    // A file of blank entries far beyond what it announces or holds.
    std::string big =
        "Plotname: DC\nFlags: real\nNo. Variables: 999999999999\nNo. Points: 1\n"
        "Variables:\n" +
        std::string(200000, '\n');
    l = load_text(big);
    EXPECT_NE(l.reports.find("Error: 9990 further bad var lines\n"
                             "Error: too many bad var lines -- load aborted\n"),
              std::string::npos)
        << l.reports;
    EXPECT_LT(l.reports.size(), 1000u);
    EXPECT_TRUE(l.plots.empty());
}

// What work() gives in a child process of its own (which a reader that fails cannot take
// down, and whose memory figures are its own); -1 when the child failed.
template <class Work>
long in_child(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        long value = work();
        if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long value = -1;
    if (read(fds[0], &value, sizeof value) != sizeof value) value = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? value : -1;
}

// The peak resident size of a child process that reads the file, in kilobytes; -1 when the
// child failed.
long peak_kb_reading(const std::string& path) {
    return in_child([&path] {
        load_path(path);
        struct rusage use;
        getrusage(RUSAGE_SELF, &use);
        return static_cast<long>(use.ru_maxrss);
    });
}

// A 1 GB sparse file (a few KB on disk) of 100 vectors: the first block of the section is
// bounded over all columns, so the reader does not commit gigabytes before finding nothing.
TEST(HostileRawfile, SparseTextFileTakesLittleMemory) {
    std::string text =
        "Plotname: DC\nFlags: real\nNo. Variables: 100\nNo. Points: 900000000\n"
        "Variables:\n";
    for (int i = 0; i < 100; i++)
        text += " " + std::to_string(i) + " v" + std::to_string(i) + " voltage\n";
    text += "Values:\n";
    TempFile f(text);
    ASSERT_EQ(truncate(f.path().c_str(), off_t{1} << 30), 0);
    long base = peak_kb_reading("/nonexistent/file");
    long peak = peak_kb_reading(f.path());
    ASSERT_GT(base, 0);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak - base, 256L * 1024) << "peak growth " << (peak - base) / 1024 << " MB";
}

// A FIFO that no one writes to is read as an empty file, and a device as whatever it gives:
// neither blocks nor grows without bound.
TEST(HostileRawfile, FifoWithoutWriterAndDevicesNeverBlock) {
    Watchdog dog(30);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string fifo = dir.path() + "/pipe.raw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Loaded l = load_path(fifo);
    EXPECT_TRUE(l.plots.empty());
    EXPECT_EQ(l.reports, "");

    l = load_path("/dev/zero");
    EXPECT_TRUE(l.plots.empty());
    EXPECT_EQ(l.reports, "Error: strange line in rawfile -- load aborted\n/dev/zero:1: " +
                             std::string(60, '?') + "\n");
    l = load_path("/dev/null");
    EXPECT_TRUE(l.plots.empty());
    EXPECT_EQ(l.reports, "");
}

// 2 MB of blank variable lines once peaked at 761 MB: a vector for every byte. The vectors
// such a file can make are bounded, so its cost is bounded by its bytes.
TEST(HostileRawfile, BlankVariableLinesTakeLittleMemory) {
    TempFile f(
        "Plotname: DC\nFlags: real\nNo. Variables: 999999999999\nNo. Points: 1\n"
        "Variables:\n" +
        std::string(2 << 20, '\n'));
    long base = peak_kb_reading("/nonexistent/file");
    long peak = peak_kb_reading(f.path());
    ASSERT_GT(base, 0);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak - base, 64L * 1024) << "peak growth " << (peak - base) / 1024 << " MB";
}

// The points of the first plot a child process reads from the file with only extra bytes of
// address space beyond what it has; -1 when it read no plot or failed.
long points_read_within(const std::string& path, std::size_t extra) {
    return in_child([&path, extra] {
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(1);
        Loaded l = load_path(path);
        return l.plots.empty() ? -1L : static_cast<long>(list_order(*l.plots[0])[0]->length());
    });
}

// 500 vectors stored one after another in an 8 MB file that announces more points than it
// holds: every column was sized for the whole rest of the file (4 GB) and the cut columns
// filled with zeros to the first one's length. Now the columns are sized in turn, and a cut
// section keeps as many points as its values fill.
TEST(HostileRawfile, VectorAfterVectorSizedByTheBytesPresent) {
    constexpr int kVars = 500;
    constexpr int kValues = 1 << 20;  // 8 MB: the first vector whole, the others missing
    std::string text =
        "Plotname: DC\nFlags: real fastaccess\nNo. Variables: " + std::to_string(kVars) +
        "\nNo. Points: " + std::to_string(kValues) + "\nVariables:\n";
    for (int i = 0; i < kVars; i++)
        text += " " + std::to_string(i) + " v" + std::to_string(i) + " voltage\n";
    text += "Binary:\n";
    std::vector<double> values(kValues);
    for (int i = 0; i < kValues; i++) values[i] = i;
    text.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
    TempFile f(text);
    EXPECT_EQ(points_read_within(f.path(), std::size_t{512} << 20), kValues / kVars + 1);
}

}  // namespace
