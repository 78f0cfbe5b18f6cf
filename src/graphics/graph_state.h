// State of the graphics: the graph table, the display device and the plot window records.
#pragma once

struct GraphState {};
