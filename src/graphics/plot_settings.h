// The settings the plot command keeps from one command to the next for "samep": a record of
// its own, so that the session holding it does not depend on the command's interface.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vectors/kinds.h"

// Settings of the last plot command, reused by "samep".
struct PlotSettings {
    std::optional<std::vector<double>> xlim;
    std::optional<std::vector<double>> ylim;
    std::optional<std::vector<double>> xcompress;
    std::optional<std::vector<double>> xindices;
    std::optional<std::vector<double>> xdelta;
    std::optional<std::vector<double>> ydelta;
    std::optional<GridType> grid_type;  // set once a plot has chosen one
    std::optional<PlotType> plot_type;
    std::optional<std::string> xlabel;
    std::optional<std::string> ylabel;
    std::optional<std::string> title;
    int nointerp = 0;
};
