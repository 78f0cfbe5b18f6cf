// The plot command: keywords, expressions and "vs" abscissas, data limits and their tidying,
// then gr_init and one curve per vector. Its settings are kept between commands for "samep".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/plot_settings.h"
#include "util/wordlist.h"
#include "vectors/vec_range.h"

struct Session;
struct Vector;

// The handler: 1 when a graph was drawn, 0 otherwise. Drawn for a window, the plot is kept
// in the window's record (GraphWindow::replay); otherwise the record's kept plot goes.
int plot_command(Session& s, const WordList& args);
// The plot command as the command table calls it.
void cmd_plot(Session& s, const WordList& args);

// The second half of the plot command: what it draws (the vectors evaluated, each with its
// scale) and what the keywords decided; the settings are the session's plot settings.
struct PlotDraw {
    std::vector<Vector*> list;
    std::map<const Vector*, std::string> labelled;
    bool grid_given = false;
    bool plot_given = false;
    std::string command_line;
    // The plot the title and name come from: found by plot_draw unless given.
    bool source_given = false;
    std::optional<std::string> source_title;
    std::optional<std::string> source_name;
    // Drawn first, as lighter ghosts of list's curves (one each), labelled " (ghost_label)".
    std::vector<Vector*> ghosts;
    std::string ghost_label;
};
// Limits, grid and curves of d's vectors; 1 when a graph was drawn.
int plot_draw(Session& s, PlotDraw& d);

// What a plot drawn for a window keeps to draw the graph again for another view (zoom, pan,
// size) without running its command: the vectors as evaluated (copies sharing their values,
// in nothing of the database), the plot settings the keywords left and the title's source.
struct PlotReplay {
    struct Curve {
        std::unique_ptr<Vector> vector;
        int scale = -1;  // the curve's scale in scales; -1: the vector is its own scale
        std::optional<std::string> label;
    };
    std::vector<Curve> curves;
    std::vector<std::unique_ptr<Vector>> scales;
    PlotSettings settings;
    bool grid_given = false;
    bool plot_given = false;
    std::string command_line;
    std::optional<std::string> source_title;
    std::optional<std::string> source_name;
    std::vector<Curve> ghosts;  // on the scales too
    std::string ghost_label;
    // The database as it stood (VecState::changes) and the plot that was current.
    std::uint64_t changes = 0;
    std::uint64_t plot_serial = 0;
};
// The copies d's drawing is kept as; null when there is no memory for them.
std::shared_ptr<PlotReplay> plot_keep(Session& s, const PlotDraw& d);
// Completes the kept plot once d has been drawn.
void plot_keep_source(PlotReplay& r, const PlotDraw& d);
// True while nothing has changed the database or the current plot since r was kept.
bool plot_replay_current(const Session& s, const PlotReplay& r);
// Draws the kept plot again, as its command drew it, with the current window's limits; 1 when
// a graph was drawn. Runs no command.
int plot_replay(Session& s, const PlotReplay& r);
// Finds keyword (not as the first word), reads the count words after it as numbers and removes
// them with the keyword. Nothing when the keyword is absent or after "Syntax error." (first
// word, too few words) or "Error: bad %s parameters." (the words then stay). count 0 gives an
// empty array.
std::optional<std::vector<double>> take_numbers(Session& s, WordList& words,
                                                std::string_view keyword, int count);
// The word after the keyword, both removed; nothing when absent or after "Syntax error.".
std::optional<std::string> take_word(Session& s, WordList& words, std::string_view keyword);
// 1 when the keyword was found (and removed), else 0.
int take_flag(WordList& words, std::string_view keyword);

// The reflection coefficient of the normalised impedance x + jy.
void smith_point(double x, double y, double* u, double* v);
// Smallest and largest u (imaginary clear) or v (imaginary set) over the vector's values.
MinMax smith_minmax(const Vector& v, bool imaginary);
