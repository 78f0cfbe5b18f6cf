// Numbers of the circuit language: decimal mantissa, optional exponent, one engineering
// suffix (f p n u m k meg g t mil) and unit letters after it, which are ignored.
#pragma once

#include <string_view>

namespace korva {

// Reads a number at the start of text; on success stores it, sets *used to the characters read
// (suffix and unit letters included) and returns true.
bool sim_read_number(std::string_view text, double* value, size_t* used);

// True when the whole text is one number.
bool sim_parse_number(std::string_view text, double* value);

}  // namespace korva
