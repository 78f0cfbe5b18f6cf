// State of the vector database: the plot list, the current plot and the type tables.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vectors/types.h"
#include "vectors/value_file.h"
#include "vectors/vectors.h"

struct Session;
class LoadProgress;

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
    // Counts what may have changed the vectors: every command run, file loaded and plot linked.
    // A picture kept for redrawing is good while it stands where it stood.
    std::uint64_t changes = 0;
    // Set by the front end while it reloads the database: plot_register then stays quiet.
    bool reloading = false;
    bool name_loaded_plots = false;  // a load also shows each plot's short name
    // The type tables, built in at start and changed by deftype.
    std::vector<VectorType> vector_types;
    std::vector<PlotTypeEntry> plot_types;
    // The files that vectors not yet made come from (see vec_settle_files).
    std::vector<std::weak_ptr<ValueFile>> value_files;
    // Binary sections of at least this many bytes in a regular file are read on first use.
    std::uint64_t unmade_min_bytes = std::uint64_t{32} << 20;
    // Made values that nothing but their plot holds are given back between commands while
    // less memory than this is available; 0: a quarter of the machine's memory.
    std::size_t release_below = 0;
    // Told how far a rawfile load has read, and asked whether to go on; owned by the front
    // end, null for none.
    LoadProgress* load_progress = nullptr;
};

// Fills a fresh session's database: the constants plot, current, and the built-in type tables.
void vec_state_init(Session& s);
