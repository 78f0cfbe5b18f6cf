// Command handlers of the command table; each takes the argument words, which it must not keep.
#pragma once

#include "util/wordlist.h"

struct Session;

void cmd_let(Session& s, const WordList& args);
void cmd_define(Session& s, const WordList& args);
void cmd_set(Session& s, const WordList& args);
void cmd_alias(Session& s, const WordList& args);
void cmd_deftype(Session& s, const WordList& args);
void cmd_plot(Session& s, const WordList& args);
void cmd_display(Session& s, const WordList& args);
void cmd_destroy(Session& s, const WordList& args);
void cmd_write(Session& s, const WordList& args);
void cmd_fourier(Session& s, const WordList& args);
void cmd_version(Session& s, const WordList& args);
