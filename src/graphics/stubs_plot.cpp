// Placeholder until the plot command lands.
#include "interp/commands.h"
#include "session.h"

void cmd_plot(Session&, const WordList&) {}
