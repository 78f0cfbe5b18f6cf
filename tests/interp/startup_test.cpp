/*
 * Follows a script from text to effect: deck_read turns lines into cards, joining continuations
 * and pulling in included files, path_open finds a file by name, cp_source runs the cards as
 * commands, and cp_startup prepares a session and runs the startup script. Relative names depend
 * on the current directory, so tests that use them run inside in_directory. Decks are compared as
 * one line of text, which checks the numbers, the lines and the errors of all cards at once.
 */
#include "interp/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the body with the current directory set to dir, restoring it afterwards.
template <typename Body>
void in_directory(const std::string& dir, Body body) {
    fs::path saved = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(saved);
}

// The cards as "number:line" texts, with "!error" when a card carries one, joined by " | ".
std::string describe(const std::vector<Card>& deck) {
    std::string text;
    for (const Card& c : deck) {
        if (!text.empty()) text += " | ";
        text += std::to_string(c.line_number) + ":" + c.line;
        if (!c.error.empty()) text += "!" + c.error;
    }
    return text;
}

std::vector<Card> read_text(Session& s, const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    // Writing leaves the position at the end of the file, so without the rewind deck_read would
    // find nothing to read. deck_read leaves the stream open, and closing it here also deletes the
    // temporary file.
    std::rewind(f);
    std::vector<Card> deck = deck_read(s, f);
    std::fclose(f);
    return deck;
}

// A joined line has its plus sign replaced by a space: a, + b and +c give a, two spaces, b, one
// space, c. The first card, a blank one and a comment take no continuation, so the plus line stays
// as a numbered card with an error. A last line without a line end is kept with a warning, but
// empty text gives neither card nor warning.
TEST(DeckRead, LinesAndContinuations) {
    const char* kIllegal = "!Illegal continuation card: ignored.";
    struct Case {
        const char* text;
        std::string cards;
        const char* reports;
    };
    const Case cases[] = {
        {"version\na\n+ b\n+c\n", "1:version | 2:a  b c", ""},
        {"a\n+ b\n", std::string("1:a | 2:+ b") + kIllegal, ""},
        {"x\ny\n\n+ z\n", std::string("1:x | 2:y | 3: | 4:+ z") + kIllegal, ""},
        {"x\ny\n* note\n+ z\nw\n+v",
         std::string("1:x | 2:y | 3:* note | 4:+ z") + kIllegal + " | 5:w v",
         "Warning: premature EOF\n"},
        {"one\n@stop\ntwo\n", "1:one", ""},
        {"dos\r\nlines\r\n", "1:dos | 2:lines", ""},
        {"last", "1:last", "Warning: premature EOF\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestSession t;
        std::vector<Card> deck = read_text(t.session, c.text);
        EXPECT_EQ(describe(deck), c.cards);
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

TEST(DeckRead, ContinuedCardKeepsItsSourceLines) {
    TestSession t;
    std::vector<Card> deck = read_text(t.session, "first\nsecond\n+ more\n+ most\n");
    // The sizes are asserted because the checks below index into both vectors. source_lines holds
    // only the continuation lines, as written, and not the line they continue.
    ASSERT_EQ(deck.size(), 2u);
    ASSERT_EQ(deck[1].source_lines.size(), 2u);
    EXPECT_EQ(deck[1].source_lines[0].line, "+ more");
    EXPECT_EQ(deck[1].source_lines[1].line, "+ most");
}

// An included file stands between two marker cards that start with a star, the first in place of
// the .include line. Numbers count the cards of the finished deck: a refused .include leaves no
// card, so b on the third line of its text becomes card 2. In the loop case the second request for
// loop_a.cir is refused, and loop_b.cir adds only its markers.
TEST(DeckRead, IncludeFiles) {
    TempDir dir;
    dir.file("inner.cir", "inner line\n");
    dir.file("middle.cir", "middle\n.include inner.cir\n");
    dir.file("self.cir", "s1\n.include self.cir\n");
    dir.file("loop_a.cir", ".include loop_b.cir\n");
    dir.file("loop_b.cir", ".include loop_a.cir\n");
    struct Case {
        const char* text;
        const char* cards;
        std::string reports;
    };
    const Case cases[] = {
        {"top\n.include middle.cir\nend\n",
         "1:top | 2:*include middle.cir | 3:middle | 4:*include inner.cir | 5:inner line | "
         "6:*end of: inner.cir | 7:*end of: middle.cir | 8:end",
         ""},
        {".include self.cir\n", "1:*include self.cir | 2:s1 | 3:*end of: self.cir",
         "Error: .include self.cir: file is already being read\n"},
        {".include loop_a.cir\n",
         "1:*include loop_a.cir | 2:*include loop_b.cir | 3:*end of: loop_b.cir | "
         "4:*end of: loop_a.cir",
         "Error: .include loop_a.cir: file is already being read\n"},
        {"a\n.include\nb\n", "1:a | 2:b", "Error: .include filename missing\n"},
        {".include nosuch.cir\nb\n", "1:b", "nosuch.cir: No such file or directory\n"},
    };
    in_directory(dir.path(), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            TestSession t;
            EXPECT_EQ(describe(read_text(t.session, c.text)), c.cards);
            EXPECT_EQ(t.sink.reports(), c.reports);
        }
    });
}

TEST(DeckRead, IncludeDepthIsLimited) {
    TempDir dir;
    const int files = kMaxIncludeDepth + 5;
    // Each file holds just the .include of the next, so every file read adds its two marker cards
    // and nothing else. With a limit of 3, f0 to f2 would give 6 cards and the message would name
    // f3. The extra files make sure that the limit ends the chain and not a missing file.
    for (int i = 0; i < files; i++)
        dir.file("f" + std::to_string(i), ".include f" + std::to_string(i + 1) + "\n");
    in_directory(dir.path(), [&] {
        TestSession t;
        std::vector<Card> deck = read_text(t.session, ".include f0\n");
        EXPECT_EQ(deck.size(), 2u * kMaxIncludeDepth);
        EXPECT_EQ(t.sink.reports(),
                  string_printf("Error: .include f%d: nested more than %d files deep\n",
                                kMaxIncludeDepth, kMaxIncludeDepth));
    });
}

TEST(PathOpen, SearchesSourcepath) {
    TempDir dir;
    dir.file("a/other", "x");
    dir.file("b/script", "from b");
    dir.file("script", "from cwd");
    fs::create_directories(dir.path() + "/a/script.d");
    auto first_line = [](std::FILE* f) {
        // A null stream must look different from one that opens but gives no text. On Linux fopen
        // can open a directory for reading, and the script.d check would then see an empty string.
        if (!f) return std::string("<none>");
        char buffer[64] = {};
        std::fgets(buffer, sizeof buffer, f);
        std::fclose(f);
        return std::string(buffer);
    };
    in_directory(dir.path(), [&] {
        TestSession t;
        Session& s = t.session;
        EXPECT_EQ(first_line(path_open(s, "script", "r")), "from cwd");
        // A list takes the place of the current directory: a has no script, so the one in b is
        // used and not the one here, and the quotes around b are dropped. The name ./script skips
        // the search, and an empty list finds nothing.
        cp_vset(s, "sourcepath",
                Variable::make_list({Variable::make_string("a"), Variable::make_string("\"b\"")}));
        EXPECT_EQ(first_line(path_open(s, "script", "r")), "from b");
        EXPECT_EQ(first_line(path_open(s, "./script", "r")), "from cwd");
        EXPECT_EQ(first_line(path_open(s, "script.d", "r")), "<none>");
        cp_vset(s, "sourcepath", Variable::make_list({}));
        EXPECT_EQ(first_line(path_open(s, "script", "r")), "<none>");
        cp_vset(s, "sourcepath", Variable::make_string("a"));  // not a list: no search
        EXPECT_EQ(first_line(path_open(s, "script", "r")), "from cwd");
    });
}

TEST(Source, RunsScriptLines) {
    TempDir dir;
    // A line starting with *# runs the rest as a command, while a plain star makes a comment.
    // .ENDC is skipped even in capitals and with an extra word. The line + e = 5 joins the one
    // before it, so one set command makes both d and e, and @ ends the script before f.
    std::string script = dir.file("script",
                                  "set a = 1\n"
                                  "*# set b = 2\n"
                                  "* set c = 3\n"
                                  ".control\n"
                                  ".ENDC extra\n"
                                  "set d = 4\n"
                                  "+ e = 5\n"
                                  "@ stop here\n"
                                  "set f = 6\n");
    TestSession t;
    Session& s = t.session;
    s.cp.interactive = true;
    cp_source(s, script);
    for (const char* name : {"a", "b", "d", "e"}) EXPECT_NE(cp_findvar(s, name), nullptr) << name;
    for (const char* name : {"c", "f"}) EXPECT_EQ(cp_findvar(s, name), nullptr) << name;
    EXPECT_TRUE(s.cp.interactive);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(Source, MissingScript) {
    TestSession t;
    // Starts out false, so the last check shows that cp_source turns the flag on even when no
    // script could be opened.
    t.session.cp.interactive = false;
    cp_source(t.session, "/nonexistent/script");
    EXPECT_EQ(t.sink.reports(), "/nonexistent/script: No such file or directory\n");
    EXPECT_EQ(t.session.out.failures, 1);
    EXPECT_TRUE(t.session.cp.interactive);
}

// Comment lines of a script, and of a script it runs as a command, are comments: they once
// ran as the command "#". The caller's flag comes back afterwards.
TEST(Source, HashLinesAreComments) {
    TempDir dir;
    std::string inner = dir.file("inner", "# inner comment\nset b = 2\n");
    // Comments stand at the start, after a failed command and after a nested script has returned,
    // since each of these must leave comment handling on. The script also goes on after nosuch
    // fails.
    std::string script = dir.file("script",
                                  "# set up\n"
                                  "set a = 1\n"
                                  "nosuch\n"
                                  "# after a failed command\n"
                                  "inner\n"
                                  "#another comment\n");
    in_directory(dir.path(), [&] {
        TestSession t;
        Session& s = t.session;
        s.cp.interactive = true;
        cp_source(s, script);
        EXPECT_NE(cp_findvar(s, "a"), nullptr);
        EXPECT_NE(cp_findvar(s, "b"), nullptr);
        EXPECT_TRUE(s.cp.interactive);
        EXPECT_EQ(t.sink.reports(), "nosuch: no such command available in marvik\n");
    });
}

TEST(Source, SelfRecursionEndsWithAMessage) {
    TempDir dir;
    // The script calls itself with an argument, so argc is set again at each level. Hitting the
    // limit must unwind them all, leaving level 0, no argc and one message in total, not one per
    // level.
    dir.file("selfcall", "set depth = $argc\nselfcall x\n");
    in_directory(dir.path(), [&] {
        TestSession t;
        t.run({"selfcall"});
        EXPECT_EQ(t.sink.reports(), "Error: stack overflow -- max depth = 256\n");
        EXPECT_EQ(t.session.cp.level, 0);
        EXPECT_EQ(cp_findvar(t.session, "argc"), nullptr);
    });
}

TEST(Startup, EnvironmentIdentityAndStartupScript) {
    TempDir dir;
    dir.file("korva.rc", "set fromrc = 1\n");
    const char* kSettings[] = {"KORVA_EXEC_DIR", "KORVA_LIB_DIR",     "KORVA_NEWS",
                               "KORVA_VXGCAP",   "KORVA_HELP",        "KORVA_SCRIPTS",
                               "KORVA_PATH",     "KORVA_HOST",        "KORVA_BUGADDR",
                               "KORVA_EDITOR",   "KORVA_ASCIIRAWFILE"};
    // Cleared first so that settings from outside the test can't decide the result. The loop at
    // the end clears them again for later tests.
    for (const char* name : kSettings) unsetenv(name);
    setenv("KORVA_LIB_DIR", "/opt/korva/lib", 1);
    setenv("KORVA_HELP", "/usr/share/help", 1);
    setenv("KORVA_ASCIIRAWFILE", "false", 1);
    TestSession t;
    Session& s = t.session;
    // A name other than the expected one, so that the check for marvik shows that cp_startup sets
    // it.
    s.cp.program_name = "changed";
    in_directory(dir.path(), [&] { cp_startup(s); });
    const EnvSettings& e = s.var.env;
    EXPECT_EQ(e.exec_dir, "e:\\korva3\\bin");
    EXPECT_EQ(e.lib_dir, "/opt/korva/lib");
    // news and vxgcap have no setting of their own here and are built from lib_dir, so they follow
    // /opt/korva/lib, while help comes from its own variable. path is built in the same way from
    // the default exec_dir.
    EXPECT_EQ(e.news, "/opt/korva/lib\\news");
    EXPECT_EQ(e.vxgcap, "/opt/korva/lib\\vxgcap");
    EXPECT_EQ(e.help, "/usr/share/help");
    EXPECT_EQ(e.path, "e:\\korva3\\bin\\korva3");
    EXPECT_EQ(e.host, "");
    EXPECT_EQ(e.editor, "notepad.exe");
    EXPECT_TRUE(e.ascii_rawfile);
    EXPECT_EQ(s.cp.program_name, "marvik");
    EXPECT_FALSE(s.cp.interactive);
    EXPECT_EQ(s.cp.in_stream, stdin);
    EXPECT_NE(cp_findvar(s, "fromrc"), nullptr);
    EXPECT_EQ(t.sink.reports(), "");
    for (const char* name : kSettings) unsetenv(name);
}

TEST(Startup, QuitAndErrorHelpers) {
    TestSession t;
    Session& s = t.session;
    cp_vset(s, "program", Variable::make_string("tool"));
    // The box takes its name from the program variable, so it reads tool here and not marvik.
    cp_quit(s);
    EXPECT_EQ(t.sink.boxes(), "tool-3e2 done\n");
    internal_error(s, "bad grid");
    external_error(s, "no device");
    report_sim_error(s, 7, "fourier");
    EXPECT_EQ(t.sink.reports(),
              "internal error:  bad grid\nexternal error:  no device\nfourier: korva error\n");
}

}  // namespace
