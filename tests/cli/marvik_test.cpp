/*
 * Runs marvik through run_marvik and compares its standard output, error output and exit status
 * with expected text. Commands reach the program as -c options, as piped lines or in a script, and
 * the tests pin down their order, what ends a run and what a failed command leaves behind. Status
 * 0 stands for success, 1 for a command that failed and 2 for a command line that was refused. The
 * rawfile test depends on shared test data and is skipped without it, except under CI, where it
 * fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/run_program.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

// Goes to the error output, so tests of standard output need not allow for it.
const char kDone[] = "marvik-3e2 done\n";

TEST(Program, VersionUnknownCommandAndExitStatus) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
        std::string err;
        int status;
    };
    // A failed command does not cut the run short: the closing message still follows its error,
    // and the failure shows in status 1. --version answers without that message, so its expected
    // error output is empty.
    const Case cases[] = {
        {{"-c", "version"}, "Program: marvik, version: 3e2\n", kDone, 0},
        {{"-c", "frob"}, "", std::string("frob: no such command available in marvik\n") + kDone, 1},
        {{"-c", "dump"}, "", std::string("dump: command available only in korva\n") + kDone, 1},
        {{"-c", "let x = nosuch + 1"},
         "",
         std::string("Error: nosuch: no such vector.\n") + kDone,
         1},
        {{"-c", "set x = 1", "-c", "version"}, "Program: marvik, version: 3e2\n", kDone, 0},
        {{"--version"}, "marvik 3e2\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProgramResult r = run_marvik(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(Program, BadOptionsGiveUsage) {
    for (const char* bad : {"-x", "--frobnicate"}) {
        SCOPED_TRACE(bad);
        ProgramResult r = run_marvik({bad});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("unknown option ") + bad), std::string::npos);
        EXPECT_NE(r.err.find("Usage: marvik"), std::string::npos);
    }
    // An option that lacks its argument is refused with the same status as an unknown one.
    ProgramResult missing = run_marvik({"-c"});
    EXPECT_EQ(missing.status, 2);
    ProgramResult help = run_marvik({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match at the start alone, so this tests that the text begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("Usage: marvik", 0), 0u);
}

TEST(Program, LinesFromStandardInput) {
    // The loop assigns b on each pass, so after 1, 2 and 3 both i and b hold 3. The bare set then
    // lists the variables, which shows that piped lines share one state.
    ProgramResult r = run_marvik({}, "set a = ( 1 2 3 )\nforeach i $a\nset b = $i\nend\nset\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "  a\t( 1 2 3 )\n"
              "  b\t3\n"
              "* curplot\tconstants\n"
              "* curplotdate\tSat Aug 16 10:55:15 PDT 1986\n"
              "* curplotname\tconstants\n"
              "* curplottitle\tConstant values\n"
              "  i\t3\n"
              "* plots\t( constants )\n");
}

// A control-D or byte 255 inside a -c line once ran the quit procedure and carried on: -c
// lines and piped lines are no terminal input, so such a line runs nothing and the quit
// procedure runs once, at the end. Their "#" lines are comments.
TEST(Program, CommandLinesAreNoTerminalInput) {
    const std::string version = "Program: marvik, version: 3e2\n";
    ProgramResult r = run_marvik(
        {"-c", "version\x04", "-c", "version \xff", "-c", "# a comment", "-c", "version"});
    // One version line in the output means that just the last -c ran: the lines holding the
    // control bytes and the comment printed nothing, and no error was reported either.
    EXPECT_EQ(r.out, version);
    EXPECT_EQ(r.err, kDone);
    EXPECT_EQ(r.status, 0);
    ProgramResult piped = run_marvik({}, "# set up\nversion\x04\nversion\n");
    EXPECT_EQ(piped.out, version);
    EXPECT_EQ(piped.err, kDone);
    EXPECT_EQ(piped.status, 0);
}

TEST(Program, ScriptsAndLinesRunInTheOrderGiven) {
    std::string dir = ::testing::TempDir();
    std::string script = dir + "/marvik-order.mvk";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("set step = script\n", f);
        // Closing flushes the line to disk before the program opens the script.
        std::fclose(f);
    }
    // The -c line sets step to "line" and the script then sets it to "script". The note names the
    // value seen last, so running the script first would put "line" in the message.
    ProgramResult r = run_marvik({"-c", "set step = line", "-s", script, "-c", "version $step"});
    EXPECT_EQ(r.err,
              std::string("Note: rawfile is version script (current version is 3e2)\n") + kDone);
    std::remove(script.c_str());
}

TEST(Program, LoadsRawfilesBeforeCommands) {
    std::string data = testdata_dir();
    if (data.empty()) {
        if (std::getenv("CI")) FAIL() << "the shared test data is missing";
        GTEST_SKIP() << testdata_missing();
    }
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    std::string written = temp.path() + "/marvik-g.raw";
    // The rawfile must be loaded before the first -c runs, since ac1 and v(o) come from it.
    ProgramResult r =
        run_marvik({data + "/k-rc-ac-dc-tran.ascii.raw", "-c", "set curplot = ac1", "-c",
                    "let g = db(v(o))", "-c", "display g", "-c", "write " + written + " g"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Title:  rc-lowpass\nName: AC Analysis\n"), std::string::npos);
    EXPECT_NE(r.out.find("g                   : notype, real, 181 long"), std::string::npos)
        << r.out;

    // The written file holds the scale and g, and loads back; the plot is complex because its
    // scale is, so g comes back complex with zero imaginary parts.
    ProgramResult back = run_marvik({written, "-c", "display"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("frequency           : frequency, complex, 181 long, grid = xlog "
                            "[default scale]"),
              std::string::npos)
        << back.out;
    EXPECT_NE(back.out.find("g                   : notype, complex, 181 long"), std::string::npos)
        << back.out;
}

}  // namespace

namespace {

TEST(Program, QuitEndsTheProgramAfterTheQuitProcedure) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* out;
    };
    const Case cases[] = {
        {{"-c", "echo a", "-c", "quit", "-c", "echo b"}, "", "a\n"},
        {{"-c", "echo a ; exit ; echo b"}, "", "a\n"},
        {{}, "echo a\nquit\necho b\n", "a\n"},
    };
    for (const Case& c : cases) {
        // The piped case has no arguments, and back() on an empty vector is undefined, so the
        // input labels that case.
        SCOPED_TRACE(c.input.empty() ? c.args.back() : c.input);
        ProgramResult r = run_marvik(c.args, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, kDone);  // the quit procedure once, not again at the end
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Program, LongPrintStreamsPlainLines) {
    ProgramResult r = run_marvik(
        {"-c", "set curplot = new", "-c", "let t = vector(200000)", "-c", "print t * 2"});
    EXPECT_EQ(r.err, kDone);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    // 200000 rows and two lines above them.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 200002);
    EXPECT_EQ(r.out.substr(0, 28), "Index  t              t * 2\n");
    // The 36 characters include the newline before the row, which proves that the last row starts
    // its own line. Its index is 199999 because counting starts at 0, and the last column is 2 *
    // 199999 = 399998.
    EXPECT_EQ(r.out.substr(r.out.size() - 36), "\n199999 1.999990e+05   3.999980e+05\n");
}

}  // namespace
