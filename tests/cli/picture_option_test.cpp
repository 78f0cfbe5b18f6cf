#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/run_program.h"

namespace {

namespace fs = std::filesystem;

const char kDone[] = "marvik-3e2 done\n";

class PictureOption : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/marvik-o.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ + "/ramp.raw") << "Title: ramp\nDate: today\n"
                                             "Plotname: Transient Analysis\nFlags: real\n"
                                             "No. Variables: 2\nNo. Points: 3\nVariables:\n"
                                             "\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n"
                                             "0\t0\n\t0\n1\t1\n\t2\n2\t2\n\t1\n";
        ProgramResult probe = run_marvik({"-o", dir_ + "/probe.png", "-c", "version"});
        if (probe.err.find("writes no pictures") != std::string::npos)
            GTEST_SKIP() << "this build has no Qt";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir_;
};

bool is_png(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    return head == "\x89PNG\r\n\x1a\n";
}

TEST_F(PictureOption, OnePicturePerGraph) {
    std::string file = dir_ + "/graph.png";
    ProgramResult r = run_marvik({dir_ + "/ramp.raw", "-c", "plot v(a)", "-c", "plot nothing", "-c",
                                  "plot v(a) pointplot", "-o", file});
    EXPECT_EQ(r.err, std::string("Error: no such vector nothing\n") + kDone);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(is_png(file));
    EXPECT_TRUE(is_png(dir_ + "/graph-2.png"));
    EXPECT_FALSE(fs::exists(dir_ + "/graph-3.png"));
}

TEST_F(PictureOption, BadNamesAndUnwritableFiles) {
    ProgramResult bad = run_marvik({"-o", dir_ + "/graph.bmp", "-c", "version"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "marvik: the picture file's name must end in .png, .svg or .pdf: " + dir_ +
                           "/graph.bmp\n");
    EXPECT_EQ(bad.out, "");

    std::string nowhere = dir_ + "/no/such/folder/graph.png";
    ProgramResult r = run_marvik({dir_ + "/ramp.raw", "-c", "plot v(a)", "-o", nowhere});
    EXPECT_EQ(r.err, std::string(kDone) + "marvik: can't write the picture " + nowhere + "\n");
    EXPECT_EQ(r.status, 1);
}

// The picture writer is a module beside the program (or in the installed tree's library
// folder): a program without it says so before it runs anything, and writes nothing.
TEST_F(PictureOption, ProgramWithoutItsPictureWriter) {
    const std::string alone = dir_ + "/marvik";
    fs::copy_file(MARVIK_BINARY, alone);
    RunPlaces places;
    places.program = alone;
    const std::string file = dir_ + "/graph.png";
    ProgramResult r = run_marvik_in({dir_ + "/ramp.raw", "-c", "plot v(a)", "-o", file}, places);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "marvik: this build writes no pictures (" + file + ")\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(file));
    // Runs that write no pictures do not need it.
    ProgramResult plain = run_marvik_in({dir_ + "/ramp.raw", "-c", "print v(a)[2]"}, places);
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.out.find("v(a)[2] = 1"), std::string::npos) << plain.out;
}

}  // namespace
