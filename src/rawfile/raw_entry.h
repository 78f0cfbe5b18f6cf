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

// Sets name, type and parameters of v from one entry (the line without its newline); position
// counts the entries of the section from 0. Yields the "scale=" name, if any.
std::optional<std::string> raw_parse_entry(Session& s, std::string_view entry,
                                           std::uint64_t position, Vector* v);

// Drops, with a warning, dimensions whose product is not the vector's length.
void raw_check_dims(Session& s, Vector* v);
