// Placeholders until the expression engine and vector commands land; each is deleted when
// implemented.
#include "interp/commands.h"
#include "session.h"

void cmd_let(Session&, const WordList&) {}
void cmd_define(Session&, const WordList&) {}
void cmd_display(Session&, const WordList&) {}
void cmd_destroy(Session&, const WordList&) {}
void cmd_write(Session&, const WordList&) {}
