// Backquote removal, brace and file-name pattern expansion, and the keyword sets.
#pragma once

#include <string_view>
#include <vector>
#include <string>

#include "util/wordlist.h"

struct Session;

void cp_expandbackquotes(Session& s, WordList& words);
// Brace and wildcard expansion; a brace error makes the first word null.
void cp_expandglob(Session& s, WordList& words);
bool glob_match(Session& s, std::string_view pattern, std::string_view name);
void cp_addkword(Session& s, int kclass, std::string_view word);
void kword_remove(Session& s, int kclass, std::string_view word);
// Makes set the class's current set and yields the previous one.
std::vector<std::string> kword_switch(Session& s, int kclass, std::vector<std::string> set);
