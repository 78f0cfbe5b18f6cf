// Large text sections are parsed on several cores: a regular file of many megabytes must load
// exactly as the same bytes read from a pipe, which always takes the one-thread loop: the same
// values bit for bit, the same messages, the same points kept after a cut or a bad value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"

namespace {

// The bytes through a pipe: the reader cannot know their size and reads them in one thread.
Loaded load_piped(const std::string& text) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(fds[1]);
    });
    Loaded l = load_path("/dev/fd/" + std::to_string(fds[0]));
    // A reader that stops early leaves bytes unread: the writer then fails instead of waiting.
    void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
    close(fds[0]);
    writer.join();
    std::signal(SIGPIPE, old);
    return l;
}

// Values of every size and sign, exponents of two and three digits.
double value_at(std::uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    double mant = static_cast<double>(state >> 11) / 9007199254740992.0;
    int exp = static_cast<int>((state >> 3) % 40) - 20;
    if ((state & 0xff) == 7) exp = 150;
    return ((state & 4) ? -mant : mant) * std::pow(10.0, exp);
}

enum class Style { Lines, OneLine };

// A plot of `vectors` vectors and `points` points (about 24 bytes a value), announcing
// `announced` points.
std::string big_plot(bool complex, int vectors, int points, int announced, Style style) {
    std::string s = std::string("Title: parallel\nPlotname: Transient Analysis\nFlags: ") +
                    (complex ? "complex" : "real") + "\nNo. Variables: " + std::to_string(vectors) +
                    "\nNo. Points: " + std::to_string(announced) + "\nVariables:\n";
    for (int k = 0; k < vectors; k++) {
        s += "\t" + std::to_string(k) + "\t" + (k == 0 ? "time" : "v(" + std::to_string(k) + ")") +
             "\t" + (k == 0 ? "time" : "voltage") + "\n";
    }
    s += "Values:\n";
    std::uint64_t state = 12345;
    char buf[64];
    for (int i = 0; i < points; i++) {
        s += (style == Style::Lines ? " " : "") + std::to_string(i);
        for (int k = 0; k < vectors; k++) {
            s += style == Style::Lines ? "\t" : " ";
            std::snprintf(buf, sizeof buf, "%.17g", value_at(state));
            s += buf;
            if (complex) {
                std::snprintf(buf, sizeof buf, i % 3 ? ",%.17g" : ",\t%.17g", value_at(state));
                s += buf;
            }
            if (style == Style::Lines) s += "\n";
        }
        s += "\n";
    }
    return s;
}

void expect_same(const Loaded& a, const Loaded& b) {
    EXPECT_EQ(a.reports, b.reports);
    ASSERT_EQ(a.plots.size(), b.plots.size());
    for (std::size_t i = 0; i < a.plots.size(); i++) {
        std::vector<Vector*> va = list_order(*a.plots[i]), vb = list_order(*b.plots[i]);
        ASSERT_EQ(va.size(), vb.size());
        for (std::size_t k = 0; k < va.size(); k++) {
            SCOPED_TRACE(va[k]->name);
            ASSERT_EQ(va[k]->length(), vb[k]->length());
            ASSERT_EQ(va[k]->real_data.size(), vb[k]->real_data.size());
            ASSERT_EQ(va[k]->complex_data.size(), vb[k]->complex_data.size());
            // Bit for bit: the same bytes, so a sign of zero or a last digit counts.
            if (!va[k]->real_data.empty()) {
                EXPECT_EQ(std::memcmp(va[k]->real_data.data(), vb[k]->real_data.data(),
                                      va[k]->real_data.size() * sizeof(double)),
                          0);
            }
            if (!va[k]->complex_data.empty()) {
                EXPECT_EQ(std::memcmp(va[k]->complex_data.data(), vb[k]->complex_data.data(),
                                      va[k]->complex_data.size() * sizeof(Complex)),
                          0);
            }
        }
    }
}

// Replaces the first value line after byte `at` (up to the first of `ends`) with `bad`.
// With `last`, the file ends with that line (what follows a bad value is not data any more).
std::string spoil(std::string text, std::size_t at, const std::string& bad, const char* ends,
                  bool last = false) {
    std::size_t p = text.find("\n\t", at) + 2;
    std::size_t e = text.find_first_of(ends, p);
    text.replace(p, e - p, bad);
    return last ? text.substr(0, text.find('\n', p) + 1) : text;
}

TEST(ParallelText, LoadsAsTheOneThreadLoop) {
    const std::string real = big_plot(false, 5, 150000, 150000, Style::Lines);
    const std::string cplx = big_plot(true, 3, 120000, 120000, Style::Lines);
    const std::string line = big_plot(false, 6, 120000, 120000, Style::OneLine);
    ASSERT_GT(real.size(), std::size_t{16} << 20);
    ASSERT_GT(cplx.size(), std::size_t{16} << 20);
    struct Case {
        const char* what;
        std::string text;
        const char* must_report;  // a part of the messages, so the case hits what it means
        int points;               // of the first vector, -1: as announced
    };
    const Case cases[] = {
        {"real", real, "", -1},
        {"complex", cplx, "", -1},
        {"one line a point", line, "", -1},
        {"two plots", real + cplx, "", -1},
        {"small plot before a big one", big_plot(false, 2, 100, 100, Style::Lines) + real, "", 100},
        {"cut inside a later chunk", real.substr(0, real.size() * 7 / 10 + 3),
         "Error: data ends early", 0},
        {"complex cut", cplx.substr(0, cplx.size() / 2 + 5), "Error: data ends early", 0},
        {"bad value in a later chunk", spoil(real, real.size() * 4 / 5, "1.5e+x", "\n", true),
         "Error: bad rawfile\n", 0},
        {"bad complex value", spoil(cplx, cplx.size() * 3 / 4, "2.5", "\n"),
         "expected one item, got: 1", -1},
        {"sign before a complex value", spoil(cplx, cplx.size() / 3, "+1,2", "\n"), "", -1},
        {"fewer announced", big_plot(false, 5, 150000, 100000, Style::Lines), "announces", 150000},
        {"more announced", big_plot(false, 5, 150000, 200000, Style::Lines), "announces", 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile f(c.text);
        Loaded parallel = load_path(f.path());
        Loaded piped = load_piped(c.text);
        EXPECT_EQ(parallel.reports, piped.reports);
        EXPECT_NE(parallel.reports.find(c.must_report), std::string::npos)
            << parallel.reports.substr(0, 400);
        ASSERT_FALSE(parallel.plots.empty());
        int n = list_order(*parallel.plots.back())[0]->length();
        if (c.points > 0) {
            EXPECT_EQ(n, c.points);
        } else if (c.points == 0) {
            EXPECT_GT(n, 1000);  // the chunks before the fault are kept
        }
        expect_same(parallel, piped);
    }
}

}  // namespace
