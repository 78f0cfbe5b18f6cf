// Backquote removal, brace and file-name pattern expansion.
// Patterns are matched against the real directory tree, `/` separating the components.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"

struct Session;

// Removes every pair of backquotes, keeping the text between them; never fails.
void cp_expandbackquotes(Session& s, WordList& words);
// Brace expansion of every word, without pattern matching. On "Error: missing }.\n" the first
// word becomes null and the result is false.
bool cp_expandbraces(Session& s, WordList& words);
// Brace expansion, then (unless `noglob` is set or the line starts with unset or unalias) every
// word holding an unquoted *, ? or [ is replaced by the matching file names in byte order.
// Words whose position before brace expansion is marked true in no_patterns are left to brace
// expansion only. A brace error makes the first word null.
void cp_expandglob(Session& s, WordList& words, const std::vector<bool>& no_patterns = {});
// True when the name matches the pattern (quoted pattern characters match only themselves;
// a plain string converts to an unquoted pattern).
// A class without its ] matches nothing; it sets *missing_bracket when that is given, and
// otherwise writes "Error: missing ].\n".
bool glob_match(Session& s, const Word& pattern, std::string_view name,
                bool* missing_bracket = nullptr);
