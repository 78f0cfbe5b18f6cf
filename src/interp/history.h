// History and alias substitution.
#pragma once

#include <optional>

#include "util/wordlist.h"

struct Session;

void history_add(Session& s, int event, const WordList& words);
void history_drop_newest(Session& s);
std::optional<WordList> history_find(Session& s, int event);
// Replaces history references in place; yields true when a reference was expanded.
// On failure the first word becomes a null word.
bool cp_expandhistory(Session& s, WordList& words);
// Expands aliases in place; on an alias loop the first word becomes a null word.
void cp_expandalias(Session& s, WordList& words);
