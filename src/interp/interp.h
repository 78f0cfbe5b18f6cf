// The command interpreter's entry points: lexing, reading and running command lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/wordlist.h"

struct Session;

// The words of one line, or nothing for a comment line. An empty line yields one null word.
std::optional<WordList> cp_lexline(Session& s, std::string_view line);
// Runs one command line; 0 when no word list could be read at all, else 1.
int cp_evloop(Session& s, std::string_view line);
// The lexed, history- and alias-substituted words of a line; nothing on failure.
std::optional<WordList> cp_readcommand(Session& s, std::string_view line);
// Runs the ;-separated commands of a word list.
void cp_runcommand(Session& s, WordList words);
// True when any element of any vector the condition evaluates to is non-zero.
bool cp_condition_true(Session& s, const WordList& condition);
// The prompt a terminal shows before reading a line: the nesting prompt inside an open control
// block, else the "prompt" variable, else "-> ".
std::string cp_prompt_text(Session& s);
// Opens and closes a control level (scripts, rawfile loading).
void cp_pushlevel(Session& s);
void cp_poplevel(Session& s);
