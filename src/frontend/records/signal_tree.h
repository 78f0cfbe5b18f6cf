// The signal browser's tree as plain data: loaded files, their plots and the plots' vectors,
// made from the session's database, and the subset a filter text leaves. The dock shows it and
// turns double clicks and its menu into command lines (signal_plot_line and friends). No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Session;
struct Plot;

struct SignalVector {
    std::string name;
    std::string type;  // the type's name ("voltage"), "" for notype
    std::string unit;  // "" when the type has none
    int length = 0;
    bool complex = false;
};

struct SignalPlot {
    std::string short_name;  // tran1
    std::string name;        // the analysis name the file gave
    std::string title;
    std::string step;  // the step's parameters ("R1 = 1k"), "" when not part of a stepped run
    std::uint64_t serial = 0;
    int points = 0;  // the scale's length
    bool complex_scale = false;
    std::vector<SignalVector> vectors;  // in the plot's order, the scale first
};

struct SignalFile {
    std::string path;               // "" for plots made in the program
    std::vector<SignalPlot> plots;  // in load order
};

struct SignalTree {
    std::vector<SignalFile> files;
};

// The tree of every plot of the database but the constants, grouped by the file each came from
// (files in the order first loaded).
SignalTree signal_tree_build(Session& s);

// What a filter leaves of the tree, as indices into it: every plot that holds a matching vector
// with those vectors. A text with *, ? or [ is a pattern over the whole name, other text a
// substring; both ignore case. The empty text leaves everything.
struct SignalSelection {
    struct PlotPart {
        int plot = 0;
        std::vector<int> vectors;
    };
    struct FilePart {
        int file = 0;
        std::vector<PlotPart> plots;
    };
    std::vector<FilePart> files;
    int vectors = 0;  // how many vectors matched
};
SignalSelection signal_tree_filter(const SignalTree& tree, const std::string& text);

// How the browser's menu asks for a vector: as it is, or through a function.
enum class SignalView { AsIs, Magnitude, Db, Phase, Real, Imaginary };

// The expression for vector name of plot short_name (tran1.v(out)); As-is on a complex vector
// against a scale that is not complex gives the magnitude, as the graph could not show it.
std::string signal_expression(const SignalPlot& plot, const SignalVector& v, SignalView view);
// The window's line with the expression added: "plot EXPR" for an empty line, else the plot
// command of pane `pane` (the first plot command for 0; the last one when the line has fewer)
// with EXPR put after its words.
std::string signal_add_to_line(const std::string& line, const std::string& expression,
                               int pane = 0);
// The line with every occurrence of expression taken out of its plot commands; "" when nothing
// would be left to draw.
std::string signal_remove_from_line(const std::string& line, const std::string& expression);
