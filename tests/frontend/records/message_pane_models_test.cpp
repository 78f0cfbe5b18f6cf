// The Qt-free models behind the message pane and the console: the bounded log and the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/records/console_history.h"
#include "frontend/records/message_log.h"

namespace {

// The return value of add is the number of entries made. A final newline ends the last line and
// does not start another, so the first text gives four entries, its blank line included.
TEST(MessageLog, LinesKindsAndTimes) {
    MessageLog log;
    EXPECT_EQ(
        log.add(MessageKind::Output, "Title:  rc\nName: Transient\n\nPlot: tran1\n", "10:00:01"),
        4u);
    EXPECT_EQ(log.add(MessageKind::Output, "Error: no such vector v(9)\n", "10:00:02"), 1u);
    EXPECT_EQ(log.add(MessageKind::Output, "Warning: bad offset\r\n", "10:00:03"), 1u);
    // A last line without a newline still counts, so this text gives two entries.
    EXPECT_EQ(
        log.add(MessageKind::Error, "the simulator failed\nbad.cir:4: missing value", "10:00:04"),
        2u);
    ASSERT_EQ(log.entries().size(), 8u);
    EXPECT_EQ(log.entries()[2].text, "");  // a blank line inside a text stays
    EXPECT_EQ(log.entries()[4].kind, MessageKind::Error);
    // Output that begins with "Error:" or "Warning:" is filed under that kind, whatever kind was
    // passed in.
    EXPECT_EQ(log.entries()[5].kind, MessageKind::Warning);
    EXPECT_EQ(log.entries()[5].text, "Warning: bad offset");
    EXPECT_EQ(log.entries()[7].kind, MessageKind::Error);
    // Only errors and warnings carry their time in the text; plain output is joined as it came.
    EXPECT_EQ(log.text(),
              "Title:  rc\nName: Transient\n\nPlot: tran1\n"
              "[10:00:02] Error: no such vector v(9)\n[10:00:03] Warning: bad offset\n"
              "[10:00:04] the simulator failed\n[10:00:04] bad.cir:4: missing value\n");
    log.clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.text(), "");
}

TEST(MessageLog, StaysBoundedUnderFloods) {
    MessageLog log;
    std::string burst;
    for (int i = 0; i < 300; i++) burst += "line " + std::to_string(i) + "\n";
    for (int k = 0; k < 20; k++) log.add(MessageKind::Output, burst, "t");
    EXPECT_EQ(log.entries().size(), MessageLog::kMaxEntries);
    // 20 bursts of 300 lines make 6000 entries, and those beyond the cap are counted as dropped,
    // the oldest first.
    EXPECT_EQ(log.dropped(), 6000u - MessageLog::kMaxEntries);
    EXPECT_EQ(log.entries().back().text, "line 299");
    // A line without ends cannot grow an entry without bound.
    log.add(MessageKind::Output, std::string(1 << 20, 'x'), "t");
    // A cut line keeps kMaxLineLength characters plus three more that are added at the cut.
    EXPECT_EQ(log.entries().back().text.size(), MessageLog::kMaxLineLength + 3);
}

TEST(ConsoleHistory, UpDownKeepTheTypedLine) {
    ConsoleHistory h({"plot v(1)", "meas tran m max v(1)"});
    // The first step up stores the typed text, "dis", for the way back. The texts passed on later
    // steps are not kept.
    EXPECT_EQ(h.up("dis"), "meas tran m max v(1)");
    EXPECT_EQ(h.up("ignored"), "plot v(1)");
    EXPECT_EQ(h.up("ignored"), "plot v(1)");  // the oldest stays
    EXPECT_EQ(h.down("x"), "meas tran m max v(1)");
    EXPECT_EQ(h.down("x"), "dis");  // back at the line being typed
    // Below the newest line there is nowhere to go, so the passed text comes back.
    EXPECT_EQ(h.down("dis"), "dis");
    h.add("display");
    h.add("display");  // a repeat of the newest is not added
    h.add("   ");      // nor a blank line
    EXPECT_EQ(h.lines(),
              (std::vector<std::string>{"plot v(1)", "meas tran m max v(1)", "display"}));
    EXPECT_EQ(h.up(""), "display");
    ConsoleHistory empty;
    EXPECT_EQ(empty.up("typed"), "typed");
    EXPECT_EQ(empty.down("typed"), "typed");
}

TEST(ConsoleHistory, KeepsTheNewestLines) {
    std::vector<std::string> many;
    for (std::size_t i = 0; i < ConsoleHistory::kMaxLines + 10; i++)
        many.push_back("let a = " + std::to_string(i));
    ConsoleHistory h(many);
    EXPECT_EQ(h.lines().size(), ConsoleHistory::kMaxLines);
    // Ten lines too many were given, so numbers 0 to 9 are gone.
    EXPECT_EQ(h.lines().front(), "let a = 10");
    h.add("print a");
    EXPECT_EQ(h.lines().size(), ConsoleHistory::kMaxLines);
    EXPECT_EQ(h.lines().back(), "print a");
}

}  // namespace
