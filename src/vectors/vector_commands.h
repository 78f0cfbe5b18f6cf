// The vector commands: let stores an expression's value as a permanent vector, display lists
// vectors, destroy throws plots away, write saves vectors into a rawfile.
#pragma once

#include "util/wordlist.h"

struct Session;

// Each takes the argument words, which it must not keep.
void cmd_let(Session& s, const WordList& args);
void cmd_display(Session& s, const WordList& args);
void cmd_destroy(Session& s, const WordList& args);
void cmd_write(Session& s, const WordList& args);
