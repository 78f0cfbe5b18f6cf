// Vectors and plots: the in-memory database every command works on.
// A Plot owns its Vectors; result lists (list_next) own nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"
#include "vectors/kinds.h"
#include "vectors/values.h"

struct Session;
struct Plot;
struct Variable;

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

enum VectorFlags : std::uint16_t {
    FLAG_REAL = 0x1,
    FLAG_COMPLEX = 0x2,
    FLAG_MIN_SET = 0x20,
    FLAG_MAX_SET = 0x40,
    FLAG_PERMANENT = 0x80,
};

constexpr int kMaxDims = 8;

struct Vector {
    std::string name;
    int type = 0;  // index into the vector type table
    std::uint16_t flags = 0;
    VecValues<double> real_data;      // the values when FLAG_REAL is set
    VecValues<Complex> complex_data;  // the values otherwise
    double min_value = 0.0;
    double max_value = 0.0;
    GridType grid_type = GridType::None;
    PlotType plot_type = PlotType::Lines;
    int line_style = 0;
    int color_index = 0;
    std::string default_color;  // empty when the file gave none
    int num_dims = 0;
    int dims[kMaxDims] = {};
    Plot* plot = nullptr;
    Vector* list_next = nullptr;  // next vector of a result list
    Vector* scale = nullptr;      // own abscissa, or null for the plot's scale
    // Handed out by a lookup during this command; a second lookup then gets a copy, so the
    // first result list stays intact. Cleared with list_next by vec_gc.
    bool listed = false;
    // The vector this one is a copy of (vec_dup), for telling copies of one vector from other
    // vectors of the same name; null for an original. Valid only during the command that
    // made the copy: a copy kept longer has it cleared.
    const Vector* copy_of = nullptr;
    // Read from a rawfile: data a command may not silently replace (copies do not inherit it).
    bool loaded = false;

    bool is_real() const { return (flags & FLAG_REAL) != 0; }
    // How many values the vector holds: the size of the data FLAG_REAL selects, so that no
    // count can promise values that are not there.
    int length() const {
        return static_cast<int>(is_real() ? real_data.size() : complex_data.size());
    }
    // length() without making values that wait for their maker: for listings of names and
    // sizes, which must not read a whole file.
    int known_length() const {
        return static_cast<int>(is_real() ? real_data.known_size() : complex_data.known_size());
    }
    // length() without making values that can be read in parts from a file that is as it was
    // at load (as the rawfile writer reads them).
    int readable_length() const {
        const bool parts = is_real() ? real_data.parts_readable() : complex_data.parts_readable();
        return parts ? known_length() : length();
    }
};

struct Plot {
    // Made and freed where Variable is known, so this header needs no interpreter.
    Plot();
    ~Plot();
    Plot(const Plot&) = delete;
    Plot& operator=(const Plot&) = delete;

    std::string title;
    std::string date;
    std::string analysis_name;
    std::string short_name;
    // The plot's vectors, oldest first: the newest vector is at the back, so the plot's
    // "list order" (newest first) is the reverse of this order.
    std::vector<std::unique_ptr<Vector>> vectors;
    Vector* scale = nullptr;
    WordList commands;                  // "Command:" lines that came with the plot
    std::vector<Variable> options;      // "Option:" variables that came with the plot
    std::vector<std::string> keywords;  // vector-name keyword set while not current
    std::string step;                   // a sweep step's values ("r1=1000"); empty: none
    int written = 0;
    // The file the plot was loaded from and its place among the file's plots (0 first);
    // empty and -1 for a plot made in the program.
    std::string source_file;
    int source_index = -1;
    // Unique over the session's life: tells a plot from a later one of the same short name.
    std::uint64_t serial = 0;
};

// Places a fully built vector into its plot (the current plot when v->plot is null);
// yields the placed vector, or null after an internal error.
Vector* vec_new(Session& s, std::unique_ptr<Vector> v);
// Unlinks a vector from its plot and frees it; vectors that used it as their scale fall back to
// their plot's scale.
void vec_free(Session& s, Vector* v);
// Frees every temporary vector of every plot and clears every list_next.
void vec_gc(Session& s);
// The vectors that a user-typed name denotes, chained through list_next; null when none.
Vector* vec_lookup(Session& s, std::string_view name);
// The permanent vector of one plot that the name denotes (or, for "all", all of them).
Vector* vec_find_in_plot(Session& s, std::string_view name, Plot* plot);
// A temporary copy, placed in nothing yet (its plot field still names the original's plot).
// Without with_values it has every field but no values, so its length is 0: a caller that
// needs the original's count takes it from the original.
std::unique_ptr<Vector> vec_dup(const Vector* v, bool with_values = true);
// vec_dup for copies sized by the data: null after "Error: not enough memory for <name>" when
// the memory available cannot hold the copy.
std::unique_ptr<Vector> vec_dup_checked(Session& s, const Vector* v);
// True when count values (complex or real), held copies times at once, fit in the memory
// available; else false after "Error: not enough memory for <what>".
bool vec_fits(Session& s, std::size_t count, bool complex, std::size_t copies,
              std::string_view what);
// True when both are in the same plot under the same plain name.
bool vec_same(const Vector* a, const Vector* b);
// The vector that v is a copy of, through any number of copies; v itself for an original.
const Vector* vec_original(const Vector* v);
// True when both are one vector, or copies of one vector made in this command.
bool vec_identical(const Vector* a, const Vector* b);
// The name without a prefix naming its own plot, lower case, without surrounding white space.
std::string vec_plain_name(const Vector* v);
// Sorts a result list by plot short name, then by name; yields the new head.
Vector* vec_sort_list(Vector* list);
// The named permanent vector of the current plot becomes temporary.
void vec_release(Session& s, std::string_view name);
// A vector of two or more dimensions as temporary one-dimensional members in the current plot,
// chained through list_next; any other vector comes back as it is.
Vector* vec_split_dims(Session& s, Vector* v);
// Orders texts with digit runs compared by value (v2 before v10); a leading part sorts first.
int natural_compare(std::string_view a, std::string_view b);
// True when the selector names the short name (tran selects tran2, tran1 never tran12).
bool plot_name_match(std::string_view selector, std::string_view short_name);
// A new plot with a unique short name, not yet linked.
std::unique_ptr<Plot> plot_create(Session& s, std::string_view analysis_name);
// plot_create for a plot whose short name begins with abbreviation whatever the type table
// says (kinds the program makes itself).
std::unique_ptr<Plot> plot_create_as(Session& s, const std::string& abbreviation);
// Pushes a plot at the head of plot_list; yields it.
Plot* plot_link(Session& s, std::unique_ptr<Plot> plot);
// Makes the plot the name selects current ("new" makes a new empty plot); null when none.
Plot* plot_make_current(Session& s, std::string_view name);
// Enters a plot the rawfile reader built and makes it current; yields it.
Plot* plot_register(Session& s, std::unique_ptr<Plot> plot);
// Frees a plot with all its vectors.
void plot_destroy(Session& s, Plot* plot);
// Reads a rawfile and registers every plot in it; the last one becomes current.
void db_load_file(Session& s, const std::string& file_name);
// The two halves of db_load_file: the reading, which yields the plots (last first) and enters
// nothing, and the registering of what it yielded.
std::vector<std::unique_ptr<Plot>> db_read_file(Session& s, const std::string& file_name);
void db_enter_plots(Session& s, const std::string& file_name,
                    std::vector<std::unique_ptr<Plot>> plots);
// Local time as "Sat Aug 16 10:55:15  1986".
std::string date_now();
