// Placeholders until the vector database lands; each is deleted when implemented.
#include "interp/commands.h"
#include "session.h"

void vec_state_init(Session&) {}
void vec_gc(Session&) {}
void cmd_deftype(Session&, const WordList&) {}
