// Where marvik's outputs go: --csv files and -o pictures given a link, a dangling link, a FIFO
// or a device node, and an output that is one of the run's inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "support/special_paths.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

const std::string kRc = std::string(MARVIK_SOURCE_DIR) + "/examples/rc-filter.raw";

bool has_pictures() {
    TempDir dir;
    ProgramResult probe = run_marvik({"-o", dir.path() + "/probe.png", "-c", "version"});
    return probe.err.find("writes no pictures") == std::string::npos;
}

TEST(OutputPaths, LinksFifosAndDevicesKeepWhatTheyAre) {
    struct Output {
        const char* what;
        const char* name;
        std::vector<std::string> args;  // the path goes after the first
        const char* starts;             // what the written bytes start with
    };
    const Output outputs[] = {
        {"csv", "out.csv", {"--csv", kRc, "tran1.v(out)"}, "time [S],v(out) [V]\r\n"},
        {"picture", "out.png", {"-o", kRc, "-c", "plot tran1.v(out)"}, "\x89PNG\r\n"},
    };
    const bool pictures = has_pictures();
    for (const Output& o : outputs) {
        if (std::string(o.what) == "picture" && !pictures) continue;  // a build without Qt
        for (PathKind kind :
             {PathKind::Link, PathKind::DanglingLink, PathKind::Fifo, PathKind::Device}) {
            SCOPED_TRACE(std::string(o.what) + " to a " + path_kind_name(kind));
            TempDir dir;
            SpecialPath node(kind, dir.path(), o.name);
            if (!node.made()) {
                ASSERT_EQ(kind, PathKind::Device) << std::strerror(errno);
                continue;  // no right to make device nodes here
            }
            std::vector<std::string> args = o.args;
            args.insert(args.begin() + 1, node.path());
            ProgramResult r;
            {
                Watchdog guard(std::string(o.what) + " to a " + path_kind_name(kind),
                               std::chrono::seconds(60));
                r = run_marvik(args);
            }
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(node.kind_problem(), "");
            if (kind != PathKind::Device) {
                EXPECT_EQ(node.written().rfind(o.starts, 0), 0u);
            }
        }
    }
}

TEST(OutputPaths, AnInputIsNoOutput) {
    TempDir dir;
    const std::string original = read_whole(kRc);
    std::string raw = dir.file("run.raw", original);
    std::string png = dir.file("run.png", original);  // a rawfile that goes by another name
    ASSERT_EQ(symlink("run.raw", (dir.path() + "/same.raw").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--csv", raw, raw}, "Error: " + raw + " is an input of this run\n"},
        {{"--csv", dir.path() + "/same.raw", raw},
         "Error: " + dir.path() + "/same.raw is an input of this run\n"},
        {{png, "-o", png, "-c", "plot v(out)"}, "Error: " + png + " is an input of this run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ProgramResult r = run_marvik(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_whole(raw), original);
        EXPECT_EQ(read_whole(png), original);
    }
}

}  // namespace
