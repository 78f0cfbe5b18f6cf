/*
 * Runs command lines through cp_evloop and checks what the commands print, report and leave behind
 * in the session. The sink keeps output, reports, listings and boxes apart, so a test can tell a
 * listing from an echo. Variables and aliases live in the session, so lines that depend on each
 * other run in order in one session. The current directory and HOME belong to the whole process,
 * and the tests that change them save the old values and put them back.
 */
#include "interp/shell_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp/interp.h"
#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct LineCase {
    std::vector<const char*> lines;
    const char* output;
    const char* reports;
};

// Each case gets a new session and runs its lines there in order, so echo x is $x sees the set
// before it. The last line names the case when a check fails, so lines must not be empty.
void run_cases(std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.lines.back());
        TestSession t;
        for (const char* line : c.lines) cp_evloop(t.session, line);
        EXPECT_EQ(t.sink.output(), c.output);
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

TEST(ShellCommands, EchoAndTheTableRules) {
    run_cases({
        {{"echo hello   world"}, "hello world\n", ""},
        {{"echo"}, "\n", ""},
        {{"echo -n a b"}, "a b", ""},
        {{"echo -n"}, "", ""},
        {{"set x = 5", "echo x is $x"}, "x is 5\n", ""},
        {{"echo 'quoted  text'"}, "quoted  text\n", ""},
        {{"echo a ; echo b"}, "a\nb\n", ""},
        {{"quit now"}, "", "quit: too many args.\n"},
        {{"cd a b"}, "", "cd: too many args.\n"},
        {{"unset"}, "", "unset: too few args.\n"},
        {{"unalias"}, "", "unalias: too few args.\n"},
        {{"source"}, "", "source: too few args.\n"},
        {{"meas x max"}, "", "meas: too few args.\n"},
        {{"Echo x"}, "", "Echo: no such command available in marvik\n"},
    });
}

TEST(ShellCommands, UnsetAndUnalias) {
    TestSession t;
    Session& s = t.session;
    // An unknown name is passed over in silence, here and in unalias below: the sink is not
    // cleared in this test, and its one message comes from running hi after the alias is gone.
    t.run({"set a = 1", "set b = 2", "set c", "unset a c nosuch"});
    EXPECT_EQ(cp_findvar(s, "a"), nullptr);
    EXPECT_EQ(cp_findvar(s, "c"), nullptr);
    EXPECT_NE(cp_findvar(s, "b"), nullptr);
    // Unsetting an option undoes its side effect, as set's removal does.
    t.run({"set numdgt = 3", "unset numdgt", "set noglob", "unset noglob"});
    EXPECT_EQ(s.var.numdgt, -1);
    EXPECT_FALSE(s.var.noglob);
    t.run({"alias hi echo hello", "alias bye echo bye", "hi", "unalias hi nosuch", "hi", "bye"});
    EXPECT_EQ(t.sink.output(), "hello\nbye\n");
    EXPECT_EQ(t.sink.reports(), "hi: no such command available in marvik\n");
}

TEST(ShellCommands, HelpListsEveryCommand) {
    TestSession t;
    t.run({"help"});
    const std::string listing = t.sink.listings();
    int lines = 0;
    for (const Command* c = cp_coms; c->name; c++) {
        SCOPED_TRACE(c->name);
        lines++;
        const std::size_t at = listing.find(std::string(c->name) + " ");
        // This check has to stop the test, because at is the start of the substr below, which
        // throws when the position lies past the end.
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = listing.find("\r\n", at);
        const std::string line = listing.substr(at, end - at);
        EXPECT_EQ(line.find(" (korva only)") != std::string::npos, c->korva_only) << line;
    }
    // The loop above finds each command but would miss surplus lines, so the line ends are counted
    // too and must equal the number of commands.
    std::size_t count = 0;
    for (std::size_t p = listing.find("\r\n"); p != std::string::npos;
         p = listing.find("\r\n", p + 1))
        count++;
    EXPECT_EQ(count, static_cast<std::size_t>(lines));
    // One usage line each, the trailing line end of deftype's text dropped.
    run_cases({
        {{"help let deftype"},
         "let        varname = expr : Assign vector variables.\n"
         "deftype    spec name pat ... : Redefine vector and plot types.\n",
         ""},
        {{"help tran"},
         "tran       [.tran card args] : Do a transient analysis. (korva only)\n",
         ""},
        {{"help linearize"},
         "linearize  [ vec ... ] : Convert plot into one with linear scale. (korva only)\n",
         ""},
        {{"help nosuch print"},
         "print      [col | line] expr ... : Print vector values.\n",
         "Error: no such command as nosuch.\n"},
    });
}

// A sink that has a help viewer and ends the program its own way.
class WindowLikeSink : public CaptureSink {
  public:
    // Returning true says that the front end deals with the request itself, so quit leaves
    // quit_done false and the rest of the line still runs.
    bool quit_requested() override {
        quits++;
        return true;
    }
    bool help_requested(std::string_view topic) override {
        // The topic is copied into a string, since a string_view does not keep its text alive
        // until the test compares it.
        topics.emplace_back(topic);
        return true;
    }
    int quits = 0;
    std::vector<std::string> topics;
};

TEST(ShellCommands, FrontEndHooks) {
    Session s;
    WindowLikeSink sink;
    s.out.sink = &sink;
    cp_evloop(s, "help");
    cp_evloop(s, "help plot");
    EXPECT_EQ(sink.topics, (std::vector<std::string>{"", "plot"}));
    EXPECT_EQ(sink.listings(), "");
    // The front end asks first and ends the program itself: the line goes on meanwhile.
    cp_evloop(s, "quit ; echo still here");
    EXPECT_EQ(sink.quits, 1);
    EXPECT_FALSE(s.cp.quit_done);
    EXPECT_EQ(sink.output(), "still here\n");
}

TEST(ShellCommands, QuitStopsTheLineTheScriptAndLoops) {
    TempDir dir;
    const std::string script = dir.file("s", "echo one\nquit\necho two\n");
    struct Case {
        std::string line;
        const char* output;
    };
    const Case cases[] = {
        {"echo a ; quit ; echo b", "a\n"},
        {"exit ; echo b", ""},
        {"source " + script, "one\n"},
        {"repeat 3 ; echo r ; quit ; end", "r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestSession t;
        // The loop is fed one line at a time, and c.line serves here only to name the case and
        // pick this branch. Printing r once and not three times shows that quit ends the loop in
        // its first pass.
        if (c.line.rfind("repeat", 0) == 0) {
            t.run({"repeat 3", "echo r", "quit", "end"});
        } else {
            cp_evloop(t.session, c.line);
        }
        EXPECT_TRUE(t.session.cp.quit_done);
        EXPECT_EQ(t.sink.output(), c.output);
        EXPECT_EQ(t.sink.boxes(), "marvik-3e2 done\n");
    }
}

TEST(ShellCommands, SourceWithArgumentsAndScriptsNamedLikeCommands) {
    TempDir dir;
    dir.file("print", "echo script print argc=$argc\n");
    dir.file("args", "echo $argc $argv[1] $argv[2]\n");
    TestSession t;
    const fs::path saved = fs::current_path();
    // The scripts are called by bare names, which are found in the current directory. The old
    // directory is put back before the checks.
    fs::current_path(dir.path());
    t.run({"set argc = outer", "source args x y", "echo $argc", "source print", "print 1 2"});
    fs::current_path(saved);
    // The caller's argc comes back after "source args x y"; without arguments a script sees
    // the caller's. The script named print runs only through source, print being a command.
    EXPECT_EQ(t.sink.output(),
              "2 x y\n"
              "outer\n"
              "script print argc=outer\n"
              "1 = 1.000000e+00\n"
              "2 = 2.000000e+00\n");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(ShellCommands, CdChangesTheDirectory) {
    TempDir dir;
    const fs::path saved = fs::current_path();
    TestSession t;
    cp_evloop(t.session, ("cd " + dir.path()).c_str());
    // Both paths are made canonical because the temporary directory may be reached through a
    // symbolic link, while the system reports the resolved path.
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
    cp_evloop(t.session, "cd nosuch-directory");
    EXPECT_EQ(t.sink.reports(), "nosuch-directory: No such file or directory\n");
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
    const char* home = std::getenv("HOME");
    // Copied before setenv, which may change the text that home points to.
    std::string old_home = home ? home : "";
    setenv("HOME", dir.path().c_str(), 1);
    // Leaves the test directory first, so that the bare cd passes only if it really moves to HOME.
    fs::current_path(saved);
    t.sink.clear();
    cp_evloop(t.session, "cd");
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
    EXPECT_EQ(t.sink.reports(), "");
    // A harness that must stay where it is forbids it.
    t.session.cp.cd_allowed = false;
    cp_evloop(t.session, "cd ..");
    EXPECT_EQ(t.sink.reports(), "Error: cd: the directory may not change here\n");
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
    if (home)
        setenv("HOME", old_home.c_str(), 1);
    else
        unsetenv("HOME");
    fs::current_path(saved);
}

}  // namespace
