// Control structures: the blocks that while, dowhile, repeat, if, foreach, label, goto, break
// and continue lines build, the stack of control levels they live in, and running them.
// Each level owns its blocks; they are released when the level is left.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"

struct Session;

enum BlockKind : int {
    BLOCK_EMPTY = 0,
    BLOCK_STATEMENT = 1,
    BLOCK_WHILE = 2,
    BLOCK_DOWHILE = 3,
    BLOCK_IF = 4,
    BLOCK_FOREACH = 5,
    BLOCK_BREAK = 6,
    BLOCK_CONTINUE = 7,
    BLOCK_LABEL = 8,
    BLOCK_GOTO = 9,
    BLOCK_REPEAT = 10,
};

// One block; the links are views into the blocks its level owns.
struct ControlBlock {
    int kind = BLOCK_EMPTY;
    WordList condition;    // while, dowhile, if: the rest of the line
    std::string loop_var;  // foreach
    int count = 0;         // repeat count (-1 for ever); break and continue level
    WordList text;         // statement words; foreach words; label or goto word and the rest
    ControlBlock* parent = nullptr;
    ControlBlock* first_child = nullptr;
    ControlBlock* else_block = nullptr;
    ControlBlock* next_block = nullptr;
    ControlBlock* prev_block = nullptr;
    int depth = 0;  // the number of blocks enclosing this one (its parent chain's length)
};

// One level of the control stack: a command script being run, or the top.
struct ControlLevel {
    ControlBlock* root = nullptr;                       // first block of the top-level chain
    ControlBlock* end = nullptr;                        // the block the next line fills or follows
    std::vector<std::unique_ptr<ControlBlock>> blocks;  // every block of the level
    // A top-level label was placed: a later goto may come back, so run blocks are kept.
    bool has_label = false;
    int running = 0;  // top-level runs in progress on this level
};

constexpr int kMaxLevels = 256;
constexpr int kPromptBuffer = 64;  // the nesting prompt holds at most 62 '>' and a blank

enum class BlockResult : int { Normal = 1, Broken = 2, Continued = 3, Label = 4, Aborted = 5 };

// How a block ended; label is set for BlockResult::Label (a goto looking for its label).
// Aborted unwinds everything: the run budget (CpState::run_budget) is spent.
struct BlockOutcome {
    BlockResult result = BlockResult::Normal;
    std::string label;
};

// Runs one block; *num receives the level count of a broken or continued outcome.
BlockOutcome doblock(Session& s, ControlBlock* block, int* num);
// The first label block named name in the chain that starts at block, or null.
ControlBlock* label_find(std::string_view name, ControlBlock* block);
// Places a line's words in the current level's block tree (a control line or a statement).
void cp_place_line(Session& s, WordList words);
// True when the current end stands at the top level, where a completed structure runs.
bool cp_at_top_level(Session& s);
// Runs the current end and the top-level blocks after it, reporting what escapes the level.
void cp_run_toplevel(Session& s);
// The number of blocks that enclose the current end.
int cp_nesting_depth(Session& s);
// Drops a control structure that the current level's last line left open, with "Error:
// unfinished control structure dropped"; true when there was one. A level that is running is
// left alone.
bool cp_drop_open_blocks(Session& s);
// The nesting prompt: one '>' per enclosing block and a blank; empty at the top level.
std::string cp_nesting_prompt(Session& s);
