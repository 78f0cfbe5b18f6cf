/*
 * Feeds command lines one by one to cp_evloop and checks how loops, conditions, labels and jumps
 * are collected, run and dropped. Lines after an opening word are only stored; the structure runs
 * when the end that closes its outermost block arrives, so the order of lines matters. The table
 * tests play each row through run_cases in a session of its own and compare all the output and
 * reports the sink kept. The other tests look into the session itself: the nesting prompt, the
 * stack of control levels, the run budget and the blocks kept for later jumps.
 */
#include "interp/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "interp/variables.h"
#include "support/capture_sink.h"

namespace {

// "version" writes one line, so the number of lines in the output counts the passes that ran;
// "version 1" writes the rawfile note, which marks a block that must not run.
const std::string kV = "Program: marvik, version: 3e2\n";
// The note goes to the reports and the version line to the output, so a branch run by mistake
// shows up without disturbing the count of passes.
const std::string kNote = "Note: rawfile is version 1 (current version is 3e2)\n";

std::string times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += text;
    return out;
}

struct ControlCase {
    const char* name;
    std::vector<const char*> lines;
    std::string output;
    std::string reports;
};

void run_cases(const std::vector<ControlCase>& cases) {
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        for (const char* line : c.lines) cp_evloop(t.session, line);
        EXPECT_EQ(t.sink.output(), c.output);
        EXPECT_EQ(t.sink.reports(), c.reports);
        // An empty prompt means that no block is open, so a row has to close every structure it
        // opens, even one with a bad argument: "repeat -1" still needs its end.
        EXPECT_EQ(cp_nesting_prompt(t.session), "");
    }
}

TEST(ControlLoops, CountsBreaksAndContinues) {
    // In the nested repeat, foreach makes two passes and the inner count starts at 2 again each
    // time, giving 4 lines. With break 2 in a single loop, the first pass prints once, the level
    // left over is reported at the top, and the last version prints the second line. With continue
    // 2, the inner repeat 5 is abandoned after one line in both outer passes, giving 2.
    run_cases({
        {"repeat n", {"repeat 3", "version", "end"}, times(kV, 3), ""},
        {"repeat truncates its count", {"repeat 2.9", "version", "end"}, times(kV, 2), ""},
        {"repeat without count runs until break", {"repeat", "version", "break", "end"}, kV, ""},
        {"repeat negative",
         {"repeat -1", "version", "end"},
         "",
         "Error: can't repeat a negative number of times\n"},
        {"repeat of no number",
         {"repeat abc", "version", "end"},
         "",
         "Error: bad repeat argument abc\n"},
        {"nested repeat counts afresh",
         {"foreach f a b", "repeat 2", "version", "end", "end"},
         times(kV, 4),
         ""},
        {"foreach over words", {"foreach i a b c", "version", "end"}, times(kV, 3), ""},
        {"foreach over nothing", {"foreach i", "version", "end"}, "", ""},
        {"foreach without variable",
         {"foreach", "version", "end"},
         "",
         "Error: missing foreach variable.\n"},
        {"while without condition",
         {"while", "version", "end"},
         "",
         "Error: missing while condition.\n"},
        {"dowhile without condition runs once",
         {"dowhile", "version", "end"},
         kV,
         "Error: missing dowhile condition.\n"},
        {"break 0 and continue 0 are no-ops",
         {"repeat 1", "break 0", "continue 0", "version", "end"},
         kV,
         "Warning: break 0 a no-op\nWarning: continue 0 a no-op\n"},
        {"break 2 leaves two loops",
         {"repeat 3", "repeat 3", "version", "break 2", "end", "version 1", "end"},
         kV,
         ""},
        {"break 2 in one loop reaches the top",
         {"repeat 3", "version", "break 2", "end", "version"},
         kV + kV,
         "Error: break not in loop or too many break levels given\n"},
        {"continue skips the rest of the pass",
         {"repeat 2", "version", "continue", "version 1", "end"},
         times(kV, 2),
         ""},
        {"continue 2 goes to the outer loop's next pass",
         {"repeat 2", "repeat 5", "version", "continue 2", "end", "version 1", "end"},
         times(kV, 2),
         ""},
        {"break at the top level",
         {"break"},
         "",
         "Error: break not in loop or too many break levels given\n"},
        {"continue at the top level",
         {"continue"},
         "",
         "Error: continue not in loop or too many continue levels given\n"},
        {"extra junk after break",
         {"repeat 2", "break 1 x", "end"},
         "",
         "Warning: ignored extra junk after break 1.\n"},
        {"extra junk after continue",
         {"continue 3 x"},
         "",
         "Warning: ignored extra junk after continue 3.\n"
         "Error: continue not in loop or too many continue levels given\n"},
    });
}

TEST(ControlConditions, WhileDowhileAndIf) {
    // While n < 3 prints at n = 1, 2 and 3 and fails on the next test; dowhile n < 2 prints at 1
    // and 2. In the goto row the first if jumps back at n = 1 and 2 and falls through at 3, where
    // "if n = 3" compares instead of assigning, so version runs once.
    run_cases({
        {"while counts",
         {"let n = 0", "while n < 3", "let n = n + 1", "version", "end"},
         times(kV, 3),
         ""},
        {"while false never runs", {"while 0", "version", "end"}, "", ""},
        {"dowhile runs once when false", {"dowhile 0", "version", "end"}, kV, ""},
        {"dowhile tests after each pass",
         {"let n = 0", "dowhile n < 2", "let n = n + 1", "version", "end"},
         times(kV, 2),
         ""},
        {"if and else", {"if 1", "version", "else", "version 1", "end"}, kV, ""},
        {"if false takes else", {"if 0", "version 1", "else", "version", "end"}, kV, ""},
        {"any non-zero element holds", {"if vector(3)", "version", "end"}, kV, ""},
        {"an imaginary part holds", {"if j(1)", "version", "end"}, kV, ""},
        {"a zero complex value fails", {"if j(0)", "version 1", "end"}, "", ""},
        {"a variable in the condition",
         {"set lim = 2", "let n = 0", "while n < $lim", "let n = n + 1", "version", "end"},
         times(kV, 2),
         ""},
        {"continue inside if inside a loop",
         {"repeat 2", "version", "if 1", "continue", "end", "version 1", "end"},
         times(kV, 2),
         ""},
        {"a conditional top-level goto loops",
         {"let n = 0", "label again", "let n = n + 1", "if n < 3", "goto again", "end", "if n = 3",
          "version", "end"},
         kV,
         ""},
    });
}

TEST(ControlConditions, ForeachSetsTheVariable) {
    TestSession t;
    // The body line must keep $i unreplaced until its pass runs, since only the loop sets i. That
    // b ends as 3 shows that the last pass saw the last word, and i keeps that word after the
    // loop.
    t.run({"set a = ( 1 2 3 )", "foreach i $a", "set b = $i", "end"});
    EXPECT_EQ(t.sink.reports(), "");
    std::string value;
    ASSERT_TRUE(cp_getvar(t.session, "i", VAR_STRING, &value));
    EXPECT_EQ(value, "3");
    double b = 0;
    ASSERT_TRUE(cp_getvar(t.session, "b", VAR_REAL, &b));
    EXPECT_EQ(b, 3.0);
}

TEST(ControlBlocks, EndElseAndErrors) {
    // At the top level a stray end or else draws a warning after its error. Inside a loop a stray
    // else gives the error alone and leaves the loop open, so the version after it still runs. An
    // if without a condition counts as false, which is why its else part runs.
    run_cases({
        {"end with nothing open",
         {"end"},
         "",
         "Error: no block to end.\nWarning: ignoring previous error\n"},
        {"misplaced else",
         {"else"},
         "",
         "Error: misplaced else.\nWarning: ignoring previous error\n"},
        {"else inside a loop",
         {"repeat 1", "else", "version", "end"},
         kV,
         "Error: misplaced else.\n"},
        {"empty structure", {"repeat 2", "end"}, "", ""},
        {"a finished structure runs once", {"repeat 1", "version", "end", "version"}, kV + kV, ""},
        {"if without condition runs its else part",
         {"if", "version 1", "else", "version", "end"},
         kV,
         "Error: missing if condition.\n"},
        {"an empty else part keeps the body", {"if 1", "version", "else", "end"}, kV, ""},
        {"else right after if",
         {"if", "else", "version", "end"},
         kV,
         "Error: missing if condition.\n"},
    });
}

TEST(ControlJumps, LabelsAndGoto) {
    // A goto looks for its label when it runs. A top-level line runs as it is entered, so a label
    // typed afterwards is not found, while a loop's body is already stored and a forward jump
    // works. The failed jump in repeat 2 is reported once, not twice: it ends the loop, and the
    // version after it still runs.
    run_cases({
        {"goto forward inside a loop",
         {"repeat 2", "goto skip", "version 1", "label skip", "version", "end"},
         times(kV, 2),
         ""},
        {"goto out of an if into the loop body",
         {"repeat 1", "if", "else", "goto out", "end", "version 1", "label out", "version", "end"},
         kV,
         "Error: missing if condition.\n"},
        {"goto to a missing label", {"goto nowhere"}, "", "Error: label nowhere not found\n"},
        {"goto in a loop to a missing label",
         {"repeat 2", "goto nowhere", "end", "version"},
         kV,
         "Error: label nowhere not found\n"},
        {"label with extra words", {"label x a"}, "", "Warning: ignored extra junk after label.\n"},
        {"goto with extra words",
         {"goto x a"},
         "",
         "Warning: ignored extra junk after goto.\nError: label x not found\n"},
        {"label without a name", {"label"}, "", "Error: missing label.\n"},
        {"goto without a name", {"goto"}, "", "Error: missing label.\n"},
        {"a goto to a label after it at the top level",
         {"goto later", "label later"},
         "",
         "Error: label later not found\n"},
    });
}

TEST(ControlJumps, TopLevelGotoRunsAgainFromTheLabel) {
    TestSession t;
    // The jump back has no exit of its own, so the budget must be set before the lines run. One
    // block costs one: 1 label + 6 version + 5 goto = 12.
    t.session.cp.run_budget = 12;
    t.run({"label top", "version", "goto top"});
    // Twelve blocks run: the label, then version and goto in turn.
    EXPECT_EQ(t.sink.output(), times(kV, 6));
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(t.session.cp.run_budget, 0);
    const std::vector<std::string>& labels = t.session.hist.keywords[kKeywordLabels];
    EXPECT_NE(std::find(labels.begin(), labels.end(), "top"), labels.end());
    // The level keeps its blocks for later jumps; a new line still runs.
    t.session.cp.run_budget = -1;
    t.run({"version 1"});
    EXPECT_EQ(t.sink.reports(), kNote);
}

TEST(ControlJumps, RunBudgetStopsEndlessLoops) {
    // Each script would run for ever without the budget. The first has an empty body, so bare
    // passes must be charged too; the second circles by goto within a single pass of the repeat.
    const std::vector<std::vector<const char*>> scripts = {
        {"repeat", "end"},
        {"repeat", "label a", "goto a", "end"},
        {"repeat", "version", "end"},
    };
    for (const auto& lines : scripts) {
        SCOPED_TRACE(lines[1]);
        TestSession t;
        t.session.cp.run_budget = 50;
        for (const char* line : lines) cp_evloop(t.session, line);
        EXPECT_EQ(t.session.cp.run_budget, 0);
        EXPECT_EQ(cp_nesting_prompt(t.session), "");
    }
}

TEST(ControlBlocks, NestingPrompt) {
    TestSession t;
    EXPECT_EQ(cp_nesting_prompt(t.session), "");
    t.run({"repeat 1"});
    EXPECT_EQ(cp_nesting_prompt(t.session), "> ");
    t.run({"foreach i a"});
    EXPECT_EQ(cp_nesting_prompt(t.session), ">> ");
    t.run({"version", "end"});
    EXPECT_EQ(cp_nesting_prompt(t.session), "> ");
    EXPECT_EQ(t.sink.output(), "");
    // cp_readcommand keeps the prompt the line was read under.
    t.run({"end"});
    EXPECT_EQ(t.session.cp.alt_prompt, "> ");
    EXPECT_EQ(cp_nesting_prompt(t.session), "");
    EXPECT_EQ(t.sink.output(), kV);

    // The prompt stops growing at 62 marks, so for 70 open blocks only cp_nesting_depth gives the
    // true count.
    TestSession deep;
    for (int i = 0; i < 70; i++) cp_evloop(deep.session, "repeat 1");
    EXPECT_EQ(cp_nesting_prompt(deep.session), std::string(62, '>') + " ");
    EXPECT_EQ(cp_nesting_depth(deep.session), 70);
}

TEST(ControlLevels, PushPopAndOverflow) {
    TestSession t;
    t.run({"repeat 1"});
    // A new level starts with no open block, so the pending repeat 1 neither shows in the prompt
    // nor collects the lines entered here. The pop throws away the unfinished repeat 2 with its
    // version, leaving one line of output in the end.
    ASSERT_TRUE(cp_pushlevel(t.session));
    EXPECT_EQ(cp_nesting_prompt(t.session), "");
    t.run({"repeat 2", "version"});
    EXPECT_EQ(cp_nesting_prompt(t.session), "> ");
    cp_popcontrol(t.session);
    EXPECT_TRUE(t.session.cp.levels[1].blocks.empty());
    // The outer level's open structure is still there and collects the next lines.
    EXPECT_EQ(cp_nesting_prompt(t.session), "> ");
    t.run({"version", "end"});
    EXPECT_EQ(t.sink.output(), kV);

    // Levels count from 0, so kMaxLevels - 1 pushes reach the last one. The next push must return
    // false and leave the level unchanged.
    for (int i = 0; i < kMaxLevels - 1; i++) ASSERT_TRUE(cp_pushlevel(t.session));
    EXPECT_EQ(t.session.cp.level, kMaxLevels - 1);
    EXPECT_FALSE(cp_pushlevel(t.session));
    EXPECT_EQ(t.session.cp.level, kMaxLevels - 1);
    EXPECT_EQ(t.sink.reports(), "Error: stack overflow -- max depth = 256\n");
    while (t.session.cp.level > 0) cp_popcontrol(t.session);
    t.sink.clear();
    cp_popcontrol(t.session);
    EXPECT_EQ(t.sink.reports(), "cp_popcontrol: Internal Error: stack empty\n");
    EXPECT_EQ(t.session.cp.level, 0);
}

TEST(ControlBlocks, BlocksDoNotPileUpWithoutLabels) {
    TestSession t;
    // "version 3e2" names the current version and so writes nothing. Without a label no goto can
    // return to a finished block, and each is dropped; with one, the label and the two blocks
    // after it are kept, 3 in all.
    for (int i = 0; i < 100; i++) t.run({"version 3e2", "repeat 1", "version 3e2", "end"});
    EXPECT_TRUE(t.session.cp.levels[0].blocks.empty());
    t.run({"label keep", "version 3e2", "version 3e2"});
    EXPECT_EQ(t.session.cp.levels[0].blocks.size(), 3u);
}

TEST(ControlBlocks, BadBlockKind) {
    TestSession t;
    ControlBlock b;
    b.kind = 99;
    int num = 0;
    BlockOutcome r = doblock(t.session, &b, &num);
    EXPECT_EQ(r.result, BlockResult::Normal);
    EXPECT_EQ(t.sink.reports(), "doblock: Internal Error: bad block type 99\n");
}

TEST(ControlBlocks, DeepNestingIsRefused) {
    TestSession t;
    // Reading 1500 nested blocks draws no complaint; the refusal comes when the last end starts
    // the run. It is one error for the whole structure, and the version inside prints nothing.
    for (int i = 0; i < 1500; i++) cp_evloop(t.session, "repeat 1");
    cp_evloop(t.session, "version");
    for (int i = 0; i < 1500; i++) cp_evloop(t.session, "end");
    EXPECT_EQ(t.sink.output(), "");
    EXPECT_EQ(t.sink.reports(), "Error: control structures nested too deeply\n");
    EXPECT_EQ(cp_nesting_prompt(t.session), "");
}

// A script of 160,000 unclosed if lines took 70 s: the nesting depth behind the prompt walked
// every enclosing block for each line. Time limit of the suite: 15 s.
TEST(ControlNestingTimed, ManyUnclosedBlocksTakeLinearTime) {
    constexpr int kLines = 160000;
    TestSession t;
    for (int i = 0; i < kLines; ++i) cp_evloop(t.session, "if 1");
    EXPECT_EQ(cp_nesting_depth(t.session), kLines);
    EXPECT_EQ(cp_nesting_prompt(t.session), std::string(62, '>') + " ");
    // One end closes just the innermost if. The session is then destroyed with 159,999 blocks
    // still nested, so its clean-up has to cope with that depth too.
    cp_evloop(t.session, "end");
    EXPECT_EQ(cp_nesting_depth(t.session), kLines - 1);
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
