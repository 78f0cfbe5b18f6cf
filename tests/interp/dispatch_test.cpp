/*
 * Feeds typed lines to cp_evloop in a fresh TestSession and compares what the session's sink
 * captured: output, reports, boxes, prompts. The tests follow a line from splitting at semicolons
 * through alias, history and file-name expansion to the command table, and then through the
 * fallbacks for a word that is no runnable command: a script file, an assignment, the system hook.
 * Session state left behind, such as argc, the control level and the repaint flag, is checked
 * after the run. The last test moves the process into a scratch directory and back, since file
 * patterns depend on it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "vectors/vectors.h"

namespace {

// What version without arguments writes as output; with an argument that differs from 3e2 it makes
// a report instead.
const char kVersionLine[] = "Program: marvik, version: 3e2\n";

// The lines run in order in one session, and output and reports hold the complete text of that
// session, so an extra message fails the case as surely as a missing one.
struct RunCase {
    const char* name;
    std::vector<const char*> lines;
    std::string output;
    std::string reports;
};

// A new session for each case keeps aliases, history and variables of one row from reaching the
// next.
void check(const RunCase& c) {
    SCOPED_TRACE(c.name);
    TestSession t;
    for (const char* line : c.lines) cp_evloop(t.session, line);
    EXPECT_EQ(t.sink.output(), c.output);
    EXPECT_EQ(t.sink.reports(), c.reports);
}

// A semicolon separates commands only as an unquoted word of its own, so "version;version" is
// looked up as one name. For "version 3e2 x" the joined arguments "3e2 x" differ from 3e2, hence
// the note, although the note itself prints only the first word. "dump 1" gets both its messages,
// because the argument count is still checked after the korva-only report.
TEST(Dispatch, CommandsAndSeparators) {
    const std::string v = kVersionLine;
    const RunCase cases[] = {
        {"empty line", {""}, "", ""},
        {"blank line", {"   "}, "", ""},
        {"version", {"version"}, v, ""},
        {"version of the same rawfile", {"version 3e2"}, "", ""},
        {"version of another rawfile",
         {"version 3e1"},
         "",
         "Note: rawfile is version 3e1 (current version is 3e2)\n"},
        {"version joins its arguments",
         {"version 3e2 x"},
         "",
         "Note: rawfile is version 3e2 (current version is 3e2)\n"},
        {"two commands", {"version ; version"}, v + v, ""},
        {"empty commands are skipped", {"; version ; ; version ;"}, v + v, ""},
        {"semicolon inside a word",
         {"version;version"},
         "",
         "version;version: no such command available in marvik\n"},
        {"a quoted semicolon separates nothing",
         {"version ';' x"},
         "",
         "Note: rawfile is version ; (current version is 3e2)\n"},
        {"a failing command does not stop the line",
         {"nosuch ; version"},
         v,
         "nosuch: no such command available in marvik\n"},
        {"names are case-sensitive", {"Plot x"}, "", "Plot: no such command available in marvik\n"},
        {"a quoted command word is unquoted before lookup", {"'version'"}, v, ""},
        {"korva-only command", {"run"}, "", "run: command available only in korva\n"},
        {"korva-only command with too many arguments",
         {"dump 1"},
         "",
         "dump: command available only in korva\ndump: too many args.\n"},
        {"too few arguments", {"fourier"}, "", "fourier: too few args.\n"},
        {"too few arguments of deftype", {"deftype a b"}, "", "deftype: too few args.\n"},
        {"a failed history reference drops the line",
         {"!! ; version"},
         "",
         "0: event not found.\n"},
        {"aliases are expanded", {"alias ver version", "ver ; ver"}, v + v, ""},
    };
    for (const RunCase& c : cases) check(c);
}

// The result tells whether a line was taken as one to run, not whether its command succeeded: an
// empty line and an unknown command both give 1, a comment gives 0.
TEST(Dispatch, EvloopResult) {
    TestSession t;
    EXPECT_EQ(cp_evloop(t.session, ""), 1);
    EXPECT_EQ(cp_evloop(t.session, "nosuch"), 1);
    // The interactive flag stays as the caller set it: a hash line is a comment for a
    // script (it once ran as the command "#x") and a command for a typed line.
    t.session.cp.interactive = false;
    EXPECT_EQ(cp_evloop(t.session, "#x"), 0);
    EXPECT_FALSE(t.session.cp.interactive);
    t.session.cp.interactive = true;
    EXPECT_EQ(cp_evloop(t.session, "#x"), 1);
    EXPECT_TRUE(t.session.cp.interactive);
    EXPECT_EQ(t.sink.reports(),
              "nosuch: no such command available in marvik\n"
              "#x: no such command available in marvik\n");
}

// A line that input ends in the middle of holds a null word after its first: nothing of it
// runs. Input ending on an empty line is an empty line.
TEST(Dispatch, EndOfInputInsideALine) {
    struct Case {
        const char* name;
        std::string line;
        int result;
        const char* reports;
    };
    // Both the byte 4 and the byte 255 end the input. After at least one word the line is refused
    // with 0; alone, the byte leaves an empty line and the result is 1.
    const Case cases[] = {
        {"after words", "version x\x04", 0, "cp_evloop: Internal Error: NULL word pointer\n"},
        {"after a blank", "version \xff", 0, "cp_evloop: Internal Error: NULL word pointer\n"},
        {"alone", "\x04", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        EXPECT_EQ(cp_evloop(t.session, c.line), c.result);
        EXPECT_EQ(t.sink.reports(), c.reports);
        EXPECT_EQ(t.sink.output(), "");
        // Reaching the end of input prints quit in all three cases, including the one that counts
        // as an empty line.
        EXPECT_EQ(t.sink.plain(), "quit\n");
    }
}

// An unknown or korva-only command counts as one failure and clears run_on_paint. Too few
// arguments, as with fourier, is reported too but leaves both the flag and the count alone.
TEST(Dispatch, FailuresStopTheRepaint) {
    struct Case {
        const char* line;
        bool failed;
    };
    const Case cases[] = {
        {"version", false},
        {"nosuch", true},
        {"run", true},
        {"fourier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestSession t;
        // Set before the run, so that finding it cleared afterwards can only be the work of the
        // line.
        t.session.gr.own_window.flags.run_on_paint = true;
        cp_evloop(t.session, c.line);
        EXPECT_EQ(t.session.gr.own_window.flags.run_on_paint, !c.failed);
        EXPECT_EQ(t.session.out.failures, c.failed ? 1 : 0);
    }
}

TEST(Dispatch, ProgramNameInMessages) {
    TestSession t;
    t.session.cp.program_name = "other";
    t.run({"nosuch", "version"});
    EXPECT_EQ(t.sink.reports(), "nosuch: no such command available in other\n");
    EXPECT_EQ(t.sink.output(), "Program: other, version: 3e2\n");
}

// With unixcom set, an unknown command goes to the hook with its arguments and appears in a box
// rather than a report. It is no failure, so run_on_paint survives.
TEST(Dispatch, UnixcomHandsUnknownCommandsToTheSystemHook) {
    TestSession t;
    t.session.var.unixcom = true;
    t.session.gr.own_window.flags.run_on_paint = true;
    t.run({"ls -l /tmp"});
    EXPECT_EQ(t.sink.boxes(), "\nSystem wants: ls -l /tmp\n");
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_TRUE(t.session.gr.own_window.flags.run_on_paint);
}

// plot needs at least one argument and has a prompt function, so it asks for what is missing
// instead of reporting too few args as fourier does.
TEST(Dispatch, PlotWithoutArgumentsAsks) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        const char* reports;
    };
    const Case cases[] = {
        // A cancelled box hands the command an empty list.
        {"cancelled", std::nullopt, "Error: no vectors given\n"},
        // The answer goes through variable substitution; a dropped line runs nothing.
        {"substituted", std::string("$nosuch"), "Error: nosuch: no such variable.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        // The answer is queued before the line runs, because the prompt takes it during the run.
        t.sink.prompt_answers.push_back(c.answer);
        t.run({"plot"});
        EXPECT_EQ(t.sink.prompts(), "which variable?");
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

// A fresh directory for script files, removed at the end of the test.
class ScriptDir {
  public:
    // Returns the path of the written file, which the tests then use as a command word.
    std::string write(const std::string& name, const std::string& text) const {
        return dir_.file(name, text);
    }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
};

// A command word that names a file runs it as a script, with $argc and $argv set from the rest of
// the line. For "show x y" argc is 2, and version names only x, the first word of the list.
// Without arguments argc is 0 and the $argv line leaves neither a report nor output.
TEST(ScriptFallback, ArgumentsAndTheirRestoration) {
    ScriptDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string show = dir.write("show", "version $argc\nversion $argv\n");
    struct Case {
        const char* name;
        std::string line;
        std::string reports;
    };
    const Case cases[] = {
        {"two arguments", show + " x y",
         "Note: rawfile is version 2 (current version is 3e2)\n"
         "Note: rawfile is version x (current version is 3e2)\n"},
        {"no arguments", show, "Note: rawfile is version 0 (current version is 3e2)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        t.run({c.line.c_str()});
        EXPECT_EQ(t.sink.reports(), c.reports);
        EXPECT_EQ(t.sink.output(), "");
        int argc = 0;
        // Neither variable existed before the script, so restoring means removing them, not
        // leaving them empty.
        EXPECT_FALSE(cp_getvar(t.session, "argc", VAR_NUM, &argc));
        const std::vector<Variable>* argv = nullptr;
        EXPECT_FALSE(cp_getvar(t.session, "argv", VAR_LIST, &argv));
        EXPECT_EQ(t.session.cp.level, 0);
    }

    // A script run from a script gets its own arguments; the caller's come back afterwards.
    const std::string inner = dir.write("inner", "version $argv\n");
    // The outer script reads $argv only after the inner one has returned: "top" in the second note
    // shows that "deep" did not stay behind.
    const std::string outer = dir.write("outer", inner + " deep\nversion $argv\n");
    TestSession t;
    t.run({(outer + " top").c_str()});
    EXPECT_EQ(t.sink.reports(),
              "Note: rawfile is version deep (current version is 3e2)\n"
              "Note: rawfile is version top (current version is 3e2)\n");
}

// A script found through sourcepath takes the place of a korva-only command: run executes the file
// of that name, while dump, which has no such file, still gives the korva message.
TEST(ScriptFallback, KorvaNamesDirectoriesAndRecursion) {
    ScriptDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.write("run", "version $argc\n");
    // The file is written twice because its second text has to contain its own path, which is
    // known only once the first write has returned it.
    const std::string rec = dir.write("rec", "version 1\n");
    dir.write("rec", "version 1\n" + rec + "\n");

    TestSession t;
    t.run({("set sourcepath = ( " + dir.path() + " )").c_str(), "run", "dump"});
    EXPECT_EQ(t.sink.reports(),
              "Note: rawfile is version 0 (current version is 3e2)\n"
              "dump: command available only in korva\n");

    // A directory exists under the given name but is no script, so the word ends as an unknown
    // command.
    TestSession d;
    d.run({dir.path().c_str()});
    EXPECT_EQ(d.sink.reports(), dir.path() + ": no such command available in marvik\n");

    // A script that runs itself stops when every control level is in use.
    TestSession r;
    r.run({rec.c_str()});
    std::string note = "Note: rawfile is version 1 (current version is 3e2)\n";
    std::string expected;
    // With a maximum depth of 256 the script gets to print its note 255 times; the next nested run
    // is refused with a single error, and the unwinding brings the level back to 0.
    for (int i = 0; i < 255; i++) expected += note;
    expected += "Error: stack overflow -- max depth = 256\n";
    EXPECT_EQ(r.sink.reports(), expected);
    EXPECT_EQ(r.session.cp.level, 0);
}

// A line whose second word is "=" needs no let in front: it creates the vector vx with the single
// value 3.
TEST(Dispatch, AssignmentFallsBackToLet) {
    TestSession t;
    t.run({"vx = 3"});
    EXPECT_EQ(t.sink.reports(), "");
    Vector* v = vec_lookup(t.session, "vx");
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->real_data.size(), 1u);
    EXPECT_EQ(v->real_data[0], 3.0);
}

TEST(CommandTable, RowsAndBounds) {
    // The simulator's 36 commands come first, in their order; the shell's and the
    // measurements' own follow, every one of them carried out here.
    const char* const kOwn[] = {"print",   "meas",   "spectrum", "echo", "help", "unset",
                                "unalias", "source", "cd",       "quit", "exit"};
    int rows = 0;
    int carried_out = 0;
    // The table ends at the row whose name is null.
    for (const Command* c = cp_coms; c->name; c++) {
        SCOPED_TRACE(c->name);
        if (rows < 36 && c->handler) carried_out++;
        if (rows >= 36) {
            // Checked before kOwn is indexed, so an extra row in the table stops the test instead
            // of reading past the array.
            ASSERT_LT(rows - 36, static_cast<int>(std::size(kOwn)));
            EXPECT_STREQ(c->name, kOwn[rows - 36]);
            EXPECT_NE(c->handler, nullptr);
            EXPECT_NE(std::string(c->usage).find(": "), std::string::npos);
        }
        rows++;
        // Exactly one of the two holds for each row: a command is korva-only or it has a handler.
        EXPECT_NE(c->korva_only, c->handler != nullptr);
        EXPECT_FALSE(c->takes_string);
        EXPECT_LE(c->min_args, c->max_args);
        // Lookup must return this very row, so two rows with the same name would fail here.
        EXPECT_EQ(cp_find_command(c->name), c);
    }
    EXPECT_EQ(rows, 36 + static_cast<int>(std::size(kOwn)));
    // Counts handlers among the first 36 rows only; that kOwn also has eleven entries has no
    // bearing on it.
    EXPECT_EQ(carried_out, 11);
    EXPECT_EQ(cp_find_command("Plot"), nullptr);
    const Command* plot = cp_find_command("plot");
    ASSERT_NE(plot, nullptr);
    EXPECT_STREQ(plot->usage, "expr ... [vs expr] [xl xlo xhi] [yl ylo yhi] : Plot things.");
    EXPECT_EQ(plot->min_args, 1);
    EXPECT_NE(plot->prompt_fn, nullptr);
    const Command* step = cp_find_command("step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->max_args, 1);
}

}  // namespace

namespace {

// Runs lines with the current directory set to dir, restoring it afterwards.
std::string reports_in_directory(const std::string& dir, std::initializer_list<const char*> lines) {
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the reports are returned; otherwise later tests would resolve relative names in a scratch
    // directory.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    TestSession t;
    t.run(lines);
    std::filesystem::current_path(old);
    return t.sink.reports();
}

}  // namespace

// "let y = a*2" once reported a no-match (or a match against every file in the folder):
// expression arguments are never file-name patterns, other arguments still are.
TEST(Dispatch, ExpressionArgumentsAreNotFilePatterns) {
    ScriptDir dir;
    ASSERT_FALSE(dir.path().empty());
    // These two files give a* something to match, while z* matches neither and must report it.
    dir.write("a1", "");
    dir.write("a2", "");
    struct Case {
        const char* line;
        const char* reports;
    };
    const Case cases[] = {
        {"let y = 2*3", ""},
        {"z = 2*3", ""},
        {"define f(x) x*2", ""},
        {"display a*", "Error: no such vector as a*.\n"},  // the word reached display as typed
        {"set v = z*", "z*: no match.\n"},
        {"set v = a* ; let w = 2*3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reports_in_directory(dir.path(), {c.line}), c.reports);
    }
    // The directory is changed by hand here because the session is needed after the run to look up
    // v and y, which reports_in_directory would have discarded.
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    TestSession t;
    t.run({"set v = a*", "let y = 2*3"});
    std::filesystem::current_path(old);
    std::string v;
    ASSERT_TRUE(cp_getvar(t.session, "v", VAR_STRING, &v));
    EXPECT_EQ(v, "a1");  // the first of the matched names: a pattern outside an expression
    Vector* y = vec_lookup(t.session, "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->real_data[0], 6.0);
}
