// The terminal program end to end: a Fourier table from command lines alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(FourierProgram, ThirdHarmonicOfTenPercent) {
    // An empty directory: no start-up script, no files for patterns to match.
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // vector(1001) counts from 0 to 1000, so time runs from 0 to 1 ms, one whole period of the 1
    // kHz fundamental. The 3 kHz part fits three periods into the same span, at a tenth of the
    // amplitude.
    const ProgramResult f = run_marvik(
        {"-c", "set curplot = new", "-c", "let time = vector(1001) * 1e-6", "-c",
         "let v = sin(6.283185307179586 * 1e3 * time) + 0.1 * sin(6.283185307179586 * 3e3 * "
         "time)",
         "-c", "fourier 1k v"},
        "", dir.path());
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.err, "marvik-3e2 done\n");

    std::istringstream lines(f.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "Fourier analysis for v:");
    ASSERT_TRUE(std::getline(lines, line));
    int harmonics = 0, grid = 0, degree = 0;
    double thd = 0;
    ASSERT_EQ(
        std::sscanf(line.c_str(),
                    "  No. Harmonics: %d, THD: %lg %%, Gridsize: %d, Interpolation Degree: %d",
                    &harmonics, &thd, &grid, &degree),
        4)
        << line;
    EXPECT_EQ(harmonics, 10);
    // THD is the root sum of squares of the harmonics over the fundamental, here 0.1 / 1.0 = 10 %.
    EXPECT_NEAR(thd, 10.0, 5e-4);
    EXPECT_EQ(grid, 200);
    EXPECT_EQ(degree, 1);
    for (int skip = 0; skip < 3; skip++) ASSERT_TRUE(std::getline(lines, line));
    std::vector<double> magnitude;
    // The loop also ends when the output runs out, so a short table fails the size check below
    // before magnitude[9] is read.
    for (int i = 0; i < harmonics && std::getline(lines, line); i++) {
        int index = -1;
        double freq = 0, mag = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), " %d %lg %lg", &index, &freq, &mag), 3) << line;
        EXPECT_EQ(index, i);
        EXPECT_DOUBLE_EQ(freq, 1000.0 * i);
        magnitude.push_back(mag);
    }
    ASSERT_EQ(magnitude.size(), 10u);
    // "To 4 digits".
    EXPECT_NEAR(magnitude[1], 1.0, 5e-5);
    EXPECT_NEAR(magnitude[3], 0.1, 5e-6);
    // Entry 0 is the constant part, which is zero for sines taken over whole periods; the other
    // harmonics are absent from the input.
    for (int i : {0, 2, 4, 5, 6, 7, 8, 9}) EXPECT_LT(std::fabs(magnitude[i]), 1e-6) << i;
}

}  // namespace
