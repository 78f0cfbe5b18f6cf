// Vector types and plot types: the two name tables behind a vector's `type` and a plot's short
// name. The built-in rows are copied into VecState at start, where deftype can change them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"

struct Session;

// One vector type: its name and its units text (has_units false for a type without units).
struct VectorType {
    std::string name;
    std::string units;
    bool has_units = false;
};

// One plot type: the short-name abbreviation given to analyses whose name holds the pattern.
struct PlotTypeEntry {
    std::string abbreviation;
    std::string pattern;
};

// The table sizes: the last slot of each is never filled.
constexpr int kVectorTypeSlots = 128;
constexpr int kPlotTypeSlots = 512;

// Fresh copies of the built-in tables (16 vector types, 18 plot types).
std::vector<VectorType> type_builtin_vector_types();
std::vector<PlotTypeEntry> type_builtin_plot_types();

// The type's name; null for an index outside 0..127 or an empty slot.
const char* type_name(const Session& s, int index);
// The type's units text; null outside 0..127, for an empty slot or a type without units.
const char* type_units(const Session& s, int index);
// The index of the type of that name (any case); "none" means notype; 0 when unknown.
int type_index(const Session& s, std::string_view name);
// The abbreviation of the first plot type whose pattern occurs in the lower-cased analysis
// name; null when none does.
const char* plot_abbreviation(const Session& s, std::string_view analysis_name);

// deftype v NAME UNITS / deftype p ABBREVIATION PATTERN...: adds or changes table rows.
void cmd_deftype(Session& s, const WordList& args);
