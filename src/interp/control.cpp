// Control structures: placing each line in the block tree of the current level, running
// blocks, the level stack, labels, and the nesting prompt.
#include "interp/control.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "interp/glob.h"
#include "interp/hist_state.h"
#include "interp/interp.h"
#include "interp/keywords.h"
#include "interp/numparse.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

// Nested blocks run by recursion; beyond this depth a structure is refused rather than
// risking the stack.
constexpr int kMaxRunDepth = 1000;

// The reference points into s.cp.levels, so it lasts only until that vector grows. Fetch it again
// after anything that may push a level.
ControlLevel& current_level(Session& s) {
    return s.cp.levels[static_cast<std::size_t>(s.cp.level)];
}

// The level owns the block. The raw pointer stays good while level.blocks grows, because growth
// moves the owning pointers and not the blocks they hold.
ControlBlock* new_block(ControlLevel& level) {
    level.blocks.push_back(std::make_unique<ControlBlock>());
    return level.blocks.back().get();
}

// Releases a block that nothing links to any more.
void release_block(ControlLevel& level, ControlBlock* block) {
    // The search runs from the back because place_end releases the block of the line just placed,
    // which is usually the newest.
    for (std::size_t i = level.blocks.size(); i-- > 0;) {
        if (level.blocks[i].get() == block) {
            level.blocks.erase(level.blocks.begin() + static_cast<long>(i));
            return;
        }
    }
}

// The links go together with the blocks, since root and end would otherwise point at freed memory.
// The running count is left alone, as it belongs to cp_run_toplevel.
void release_all(ControlLevel& level) {
    level.blocks.clear();
    level.root = nullptr;
    level.end = nullptr;
    level.has_label = false;
}

// Makes a block empty again, keeping its place in the tree.
void make_empty(ControlBlock* b) {
    b->kind = BLOCK_EMPTY;
    b->condition.clear();
    b->loop_var.clear();
    b->count = 0;
    b->text.clear();
}

// One quoted character is enough to fail the test, so a quoted while or end is placed as an
// ordinary statement and not as a control line.
bool is_plain(const Word& w, const char* text) {
    if (w.null || w.text != text) return false;
    for (std::size_t i = 0; i < w.size(); i++)
        if (w.is_quoted(i)) return false;
    return true;
}

// Needs at least one word; callers pass a whole control line, whose first word is the keyword.
WordList rest_of(const WordList& words) { return WordList(words.begin() + 1, words.end()); }

// Wildcard expansion, backquote substitution and variable substitution, in that order, as
// foreach, goto and repeat apply them; a pass that drops the line leaves no words.
WordList substituted(Session& s, WordList words) {
    cp_expandglob(s, words);
    if (!words.empty() && words[0].null) return {};
    cp_expandbackquotes(s, words);
    if (!cp_expandvars(s, words)) return {};
    if (!words.empty() && words[0].null) return {};
    return words;
}

// Gives the current end an empty first child and makes that the current end.
void open_body(ControlLevel& level, ControlBlock* b) {
    ControlBlock* child = new_block(level);
    child->parent = b;
    child->depth = b->depth + 1;
    b->first_child = child;
    level.end = child;
}

// A missing condition is reported, but the caller still opens the body, so the lines that follow
// and their end keep matching. condition_holds later treats the empty condition as false.
void place_condition(Session& s, ControlBlock* b, int kind, const WordList& words,
                     const char* keyword) {
    b->kind = kind;
    b->condition = rest_of(words);
    if (b->condition.empty())
        out_errorf(s, s.cp.err_stream, "Error: missing %s condition.\n", keyword);
}

// The count of a repeat line: -1 without an argument, else the number its substituted
// second word reads as (0 after an error).
int repeat_count(Session& s, const WordList& words) {
    // The whole line is substituted, keyword included, so the count is still the second word
    // afterwards. If substitution leaves fewer than two words, the loop runs zero times.
    if (words.size() < 2) return -1;
    WordList expanded = substituted(s, words);
    if (expanded.size() < 2) return 0;
    std::string_view cursor = expanded[1].text;
    std::optional<double> value = numparse(s, &cursor, false);
    if (!value) {
        out_errorf(s, s.cp.err_stream, "Error: bad repeat argument %s\n", expanded[1].text.c_str());
        return 0;
    }
    // Tested before truncation, so -0.5 is refused too. It also keeps a typed -1 from being taken
    // for the "for ever" mark that a bare repeat gets.
    if (*value < 0) {
        out_errorf(s, s.cp.err_stream, "Error: can't repeat a negative number of times\n");
        return 0;
    }
    // Written as a negated "less than" so that a NaN, which fails every comparison, is caught here
    // along with values too large for an int; the cast below would be undefined for them.
    // Otherwise the fraction is cut off: 2.7 gives two passes.
    if (!(*value < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(std::trunc(*value));
}

void place_foreach(Session& s, ControlBlock* b, const WordList& words) {
    b->kind = BLOCK_FOREACH;
    if (words.size() < 2) {
        out_errorf(s, s.cp.err_stream, "Error: missing foreach variable.\n");
        // The empty loop_var left here makes run_foreach return at once, while the caller still
        // opens the body for the matching end.
        return;
    }
    b->loop_var = words[1].text;
    WordList list(words.begin() + 2, words.end());
    // File names are matched when the line is placed; variables and backquotes wait for
    // run_foreach, which substitutes the stored list again at the start of each run.
    cp_expandglob(s, list);
    if (!list.empty() && list[0].null) list.clear();
    b->text = std::move(list);
}

void place_jump(Session& s, ControlLevel& level, ControlBlock* b, int kind, const WordList& words) {
    b->kind = kind;
    b->text = rest_of(words);
    const char* keyword = kind == BLOCK_LABEL ? "label" : "goto";
    if (b->text.empty()) {
        out_errorf(s, s.cp.err_stream, "Error: missing label.\n");
        return;
    }
    if (kind == BLOCK_LABEL) {
        cp_addkword(s, kKeywordLabels, b->text[0].text);
        // Only labels without a parent count, because cp_run_toplevel searches just the top-level
        // chain. The flag keeps blocks that have run from being released while a later goto may
        // need them.
        if (!b->parent) level.has_label = true;
    }
    if (b->text.size() > 1)
        out_errorf(s, s.cp.err_stream, "Warning: ignored extra junk after %s.\n", keyword);
}

void place_level_jump(Session& s, ControlBlock* b, int kind, const WordList& words) {
    b->kind = kind;
    // Without an argument the jump concerns one loop. Zero or a negative number is stored as it is
    // and turned into a warning by run_level_jump when the block runs.
    b->count = words.size() > 1 ? string_to_int(words[1].text) : 1;
    if (words.size() > 2)
        out_errorf(s, s.cp.err_stream, "Warning: ignored extra junk after %s %d.\n",
                   kind == BLOCK_BREAK ? "break" : "continue", b->count);
}

// Detaches a block from the body chain it ends (it is the last block of that chain).
void unlink_from_chain(ControlBlock* b) {
    // The block must have a parent, because a block without a predecessor is looked up in the
    // parent's else_block or first_child; both callers check this first. The parent link is kept,
    // as place_else still needs it.
    ControlBlock* parent = b->parent;
    if (b->prev_block)
        b->prev_block->next_block = nullptr;
    else if (parent->else_block == b)
        parent->else_block = nullptr;
    else if (parent->first_child == b)
        parent->first_child = nullptr;
    b->prev_block = nullptr;
}

// An end line leaves no block of its own. The body's last link is cut, the finished structure
// becomes the current end, and the next line is placed after it as a sibling.
void place_end(Session& s, ControlLevel& level, ControlBlock* b) {
    if (!b->parent) {
        out_errorf(s, s.cp.err_stream, "Error: no block to end.\n");
        make_empty(b);
        return;
    }
    ControlBlock* parent = b->parent;
    unlink_from_chain(b);
    // The current end moves to the parent before b is freed, so that level.end is not left
    // pointing at a released block.
    level.end = parent;
    release_block(level, b);
}

void place_else(Session& s, ControlBlock* b) {
    if (!b->parent || b->parent->kind != BLOCK_IF) {
        out_errorf(s, s.cp.err_stream, "Error: misplaced else.\n");
        make_empty(b);
        return;
    }
    // The block leaves the "if" body and becomes the head of the else chain. Its kind stays
    // BLOCK_EMPTY and it remains the current end, so the next line fills it instead of adding a
    // sibling.
    unlink_from_chain(b);
    b->parent->else_block = b;
}

// Spends one unit of the run budget; false when it is used up, once quit has run or while the
// line is to stop (every running structure then stops).
bool spend(Session& s) {
    // Quit and stop requests are tested before the budget, so they also work when the budget is
    // negative, that is, unlimited.
    if (s.cp.quit_done || cp_stopping(s)) return false;
    if (s.cp.run_budget < 0) return true;
    if (s.cp.run_budget == 0) return false;
    s.cp.run_budget--;
    return true;
}

enum class Pass { Next, Leave, PassUp };

// Runs a loop's body once. Next: go on with the loop; Leave: the loop is broken; PassUp: the
// outcome in *up leaves the loop.
Pass run_body(Session& s, ControlBlock* first, int* num, BlockOutcome* up) {
    for (ControlBlock* x = first; x;) {
        BlockOutcome r = doblock(s, x, num);
        switch (r.result) {
            case BlockResult::Normal:
                x = x->next_block;
                break;
            case BlockResult::Broken:
            case BlockResult::Continued:
                // *num is the number of loops the jump still has to act on. With "break 2" the
                // inner loop sees 2, lowers it to 1 and passes the outcome up; the outer loop then
                // sees 1 and leaves.
                if (*num < 2) return r.result == BlockResult::Broken ? Pass::Leave : Pass::Next;
                (*num)--;
                *up = std::move(r);
                return Pass::PassUp;
            case BlockResult::Label: {
                // Only this body's own chain is searched. A goto can therefore jump out to an
                // enclosing chain, one level at a time, but not into a nested block.
                ControlBlock* target = label_find(r.label, first);
                if (!target) {
                    *up = std::move(r);
                    return Pass::PassUp;
                }
                // Running resumes after the label. If the label is the last block, x becomes null
                // and the pass ends normally.
                x = target->next_block;
                break;
            }
            case BlockResult::Aborted:
                *up = std::move(r);
                return Pass::PassUp;
        }
    }
    return Pass::Next;
}

BlockOutcome normal() { return BlockOutcome{}; }

BlockOutcome aborted() { return BlockOutcome{BlockResult::Aborted, {}}; }

// An empty condition is false, so while makes no pass, dowhile makes one, and "if" takes its else
// chain.
bool condition_holds(Session& s, const ControlBlock* b) {
    return !b->condition.empty() && cp_condition_true(s, b->condition);
}

BlockOutcome run_while(Session& s, ControlBlock* b, int* num) {
    BlockOutcome up;
    while (condition_holds(s, b)) {
        // Each pass spends on its own account, besides what doblock spends per block. A loop whose
        // body is empty never reaches doblock, and without this it could not be stopped.
        if (!spend(s)) return aborted();
        Pass p = run_body(s, b->first_child, num, &up);
        if (p == Pass::Leave) break;
        if (p == Pass::PassUp) return up;
    }
    return normal();
}

// The body runs before the first test. A continue ends the pass as Pass::Next, so the condition is
// still tested before another one.
BlockOutcome run_dowhile(Session& s, ControlBlock* b, int* num) {
    BlockOutcome up;
    do {
        if (!spend(s)) return aborted();
        Pass p = run_body(s, b->first_child, num, &up);
        if (p == Pass::Leave) break;
        if (p == Pass::PassUp) return up;
    } while (condition_holds(s, b));
    return normal();
}

// The count lives in the block as placed; each run starts afresh from it.
BlockOutcome run_repeat(Session& s, ControlBlock* b, int* num) {
    BlockOutcome up;
    for (int left = b->count; left > 0 || left == -1;) {
        // A count of 3 goes 3, 2, 1, 0 and gives three passes. The -1 of an endless repeat is not
        // above 0, so it is never lowered.
        if (left > 0) left--;
        if (!spend(s)) return aborted();
        Pass p = run_body(s, b->first_child, num, &up);
        if (p == Pass::Leave) break;
        if (p == Pass::PassUp) return up;
    }
    return normal();
}

BlockOutcome run_foreach(Session& s, ControlBlock* b, int* num) {
    if (b->loop_var.empty()) return normal();
    // Substituted once, before the first pass, so a body that changes a variable used in the list
    // does not change the words still to come. A dropped line gives no words and no passes.
    WordList words = substituted(s, b->text);
    BlockOutcome up;
    for (const Word& w : words) {
        cp_vset(s, b->loop_var, Variable::make_string(w.text));
        if (!spend(s)) return aborted();
        Pass p = run_body(s, b->first_child, num, &up);
        if (p == Pass::Leave) break;
        if (p == Pass::PassUp) return up;
    }
    return normal();
}

// An "if" is not a loop: Broken and Continued go up unchanged, without lowering *num, so "break"
// inside it acts on the enclosing loop. A goto is looked for only in the branch that was taken,
// then handed up.
BlockOutcome run_if(Session& s, ControlBlock* b, int* num) {
    ControlBlock* chain = condition_holds(s, b) ? b->first_child : b->else_block;
    for (ControlBlock* x = chain; x;) {
        BlockOutcome r = doblock(s, x, num);
        if (r.result == BlockResult::Normal) {
            x = x->next_block;
            continue;
        }
        if (r.result != BlockResult::Label) return r;
        ControlBlock* target = label_find(r.label, chain);
        if (!target) return r;
        x = target->next_block;
    }
    return normal();
}

BlockOutcome run_level_jump(Session& s, ControlBlock* b, int* num) {
    bool is_break = b->kind == BLOCK_BREAK;
    // Only a positive count may leave here as Broken or Continued, since run_body reads *num as
    // loops still to act on.
    if (b->count > 0) {
        *num = b->count;
        return BlockOutcome{is_break ? BlockResult::Broken : BlockResult::Continued, {}};
    }
    out_errorf(s, s.cp.err_stream, "Warning: %s %d a no-op\n", is_break ? "break" : "continue",
               b->count);
    return normal();
}

BlockOutcome run_goto(Session& s, ControlBlock* b) {
    // Substituted on each run, so the label's name may come from a variable. When no words are
    // left the goto does nothing and the next block runs.
    WordList words = substituted(s, b->text);
    if (words.empty()) return normal();
    return BlockOutcome{BlockResult::Label, words[0].text};
}

BlockOutcome run_block(Session& s, ControlBlock* b, int* num) {
    switch (b->kind) {
        case BLOCK_EMPTY:
            // Reached for a block that make_empty reset after a misplaced else or end; the error
            // itself was printed when the line was placed.
            out_errorf(s, s.cp.err_stream, "Warning: ignoring previous error\n");
            return normal();
        case BLOCK_STATEMENT:
            // The statement gets a copy because cp_runcommand expands its words in place, and a
            // loop needs the unexpanded text again on the next pass.
            cp_runcommand(s, wlist_copy(b->text));
            return normal();
        case BLOCK_WHILE:
            return run_while(s, b, num);
        case BLOCK_DOWHILE:
            return run_dowhile(s, b, num);
        case BLOCK_REPEAT:
            return run_repeat(s, b, num);
        case BLOCK_FOREACH:
            return run_foreach(s, b, num);
        case BLOCK_IF:
            return run_if(s, b, num);
        case BLOCK_BREAK:
        case BLOCK_CONTINUE:
            return run_level_jump(s, b, num);
        case BLOCK_LABEL:
            return normal();
        case BLOCK_GOTO:
            return run_goto(s, b);
        default:
            out_errorf(s, s.cp.err_stream, "doblock: Internal Error: bad block type %d\n", b->kind);
            return normal();
    }
}

}  // namespace

BlockOutcome doblock(Session& s, ControlBlock* block, int* num) {
    if (!spend(s)) return aborted();
    // run_depth also counts across scripts: a statement that sources a file comes back here
    // through cp_evloop while the outer call is still in progress.
    if (s.cp.run_depth >= kMaxRunDepth) {
        out_errorf(s, s.cp.err_stream, "Error: control structures nested too deeply\n");
        return aborted();
    }
    s.cp.run_depth++;
    BlockOutcome r = run_block(s, block, num);
    s.cp.run_depth--;
    return r;
}

// Follows next_block only, so labels inside nested bodies are not found. Where a name occurs twice
// in the chain, the first one wins.
ControlBlock* label_find(std::string_view name, ControlBlock* block) {
    for (ControlBlock* b = block; b; b = b->next_block)
        if (b->kind == BLOCK_LABEL && !b->text.empty() && b->text[0].text == name) return b;
    return nullptr;
}

// words must not be empty, as the first word is read without a check; cp_evloop sees to that. An
// empty level gets its first block, an empty current end is filled, and otherwise a new sibling is
// linked after the end with the same parent and depth.
void cp_place_line(Session& s, WordList words) {
    ControlLevel& level = current_level(s);
    if (!level.end) {
        level.root = level.end = new_block(level);
    } else if (level.end->kind != BLOCK_EMPTY) {
        ControlBlock* b = new_block(level);
        b->prev_block = level.end;
        b->parent = level.end->parent;
        b->depth = level.end->depth;
        level.end->next_block = b;
        level.end = b;
    }
    ControlBlock* b = level.end;
    const Word& first = words[0];
    if (is_plain(first, "while")) {
        place_condition(s, b, BLOCK_WHILE, words, "while");
        open_body(level, b);
    } else if (is_plain(first, "dowhile")) {
        place_condition(s, b, BLOCK_DOWHILE, words, "dowhile");
        open_body(level, b);
    } else if (is_plain(first, "if")) {
        place_condition(s, b, BLOCK_IF, words, "if");
        open_body(level, b);
    } else if (is_plain(first, "repeat")) {
        b->kind = BLOCK_REPEAT;
        // The count is worked out now, when the line is placed, and not when the loop runs. A
        // repeat inside a foreach keeps the same count on each pass, even if its argument names
        // the loop variable.
        b->count = repeat_count(s, words);
        open_body(level, b);
    } else if (is_plain(first, "foreach")) {
        place_foreach(s, b, words);
        open_body(level, b);
    } else if (is_plain(first, "label")) {
        place_jump(s, level, b, BLOCK_LABEL, words);
    } else if (is_plain(first, "goto")) {
        place_jump(s, level, b, BLOCK_GOTO, words);
    } else if (is_plain(first, "continue")) {
        place_level_jump(s, b, BLOCK_CONTINUE, words);
    } else if (is_plain(first, "break")) {
        place_level_jump(s, b, BLOCK_BREAK, words);
    } else if (is_plain(first, "end")) {
        place_end(s, level, b);
    } else if (is_plain(first, "else")) {
        place_else(s, b);
    } else {
        b->kind = BLOCK_STATEMENT;
        b->text = std::move(words);
    }
}

// After an end line the current end is the structure itself, so this turns true once the outermost
// structure is closed. While a body is open the end has a parent, and cp_evloop only goes on
// placing lines.
bool cp_at_top_level(Session& s) {
    const ControlLevel& level = current_level(s);
    return level.end && !level.end->parent;
}

void cp_run_toplevel(Session& s) {
    // The index is kept instead of a reference because a statement may run a script, whose
    // cp_pushlevel can grow s.cp.levels and move this level.
    const int index = s.cp.level;
    auto level = [&]() -> ControlLevel& { return s.cp.levels[static_cast<std::size_t>(index)]; };
    // The run starts at the newest block, and after a goto it walks forward to that same block
    // again. With label a, command B and "goto a", the goto sends b to the label, then B runs,
    // then the goto once more.
    ControlBlock* last = level().end;
    level().running++;
    for (ControlBlock* b = level().end; b;) {
        int num = 0;
        BlockOutcome r = doblock(s, b, &num);
        if (r.result == BlockResult::Aborted) break;
        if (r.result == BlockResult::Broken)
            out_errorf(s, s.cp.err_stream,
                       "Error: break not in loop or too many break levels given\n");
        if (r.result == BlockResult::Continued)
            out_errorf(s, s.cp.err_stream,
                       "Error: continue not in loop or too many continue levels given\n");
        if (r.result == BlockResult::Label) {
            // On success b is the label block itself, and the step below moves past it.
            b = label_find(r.label, level().root);
            if (!b) {
                out_errorf(s, s.cp.err_stream, "Error: label %s not found\n", r.label.c_str());
                break;
            }
        }
        if (b == last) break;
        b = b->next_block;
    }
    ControlLevel& lv = level();
    lv.running--;
    // Without a top-level label no goto can come back to the blocks that have run, so a long
    // script or session does not pile them up.
    if (lv.running == 0 && !lv.has_label && (!lv.end || !lv.end->parent)) release_all(lv);
}

int cp_nesting_depth(Session& s) {
    // Kept in each block: walking the parents for every line made a script of many unclosed
    // blocks take quadratic time.
    const ControlLevel& level = current_level(s);
    return level.end ? level.end->depth : 0;
}

bool cp_drop_open_blocks(Session& s) {
    if (cp_nesting_depth(s) == 0) return false;
    ControlLevel& level = current_level(s);
    // A run in progress still holds pointers into these blocks, so they must not be freed under
    // it.
    if (level.running > 0) return false;
    level = ControlLevel{};
    // The prompt was worked out for the nesting that has just been dropped.
    s.cp.alt_prompt.clear();
    out_errorf(s, s.cp.err_stream, "Error: unfinished control structure dropped\n");
    return true;
}

std::string cp_nesting_prompt(Session& s) {
    int depth = cp_nesting_depth(s);
    if (depth == 0) return "";
    // Depth 3 gives ">>> "; from depth 62 on, the prompt stays at 62 marks and the blank.
    std::string prompt(static_cast<std::size_t>(std::min(depth, kPromptBuffer - 2)), '>');
    prompt.push_back(' ');
    return prompt;
}

// Each successful push needs one cp_popcontrol. The highest usable index is kMaxLevels - 1, so the
// push is refused at 255, and abandon_scripts then makes cp_stopping true for every running script
// until cp_end_line clears it.
bool cp_pushlevel(Session& s) {
    if (s.cp.level >= kMaxLevels - 1) {
        out_errorf(s, s.cp.err_stream, "Error: stack overflow -- max depth = %d\n", kMaxLevels);
        s.cp.abandon_scripts = true;
        return false;
    }
    s.cp.level++;
    // Popping does not shrink the vector, so a slot may be reused and still hold an earlier
    // script's state; the resets below are for that case. The reference is taken after the growth,
    // which may move the levels.
    if (s.cp.levels.size() <= static_cast<std::size_t>(s.cp.level)) s.cp.levels.emplace_back();
    ControlLevel& level = current_level(s);
    level.root = level.end = nullptr;
    level.has_label = false;
    // Blocks that an unfinished run on this slot still walks are kept; only the links are reset.
    if (level.running == 0) level.blocks.clear();
    return true;
}

void cp_popcontrol(Session& s) {
    if (s.cp.level == 0) {
        out_errorf(s, s.cp.err_stream, "cp_popcontrol: Internal Error: stack empty\n");
        return;
    }
    ControlLevel& level = current_level(s);
    // Blocks still running (a script left unbalanced levels) stay until they are done.
    if (level.running == 0)
        release_all(level);
    else
        level.root = level.end = nullptr;
    // Lowered last, because current_level above picks the level to clean by this index.
    s.cp.level--;
}
