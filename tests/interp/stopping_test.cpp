// Stopping what runs: the interrupt flag (set while a line runs, as a Stop button does) and
// scripts that source each other until the stack runs out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "interp/interp.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

const std::string kV = "Program: marvik, version: 3e2\n";

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// Sets the session's interrupt flag when the nth output arrives, as a user pressing Stop
// while the line runs.
class InterruptingSink : public CaptureSink {
  public:
    InterruptingSink(Session& s, int after) : s_(s), after_(after) {}
    void report(OutKind kind, std::string_view text) override {
        CaptureSink::report(kind, text);
        if (kind == OutKind::Output && ++seen_ == after_) s_.cp.interrupt = true;
    }

  private:
    Session& s_;
    int after_;
    int seen_ = 0;
};

TEST(Interrupt, StopsLoopsScriptsAndCommandListsThenClears) {
    TempDir dir;
    const std::string script = dir.file("loop.mvk", "* a script\nversion\nversion\nversion\n");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"endless while", {"while 1", "version", "end"}},
        {"repeat inside foreach", {"foreach x 1 2 3", "repeat 100", "version", "end", "end"}},
        {"script lines", {"source " + script}},
        {"commands after a semicolon", {"version ; version ; version"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        InterruptingSink sink(s, 2);
        s.out.sink = &sink;
        {
            Watchdog guard(c.name, std::chrono::seconds(30));
            for (const std::string& line : c.lines) cp_evloop(s, line);
        }
        EXPECT_EQ(sink.output(), kV + kV);
        EXPECT_EQ(sink.reports(), "Interrupted\n");
        EXPECT_FALSE(s.cp.interrupt);
        // The flag stopped that line only: the next one runs whole.
        sink.clear();
        cp_evloop(s, "repeat 3");
        cp_evloop(s, "version");
        cp_evloop(s, "end");
        EXPECT_EQ(sink.output(), kV + kV + kV);
        EXPECT_EQ(sink.reports(), "");
    }
}

TEST(Interrupt, ScriptsSourcingEachOtherStopAtTheFirstOverflow) {
    // inc2 sources inc1 twice: going on after an overflow doubles the work at every level on
    // the way back, which never ends.
    TempDir dir;
    const std::string inc1 = dir.path() + "/inc1.mvk";
    const std::string inc2 = dir.path() + "/inc2.mvk";
    dir.file("inc1.mvk", "* one\nsource " + inc2 + "\n");
    dir.file("inc2.mvk", "* two\nsource " + inc1 + "\nsource " + inc1 + "\nversion\n");
    TestSession t;
    {
        Watchdog guard("scripts sourcing each other", std::chrono::seconds(60));
        cp_evloop(t.session, "source " + inc1);
    }
    EXPECT_EQ(count_of(t.sink.reports(), "Error: stack overflow"), 1) << t.sink.reports();
    EXPECT_EQ(t.sink.output(), "");  // the line after the overflow never ran
    EXPECT_EQ(t.session.cp.level, 0);
    t.sink.clear();
    cp_evloop(t.session, "version");
    EXPECT_EQ(t.sink.output(), kV);
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
