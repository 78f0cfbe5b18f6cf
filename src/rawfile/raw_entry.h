// Variable entries of a rawfile header: index, name, type and key=value parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vectors/vectors.h"

struct Session;

// A "scale=" name waiting to be resolved among the vectors of its plot.
struct RawEntryScale {
    Vector* vector;
    std::string name;
};

// Entries without a name or type that are reported one by one; the rest of a section are
// counted in one summary.
constexpr std::uint64_t kShownBadEntries = 10;
// Past this many bad entries in one plot the file is taken for no rawfile: each entry costs a
// vector, and a blank line is one byte.
constexpr std::uint64_t kMaxBadEntries = 10000;

// Sets name, type and parameters of v from one entry (the line without its newline); position
// counts the entries of the section from 0. An entry without a name or type counts in
// *bad_entries and is reported while that count is within kShownBadEntries. Yields the
// "scale=" name, if any.
std::optional<std::string> raw_parse_entry(Session& s, std::string_view entry,
                                           std::uint64_t position, Vector* v,
                                           std::uint64_t* bad_entries);

// Drops, with a warning, dimensions whose product is not the vector's length.
void raw_check_dims(Session& s, Vector* v);
