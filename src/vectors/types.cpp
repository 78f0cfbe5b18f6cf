/*
 * Keeps the two tables that deftype edits: vector types, addressed by index, and plot types,
 * searched from the top by pattern. The built-in rows are constants copied into fresh vectors;
 * lookups and edits work on the tables in the session's vec state, so those must be filled before
 * the first lookup. Rows are changed in place or appended here, never removed, so the index of a
 * type stays good.
 */
#include "vectors/types.h"

#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

// A null units text stands for a type without units.
struct BuiltinType {
    const char* name;
    const char* units;
};

// clang-format off
constexpr BuiltinType kVectorTypes[] = {
    {"notype",             nullptr},
    {"time",               "S"},
    {"frequency",          "Hz"},
    {"voltage",            "V"},
    {"current",            "A"},
    {"onoise-spectrum",    "(V or A)^2/Hz"},
    {"onoise-integrated",  "V or A"},
    {"inoise-spectrum",    "(V or A)^2/Hz"},
    {"inoise-integrated",  "V or A"},
    {"output-noise",       nullptr},
    {"input-noise",        nullptr},
    {"pole",               nullptr},
    {"zero",               nullptr},
    {"s-param",            nullptr},
    {"voltage-density",    "V/sqrt(Hz)"},
    {"current-density",    "A/sqrt(Hz)"},
};

struct BuiltinPlotType {
    const char* abbreviation;
    const char* pattern;
};

// Rows are tried from the top, so their order counts. One abbreviation may stand on several rows,
// as dc does with three patterns.
constexpr BuiltinPlotType kPlotTypes[] = {
    {"tran",   "transient"},
    {"op",     "op"},
    {"tf",     "function"},
    {"dc",     "d.c."},
    {"dc",     "dc"},
    {"dc",     "transfer"},
    {"ac",     "a.c."},
    {"ac",     "ac"},
    {"pz",     "pz"},
    {"pz",     "p.z."},
    {"pz",     "pole-zero"},
    {"disto",  "disto"},
    {"dist",   "dist"},
    {"noise",  "noise"},
    {"sp",     "s.p."},
    {"sp",     "sp"},
    {"harm",   "harm"},
    {"spect",  "spect"},
};
// clang-format on

// Only this many characters of an analysis name take part in the pattern search.
constexpr std::size_t kAnalysisNameKept = 127;

const VectorType* vector_type_at(const Session& s, int index) {
    if (index < 0 || index >= kVectorTypeSlots) return nullptr;
    // The table may hold fewer rows than it has slots: with just the 16 built-in types, index 20
    // passes the first check and gives null here.
    if (static_cast<std::size_t>(index) >= s.vec.vector_types.size()) return nullptr;
    return &s.vec.vector_types[index];
}

void deftype_vector(Session& s, const WordList& args) {
    const std::string& name = args[1].text;
    const std::string& units = args[2].text;
    for (VectorType& t : s.vec.vector_types) {
        // A match in any case changes only the units; the row keeps its index and the spelling it
        // was first given.
        if (string_eq_nocase(t.name, name)) {
            t.units = units;
            t.has_units = true;
            return;
        }
    }
    // The table is full at 127 rows, so 111 types can join the 16 built-in ones. Changing an
    // existing type still works then, because the loop has already returned.
    if (s.vec.vector_types.size() >= kVectorTypeSlots - 1) {
        out_errorf(s, s.cp.err_stream, "Error: too many types defined\n");
        return;
    }
    s.vec.vector_types.push_back({name, units, true});
}

void deftype_plot(Session& s, const WordList& args) {
    const std::string& abbreviation = args[1].text;
    for (std::size_t i = 2; i < args.size(); i++) {
        const std::string& pattern = args[i].text;
        PlotTypeEntry* found = nullptr;
        for (PlotTypeEntry& t : s.vec.plot_types)
            if (string_eq_nocase(t.pattern, pattern)) {
                found = &t;
                break;
            }
        if (found) {
            found->abbreviation = abbreviation;
            continue;
        }
        // Patterns stored before the table filled up stay; the words after this one are not looked
        // at, even if they would only change a row.
        if (s.vec.plot_types.size() >= kPlotTypeSlots - 1) {
            out_errorf(s, s.cp.err_stream, "Error: too many plot abs\n");
            return;
        }
        s.vec.plot_types.push_back({abbreviation, pattern});
    }
}

}  // namespace

std::vector<VectorType> type_builtin_vector_types() {
    std::vector<VectorType> table;
    table.reserve(kVectorTypeSlots);
    // A std::string cannot be built from null, so missing units become empty text and has_units
    // keeps the difference.
    for (const BuiltinType& t : kVectorTypes)
        table.push_back({t.name, t.units ? t.units : "", t.units != nullptr});
    return table;
}

std::vector<PlotTypeEntry> type_builtin_plot_types() {
    std::vector<PlotTypeEntry> table;
    table.reserve(kPlotTypeSlots);
    for (const BuiltinPlotType& t : kPlotTypes) table.push_back({t.abbreviation, t.pattern});
    return table;
}

const char* type_name(const Session& s, int index) {
    const VectorType* t = vector_type_at(s, index);
    return t ? t->name.c_str() : nullptr;
}

const char* type_units(const Session& s, int index) {
    const VectorType* t = vector_type_at(s, index);
    // The pointer reaches into the table's own string, so it must be used or copied before deftype
    // changes this type's units.
    return (t && t->has_units) ? t->units.c_str() : nullptr;
}

int type_index(const Session& s, std::string_view name) {
    if (name == "none") name = "notype";
    for (std::size_t i = 0; i < s.vec.vector_types.size(); i++)
        if (string_eq_nocase(s.vec.vector_types[i].name, name)) return static_cast<int>(i);
    // In the built-in table 0 is also the index of notype, so callers cannot tell an unknown name
    // from that type.
    return 0;
}

const char* plot_abbreviation(const Session& s, std::string_view analysis_name) {
    std::string lower(analysis_name.substr(0, kAnalysisNameKept));
    string_lower(lower);
    for (const PlotTypeEntry& t : s.vec.plot_types)
        if (string_contains(t.pattern, lower)) return t.abbreviation.c_str();
    return nullptr;
}

void cmd_deftype(Session& s, const WordList& args) {
    // The command table asks for three words; a direct call with fewer does nothing.
    if (args.size() < 3) return;
    // Only the first letter counts, so "vector" works like "v"; an empty word ends in the error
    // below.
    char table = args[0].text.empty() ? '\0' : args[0].text[0];
    if (table == 'v' || table == 'V') {
        deftype_vector(s, args);
    } else if (table == 'p' || table == 'P') {
        deftype_plot(s, args);
    } else {
        out_errorf(s, s.cp.err_stream, "Error: missing 'p' or 'v' argument\n");
    }
}
