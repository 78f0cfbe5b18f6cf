// The Smith chart in the modern style.
#include "graphics/grid.h"
#include "graphics/modern.h"

// Until the chart has a modern drawing of its own it keeps the classic circles.
void gr_modern_smith_setup(Session& s, Graph& graph) { gr_smith_setup(s, graph); }

void gr_modern_smith_grid(Session& s, Graph& graph) { smithgrid(s, graph); }
