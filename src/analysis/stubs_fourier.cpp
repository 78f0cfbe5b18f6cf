// Placeholder until the fourier command lands.
#include "interp/commands.h"
#include "session.h"

void cmd_fourier(Session&, const WordList&) {}
