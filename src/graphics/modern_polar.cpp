// The polar chart in the modern style.
#include "graphics/grid.h"
#include "graphics/modern.h"

// Until the chart has a modern drawing of its own it keeps the classic rings and spokes.
void gr_modern_polar_setup(Session& s, Graph& graph) { gr_polar_setup(s, graph); }

void gr_modern_polar_grid(Session& s, Graph& graph) { gr_polar_grid(s, graph); }
