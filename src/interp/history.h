// History and alias substitution: the `!` references to earlier lines, the alias list and the
// passes that cp_readcommand applies to every lexed line before anything else.
#pragma once

#include <optional>

#include "util/wordlist.h"

struct Session;

// Appends a copy of words as the newest entry, then trims the oldest entries to the size given
// by the `history` option (1000 until it is set).
void history_add(Session& s, int event, const WordList& words);
// Takes the newest entry off the list (nothing when the list is empty).
void history_drop_newest(Session& s);
// A copy of the words of that event, or "%d: event not found.\n" and nothing.
std::optional<WordList> history_find(Session& s, int event);
// Replaces history references in place; yields true when a reference was expanded (the
// caller then echoes the line). On failure the first word becomes a null word.
bool cp_expandhistory(Session& s, WordList& words);
// Expands aliases in place; on an alias loop the first word becomes a null word.
void cp_expandalias(Session& s, WordList& words);
// The alias command: lists the aliases, shows one, or defines one.
void cmd_alias(Session& s, const WordList& args);
