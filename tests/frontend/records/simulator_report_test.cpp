/*
 * Checks the text that tells how a simulator run ended. Output goes in pieces to a SimulatorTail,
 * which keeps a bounded end of it. The failure text then quotes its last lines under the exit
 * status or signal.
 */
#include "frontend/records/simulator_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

TEST(SimulatorReport, FailureNamesHowTheRunEndedAndItsLastLines) {
    SimulatorTail tail;
    tail.add("korva32: reading bad.cir\r\n");
    // Pieces need not end at a line end: "missing va" and "lue" join into one line.
    tail.add("bad.cir:4: missing va");
    tail.add("lue in 'c1'\n\n");
    EXPECT_EQ(simulator_failure_text(false, 1, tail),
              "Error: the simulator failed (exit status 1)\n"
              "korva32: reading bad.cir\nbad.cir:4: missing value in 'c1'");
    EXPECT_EQ(simulator_failure_text(true, SIGSEGV, SimulatorTail()),
              "Error: the simulator failed (ended by signal 11 (Segmentation fault))");
    EXPECT_EQ(simulator_end_text(true, SIGKILL), "ended by signal 9 (Killed)");
    EXPECT_EQ(simulator_end_text(false, 0), "exit status 0");
}

TEST(SimulatorReport, TailStaysBoundedWhateverTheOutput) {
    SimulatorTail tail;
    // Progress written with carriage returns only: each "\r" ends a line.
    std::string progress;
    for (int i = 0; i < 1000; i++) progress += "step " + std::to_string(i) + "\r";
    tail.add(progress);
    EXPECT_EQ(tail.last_lines(2), "step 998\nstep 999");
    // A line that never ends is cut.
    tail.add(std::string(1 << 20, 'x'));
    const std::string last = tail.last_lines(1);
    EXPECT_EQ(last.size(), SimulatorTail::kMaxLineBytes + 3);
    EXPECT_LE(tail.text().size(),
              (SimulatorTail::kMaxLines + 1) * (SimulatorTail::kMaxLineBytes + 4));
    // Only the last lines of a long run are quoted.
    SimulatorTail many;
    for (int i = 0; i < 50; i++) many.add("line " + std::to_string(i) + "\n");
    const std::string text = simulator_failure_text(false, 2, many);
    EXPECT_EQ(text.find("line 41"), std::string::npos);
    EXPECT_NE(text.find("line 42\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("line 49"));
}

}  // namespace
