// The terminal program under an address-space limit: copies, results, graph copies and Fourier
// arrays that memory cannot hold fail their command with a report, and what is loaded stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "support/temp_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MARVIK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MARVIK_ASAN 1
#endif

namespace {

constexpr int kPoints = 4000000;  // two vectors of 32 MB

// A binary rawfile of time and v(1) in the folder; its path, or "" when it cannot be written.
[[maybe_unused]] std::string big_rawfile(const std::string& dir) {
    const std::string path = [&] {
        std::string p = dir + "/memory-limit.raw";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) return std::string();
        std::fprintf(f,
                     "Title: memory limit\nDate: today\nPlotname: Transient Analysis\n"
                     "Flags: real\nNo. Variables: 2\nNo. Points: %d\nVariables:\n"
                     "\t0\ttime\ttime\n\t1\tv(1)\tvoltage\nBinary:\n",
                     kPoints);
        constexpr int kChunk = 50000;  // divides kPoints
        std::vector<double> point(2 * kChunk);
        for (int i = 0; i < kPoints; i += kChunk) {
            for (int j = 0; j < kChunk; ++j) {
                point[2 * j] = (i + j) * 1e-9;
                point[2 * j + 1] = ((i + j) % 1000) * 1e-3;
            }
            std::fwrite(point.data(), sizeof(double), point.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

// Under a sweep of limits from too small to load the file to enough for the command, these
// ended with std::bad_alloc (let a = v(1) copied without a check, plot copied the curve for the
// graph, write copied the plot twice, fourier copied its input): each run must end normally,
// where the file loaded a failed command must leave it loaded, and write must succeed where
// the values fit.
TEST(MemoryLimit, CommandsFailAndTheDataStays) {
#ifdef MARVIK_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string file = big_rawfile(temp.path());
    ASSERT_FALSE(file.empty());
    const std::string picture = temp.path() + "/memory-limit.png";
    const std::string written = temp.path() + "/memory-limit-w.raw";
    const struct {
        const char* name;
        std::vector<std::string> args;
    } kWorkflows[] = {
        {"let", {"-c", "let a = v(1)"}},
        {"let of a result", {"-c", "let a = v(1)*2"}},
        {"plot", {"-o", picture, "-c", "plot v(1)"}},
        {"write", {"-c", "write " + written}},
        {"fourier", {"-c", "fourier 1e5 v(1)"}},
    };
    int reported = 0;
    for (const auto& w : kWorkflows) {
        // The file loads under any of these limits (its values are made when first read);
        // below 130 MB they no longer fit beside the copies the commands make.
        for (std::size_t mb = 40; mb <= 250; mb += 30) {
            SCOPED_TRACE(std::string(w.name) + " at " + std::to_string(mb) + " MB");
            std::vector<std::string> args = {file};
            args.insert(args.end(), w.args.begin(), w.args.end());
            args.insert(args.end(), {"-c", "display v(1)"});
            ProgramResult r = run_marvik(args, "", "", mb << 20);
            ASSERT_NE(r.status, -1) << "ended by a signal: " << r.err;
            EXPECT_EQ(r.err.find("Out of memory"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
            const bool loaded = r.out.find("Title:  memory limit") != std::string::npos;
            // Writing needs no copy of what it writes: wherever the values fit, it is written.
            if (loaded && std::string(w.name) == "write" &&
                r.err.find("Error: not enough memory for") == std::string::npos) {
                EXPECT_EQ(r.status, 0) << r.err;
                continue;
            }
            if (loaded && r.err.find("Error: not enough memory for") != std::string::npos) {
                ++reported;
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.out.find("v(1)                : voltage, real, 4000000 long"),
                          std::string::npos)
                    << r.out;
            }
        }
    }
    // The sweep reaches the limits where loading works and the copies do not.
    EXPECT_GE(reported, 3);
#endif
}

}  // namespace
