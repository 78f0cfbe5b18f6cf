// The command interpreter's entry points: lexing, reading and running command lines, the
// command table and the program's identity.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/wordlist.h"

struct Session;

// The program's name, description and version.
struct ProgramIdentity {
    const char* name;
    const char* description;
    const char* version;
};
inline constexpr ProgramIdentity kIdentity = {"marvik", "data analysis and manipulation program",
                                              "3e2"};

struct Command;
using CommandHandler = void (*)(Session& s, const WordList& args);
// Asks for missing arguments and runs the command with the answer; does nothing when args
// has words.
using PromptHandler = void (*)(Session& s, const WordList& args, const Command& command);

// One row of the command table.
struct Command {
    const char* name;        // matched exactly
    CommandHandler handler;  // null: not carried out by this program
    bool takes_string;       // the handler gets one word: the arguments joined
    bool korva_only;         // belongs to the simulator's interpreter
    int min_args;
    int max_args;  // kAnyArgs for any number
    PromptHandler prompt_fn;
    // Arguments from this position on (1: all of them, 2: all after the first) are
    // expressions and are not matched against file names; 0: every argument is.
    int expr_args_from;
    const char* usage;
};
constexpr int kAnyArgs = 1000;

// The command table, ended by a row whose name is null. The program that composes the
// subsystems defines it (src/commands.cpp), each subsystem declaring its own handlers.
extern const Command cp_coms[];
// The row of the command named name, or null.
const Command* cp_find_command(std::string_view name);
// The argument prompts of the table: "which vector?", "which variable?", and one that asks
// nothing. Each runs the command on the answer.
void cp_prompt_vector(Session& s, const WordList& args, const Command& command);
void cp_prompt_variable(Session& s, const WordList& args, const Command& command);
void cp_prompt_nothing(Session& s, const WordList& args, const Command& command);
// The version command: the program line, or the note for a rawfile of another version.
void cmd_version(Session& s, const WordList& args);

// The words of one line, or nothing for a comment line. An empty line yields one null word.
std::optional<WordList> cp_lexline(Session& s, std::string_view line);
// Runs one command line; 0 when no word list could be read at all, else 1. A line given at the
// top level (no script or block running) ends with cp_end_line.
int cp_evloop(Session& s, std::string_view line);
// True while what runs is to stop: the session's interrupt flag is set, or a script went past
// the stack limit. Checked between commands, between script lines and at every loop pass.
bool cp_stopping(const Session& s);
// True when nothing runs: no script level is open and no block is being run.
bool cp_at_outermost(const Session& s);
// Ends a line or script given at the top level: clears the stop flags, saying "Interrupted"
// when the interrupt flag stopped it.
void cp_end_line(Session& s);
// Runs cp_end_line on leaving the scope when the scope began with nothing running.
class CpOutermostScope {
  public:
    explicit CpOutermostScope(Session& s) : s_(s), outermost_(cp_at_outermost(s)) {}
    ~CpOutermostScope() {
        if (outermost_) cp_end_line(s_);
    }
    CpOutermostScope(const CpOutermostScope&) = delete;
    CpOutermostScope& operator=(const CpOutermostScope&) = delete;

  private:
    Session& s_;
    bool outermost_;
};
// The lexed, history- and alias-substituted words of a line; nothing on failure.
std::optional<WordList> cp_readcommand(Session& s, std::string_view line);
// Runs the ;-separated commands of a word list.
void cp_runcommand(Session& s, WordList words);
// True when any element of any vector the condition evaluates to is non-zero.
bool cp_condition_true(Session& s, const WordList& condition);
// The prompt a terminal shows before reading a line: the nesting prompt inside an open control
// block, else the "prompt" variable, else "-> ".
std::string cp_prompt_text(Session& s);
// Opens a control level for a script (or a rawfile's commands). False, after the overflow
// message, when all levels are in use: the caller must then not run the script.
bool cp_pushlevel(Session& s);
// Leaves the current level, releasing its blocks.
void cp_popcontrol(Session& s);
inline void cp_poplevel(Session& s) { cp_popcontrol(s); }
