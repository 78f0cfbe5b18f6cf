// Placeholders until history, aliases and globbing land; each is deleted when implemented.
#include "interp/glob.h"
#include "interp/history.h"
#include "interp/commands.h"
#include "session.h"

void history_add(Session&, int, const WordList&) {}
void history_drop_newest(Session&) {}
bool cp_expandhistory(Session&, WordList&) { return false; }
void cp_expandalias(Session&, WordList&) {}
void cmd_alias(Session&, const WordList&) {}
void cp_expandbackquotes(Session&, WordList&) {}
void cp_expandglob(Session&, WordList&) {}
