// State of the vector database: the plot list, the current plot and the type tables.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vectors/types.h"
#include "vectors/vectors.h"

struct Session;

struct VecState {
    // Every plot, newest first; the constants plot is always among them. A deque, so that a
    // new plot goes to the front in constant time.
    std::deque<std::unique_ptr<Plot>> plot_list;
    // The short names of the plots in plot_list, lower case, with how many plots carry each.
    std::unordered_map<std::string, int> short_names;
    Plot* current_plot = nullptr;
    Plot* constants_plot = nullptr;
    int plot_counter = 1;
    std::uint64_t plot_serials = 0;  // the serial given to the newest plot linked
    // Set by the front end while it reloads the database: plot_register then stays quiet.
    bool reloading = false;
    bool name_loaded_plots = false;  // a load also shows each plot's short name
    // The type tables, built in at start and changed by deftype.
    std::vector<VectorType> vector_types;
    std::vector<PlotTypeEntry> plot_types;
};

// Fills a fresh session's database: the constants plot, current, and the built-in type tables.
void vec_state_init(Session& s);
