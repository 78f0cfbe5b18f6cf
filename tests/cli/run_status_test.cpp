// What the terminal program says and returns around its commands: the note of a run without
// pictures, the short name of each plot loaded, and exit status 1 for every failure that is
// not a command's own (a rawfile that does not load, a picture or standard output that cannot
// be written, a script that cannot be read). Hangs show as the test's ctest TIMEOUT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char kDone[] = "marvik-3e2 done\n";
const char kNote[] = "Note: no display; use -o FILE to write pictures, or marvik32\n";

class RunStatus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
        raw_ = dir_ + "/ramp.raw";
        std::ofstream(raw_) << "Title: ramp\nDate: today\n"
                               "Plotname: Transient Analysis\nFlags: real\n"
                               "No. Variables: 2\nNo. Points: 3\nVariables:\n"
                               "\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n"
                               "0\t0\n\t0\n1\t1\n\t2\n2\t2\n\t1\n";
    }
    TempDir temp_;
    std::string dir_, raw_;
};

TEST_F(RunStatus, LoadNamesEachPlotAndPlotWithoutPicturesSaysSoOnce) {
    ProgramResult r = run_marvik({raw_, raw_, "-c", "plot v(a)", "-c", "plot v(a)"});
    EXPECT_EQ(r.out,
              "Title:  ramp\nName: Transient Analysis\nDate: today\nPlot: tran1\n\n"
              "Title:  ramp\nName: Transient Analysis\nDate: today\nPlot: tran2\n\n");
    EXPECT_EQ(r.err, std::string(kNote) + kDone);
    EXPECT_EQ(r.status, 0);
    // A plot that draws nothing says nothing.
    ProgramResult none = run_marvik({"-c", "plot nothing"});
    EXPECT_EQ(none.err, std::string("Error: no such vector nothing\n") + kDone);
}

TEST_F(RunStatus, FailuresOutsideCommandsFailTheRun) {
    std::ofstream(dir_ + "/empty.raw") << "";
    std::ofstream(dir_ + "/good.mvk") << "version\n";
    mkfifo((dir_ + "/pipe").c_str(), 0600);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string err;
        int status;
    };
    const Case kCases[] = {
        {"all well", {raw_, "-s", dir_ + "/good.mvk"}, kDone, 0},
        {"rawfile missing",
         {dir_ + "/none.raw", "-c", "version"},
         dir_ + "/none.raw: No such file or directory\n" + kDone,
         1},
        {"rawfile without plots", {dir_ + "/empty.raw", "-c", "version"}, kDone, 1},
        {"rawfile a directory", {dir_, "-c", "version"}, dir_ + ": Is a directory\n" + kDone, 1},
        {"script a FIFO", {"-s", dir_ + "/pipe"}, dir_ + "/pipe: not a regular file\n" + kDone, 1},
        {"script unreadable",
         {"-s", "/proc/self/mem"},
         std::string("/proc/self/mem: Input/output error\n") + kDone,
         1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ProgramResult r = run_marvik(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST_F(RunStatus, StandardOutputThatCannotBeWritten) {
    RunPlaces places;
    places.stdout_file = "/dev/full";
    ProgramResult r = run_marvik_in({"-c", "version"}, places);
    EXPECT_EQ(r.err, std::string(kDone) +
                         "marvik: can't write the standard output: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    // Nothing written: nothing to fail.
    ProgramResult quiet = run_marvik_in({"-c", "set x = 1"}, places);
    EXPECT_EQ(quiet.status, 0) << quiet.err;
}

// A line of 600 MB on standard input (a sparse file: no newline in it) is read up to what the
// lexer takes and the rest passed over, in a program limited to 400 MB.
TEST_F(RunStatus, EndlessInputLineTakesNoMemory) {
    std::string input = dir_ + "/input";
    int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string tail = "\nversion\n";
    ASSERT_EQ(write(fd, "set", 3), 3);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t{600} << 20),
              static_cast<ssize_t>(tail.size()));
    close(fd);
    RunPlaces places;
    places.stdin_file = input;
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' shadow memory cannot live under such a limit: there the run is checked
    // for its output only.
    places.address_limit = std::size_t{400} << 20;
#endif
    ProgramResult r = run_marvik_in({}, places);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Program: marvik, version: 3e2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, kDone);
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// A picture on a full disk (a small tmpfs, filled) fails the run with the message and leaves
// the old picture as it was, with no partial file beside it.
TEST_F(RunStatus, PictureOnAFullDiskKeepsTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    ProgramResult probe = run_marvik({"-o", dir_ + "/probe.png", "-c", "version"});
    if (probe.err.find("writes no pictures") != std::string::npos)
        GTEST_SKIP() << "this build has no Qt";
    const std::string disk = dir_ + "/disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    for (const char* ext : {"png", "svg", "pdf"}) {
        SCOPED_TRACE(ext);
        const std::string picture = disk + "/graph." + ext;
        const std::string old = std::string("the old picture, ") + ext;
        std::ofstream(picture) << old;
        {
            std::ofstream filler(disk + "/filler", std::ios::binary);
            std::string block(4096, 'f');
            while (filler.write(block.data(), block.size())) {
            }
        }
        ProgramResult r = run_marvik({raw_, "-c", "plot v(a)", "-o", picture});
        EXPECT_EQ(r.err, std::string(kDone) + "marvik: can't write the picture " + picture + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(contents(picture), old);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(disk)) {
            (void)entry;
            files++;
        }
        EXPECT_EQ(files, 2u) << "a partial picture was left";
        fs::remove(disk + "/filler");
        fs::remove(picture);
    }
    umount(disk.c_str());
}

}  // namespace
