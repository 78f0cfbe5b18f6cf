// Placeholders until the dispatcher lands; each is deleted when implemented.
#include "interp/interp.h"
#include "session.h"

int cp_evloop(Session&, std::string_view) { return 1; }
