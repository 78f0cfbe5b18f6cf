// The print command: the values of expressions, as a paged table (col), one line per
// expression (line), or "name = value" for one-point results.
#pragma once

#include "util/wordlist.h"

struct Session;

void cmd_print(Session& s, const WordList& args);
