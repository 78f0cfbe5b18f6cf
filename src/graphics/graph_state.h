// State of the graphics: the graph table, the drawing counters shared by the grid and curve
// code, the device table with the current device, the VXG layer and the plot window records.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "graphics/device.h"
#include "graphics/graph_window.h"
#include "graphics/plot_settings.h"

struct Graph;

struct GraphState {
    GraphState();  // the device table copied in; "error" is current until DevStart
    ~GraphState();
    GraphState(const GraphState&) = delete;
    GraphState& operator=(const GraphState&) = delete;

    // The graph table: bucket id mod 16, each a chain through hash_next, newest first.
    std::array<std::unique_ptr<Graph>, kGraphBuckets> graph_table;
    int next_graph_id = 1;
    Graph* current_graph = nullptr;

    // Drawing state shared with the curve code, reset by gr_init.
    int curve_counter = 0;
    std::string point_chars;
    int linestyle_counter = 0;
    int color_counter = 0;
    // The curve being drawn is a set of poles or zeros: marks, whatever the plot type.
    bool curve_marks = false;
    // The pixels at which the curve being drawn has put a mark (or a comb's tooth), row after
    // row over the graph's area: a second one there would only cover the first.
    std::vector<bool> marks_drawn;
    int marks_width = 0;
    int marks_height = 0;
    ViewportBounds viewport_bounds;

    // The front end's record of the window being drawn; null: own_window is used.
    GraphWindow* current_window = nullptr;
    GraphWindow own_window;
    // Lines being run through session_run_line: a paint arriving meanwhile must wait.
    int line_runs = 0;

    std::vector<DisplayDevice> devices;  // the device table
    DisplayDevice* current_device = nullptr;
    VxgState vxg;

    // The plot command's settings, kept for "samep".
    PlotSettings plot_settings;
    // Long straight curves are drawn from their per-column reduction (same picture, fewer
    // segments); tests turn it off to compare the two.
    bool curve_reduction = true;
    // Long reduced curves are reduced on several cores (the same segments); tests turn it off
    // to compare the two.
    bool parallel_curves = true;
    // Long reduced curves against a scale that runs one way read their crowded columns from the
    // min/max pyramid of their values (the same segments); tests turn it off to compare.
    bool curve_pyramid = true;
    // Set by the plot command for the modern layout of the next graph.
    ModernRequest modern_request;
    // Set by a front end around a window's line: the plot command draws the same expressions
    // evaluated on this plot (short name) first, as lighter ghosts under the curves, their
    // legends followed by " (ghost_label)". Empty: no ghosts.
    std::string ghost_plot;
    std::string ghost_label;
    // The classic legend's text for the next curve begun, when not the vector's name (a
    // ghost's); cleared when used.
    std::string next_legend;
};
