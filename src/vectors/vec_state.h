// State of the vector database: the plot list, the current plot and the type tables.
#pragma once

#include <memory>
#include <vector>

#include "vectors/vectors.h"

struct Session;

struct VecState {
    // Every plot, newest first; the constants plot is always among them.
    std::vector<std::unique_ptr<Plot>> plot_list;
    Plot* current_plot = nullptr;
    Plot* constants_plot = nullptr;
    int plot_counter = 1;
};

// Fills a fresh session's database: the constants plot, current.
void vec_state_init(Session& s);
