// Scripts from hostile places: FIFOs no one writes to, devices that never end, lines of
// megabytes, .include chains that double at every level, files that fail part-way. None may
// block, grow without bound or run half a script. A hang shows as the test's time limit (the
// ctest TIMEOUT of every test, and a watchdog here).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "interp/interp.h"
#include "interp/startup.h"
#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Watchdog {
  public:
    explicit Watchdog(unsigned seconds) {
        std::signal(SIGALRM, SIG_DFL);
        alarm(seconds);
    }
    ~Watchdog() { alarm(0); }
};

// A fresh directory that is the current directory while the object lives.
class ScriptDir {
  public:
    ScriptDir() : saved_(fs::current_path()), path_(dir_.path()) { fs::current_path(path_); }
    ~ScriptDir() { fs::current_path(saved_); }
    void file(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    }
    void fifo(const std::string& name) const { mkfifo((path_ + "/" + name).c_str(), 0600); }
    void link(const std::string& name, const char* target) const {
        fs::create_symlink(target, path_ + "/" + name);
    }

  private:
    fs::path saved_;
    TempDir dir_;
    std::string path_;
};

TEST(ScriptInput, OnlyRegularFilesAreReadAsScripts) {
    Watchdog dog(30);
    ScriptDir dir;
    dir.fifo("pipe");
    dir.link("zero", "/dev/zero");
    dir.file("main", "set before = 1\n.include pipe\n.include zero\nset after = 1\n");
    struct Case {
        const char* name;
        const char* report;
    };
    const Case kCases[] = {
        {"pipe", "pipe: not a regular file\n"},
        {"zero", "zero: not a regular file\n"},
        {"/dev/zero", "/dev/zero: not a regular file\n"},
        {".", ".: Is a directory\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        cp_source(t.session, c.name);
        EXPECT_EQ(t.sink.reports(), c.report);
        EXPECT_EQ(t.session.out.failures, 1);
    }
    // Included, each is reported and its line dropped; the rest of the script runs.
    TestSession t;
    cp_source(t.session, "main");
    EXPECT_EQ(t.sink.reports(), "pipe: not a regular file\nzero: not a regular file\n");
    EXPECT_NE(cp_findvar(t.session, "before"), nullptr);
    EXPECT_NE(cp_findvar(t.session, "after"), nullptr);
    // A command word that names a FIFO is not taken for a script.
    t.sink.clear();
    t.run({"pipe"});
    EXPECT_EQ(t.sink.reports().find("not a regular file"), std::string::npos);
}

TEST(ScriptInput, StartupScriptThatIsNoRegularFileIsNotRead) {
    Watchdog dog(30);
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "device");
        ScriptDir dir;
        if (fifo)
            dir.fifo("korva.rc");
        else
            dir.link("korva.rc", "/dev/zero");
        TestSession t;
        cp_startup(t.session);
        EXPECT_EQ(t.sink.reports().find("korva.rc: not a regular file\n"), 0u) << t.sink.reports();
    }
}

// A line of 8 MB keeps what the lexer can take; the lexer cuts it with its warning.
TEST(ScriptInput, LongLinesAreCutToWhatTheLexerTakes) {
    ScriptDir dir;
    std::string words;
    for (int i = 0; i < (4 << 20); i++) words += " x";
    dir.file("long", "set" + words + "\nset after = 1\n");
    std::FILE* f = std::fopen("long", "r");
    ASSERT_NE(f, nullptr);
    TestSession t;
    std::vector<Card> deck = deck_read(t.session, f);
    std::fclose(f);
    ASSERT_EQ(deck.size(), 2u);
    EXPECT_EQ(deck[0].line.size(), kMaxScriptLineKept);
    EXPECT_EQ(deck[1].line, "set after = 1");
    cp_source(t.session, "long");
    EXPECT_EQ(t.sink.reports(), "Warning: line too long.\n");
    EXPECT_NE(cp_findvar(t.session, "after"), nullptr);
}

// Ten files each including the one below ten times: 10^7 lines. The script stops at the
// line limit with one error and runs nothing.
TEST(ScriptInput, DoublingIncludeChainsStop) {
    Watchdog dog(60);
    ScriptDir dir;
    std::string lines;
    for (int i = 0; i < 10; i++) lines += "set x = 1\n";
    dir.file("f0", lines);
    for (int level = 1; level <= 7; level++) {
        std::string text;
        for (int i = 0; i < 10; i++) text += ".include f" + std::to_string(level - 1) + "\n";
        dir.file("f" + std::to_string(level), text);
    }
    dir.file("top", "set first = 1\n.include f7\n");
    TestSession t;
    cp_source(t.session, "top");
    EXPECT_EQ(t.sink.reports(), "Error: top: more than 1000000 lines with the files it includes\n");
    EXPECT_EQ(cp_findvar(t.session, "first"), nullptr);
    EXPECT_EQ(t.session.out.failures, 1);
}

// A file that fails part-way (here at once: the process's memory file cannot be read at
// offset 0) is reported in the system's words and not run.
TEST(ScriptInput, ScriptUnreadablePartWayIsAFailure) {
    TestSession t;
    cp_source(t.session, "/proc/self/mem");
    EXPECT_EQ(t.sink.reports(), "/proc/self/mem: Input/output error\n");
    EXPECT_EQ(t.session.out.failures, 1);
}

}  // namespace
