// The terminal's progress line: when it is written, how often, and that it leaves nothing
// behind. The clock is the test's own, so no test waits.
#include "util/load_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Screen {
    double now = 100.0;
    std::vector<std::string> writes;
    ProgressLine line(bool terminal) {
        return ProgressLine(
            terminal, [this] { return now; },
            [this](std::string_view t) { writes.emplace_back(t); });
    }
};

TEST(ProgressLine, WrittenOnATerminalPastASecondAtMostFourTimesASecond) {
    Screen sc;
    ProgressLine p = sc.line(true);
    p.begin("big.raw", 1000);
    // The first second says nothing, however far the load gets.
    sc.now += 0.999;
    EXPECT_TRUE(p.advance(300));
    EXPECT_TRUE(sc.writes.empty());
    sc.now += 0.002;
    p.advance(450);
    ASSERT_EQ(sc.writes.size(), 1u);
    EXPECT_EQ(sc.writes[0], "\rmarvik: reading big.raw 45%");
    // Reads within a quarter of a second of the last line write nothing.
    sc.now += 0.2;
    p.advance(600);
    EXPECT_EQ(sc.writes.size(), 1u);
    sc.now += 0.05;
    p.advance(610);
    ASSERT_EQ(sc.writes.size(), 2u);
    EXPECT_EQ(sc.writes[1], "\rmarvik: reading big.raw 61%");
    // An unchanged share is not written again.
    sc.now += 1.0;
    p.advance(615);
    EXPECT_EQ(sc.writes.size(), 2u);
    p.end();
    ASSERT_EQ(sc.writes.size(), 3u);
    EXPECT_EQ(sc.writes[2], "\r" + std::string(27, ' ') + "\r");
}

TEST(ProgressLine, SilentOffATerminalForUnknownSizesAndShortLoads) {
    struct Case {
        const char* what;
        bool terminal;
        std::uint64_t total;
        double last_read;  // seconds after the start
    };
    const Case cases[] = {
        {"not a terminal", false, 1000, 5.0},
        {"size not known (a pipe)", true, 0, 5.0},
        {"done within the first second", true, 1000, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen sc;
        ProgressLine p = sc.line(c.terminal);
        p.begin("big.raw", c.total);
        sc.now += c.last_read;
        EXPECT_TRUE(p.advance(500));
        p.end();
        EXPECT_TRUE(sc.writes.empty());
    }
}

TEST(ProgressLine, EachLoadStartsItsOwnSecond) {
    Screen sc;
    ProgressLine p = sc.line(true);
    p.begin("a.raw", 100);
    sc.now += 2;
    p.advance(100);
    p.end();
    ASSERT_EQ(sc.writes.size(), 2u);
    p.begin("b.raw", 100);
    sc.now += 0.5;
    p.advance(50);
    EXPECT_EQ(sc.writes.size(), 2u);
    sc.now += 0.6;
    p.advance(70);
    ASSERT_EQ(sc.writes.size(), 3u);
    EXPECT_EQ(sc.writes[2], "\rmarvik: reading b.raw 70%");
}

}  // namespace
