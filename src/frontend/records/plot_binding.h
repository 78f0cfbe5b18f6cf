// Which plot a window draws its line on: the plot its line was last drawn from (file and place
// in the file), kept across loads of other files, moved to the new version of the same plot
// when its file is reloaded. A window never drawn is bound to nothing and draws on the most
// recent plot of its analysis choice. No Qt types.
#pragma once

#include <cstdint>
#include <string>

struct Plot;
struct Session;

struct PlotBinding {
    std::uint64_t serial = 0;  // the plot's serial; 0: bound to nothing
    std::string file;          // the file it was loaded from; empty for a plot made here
    int index = -1;            // its place among that file's plots
};

// The binding to plot.
PlotBinding binding_to(const Plot& plot);
// The plot bound to, while it exists; null when bound to nothing or the plot was destroyed.
Plot* binding_plot(Session& s, const PlotBinding& b);
// True when b shows a plot loaded from file.
bool binding_shows_file(const PlotBinding& b, const std::string& file);
// After file was loaded again: a binding to one of its plots moves to the newest plot of the
// same file and place; true when it moved.
bool binding_follow_reload(Session& s, PlotBinding& b, const std::string& file);
// The newest plot loaded from file whose analysis is named like kind ("tran", "ac", ...), or,
// without one, the newest plot of the file; null when nothing of file is loaded.
Plot* binding_newest_of_file(Session& s, const std::string& file, const char* kind);
