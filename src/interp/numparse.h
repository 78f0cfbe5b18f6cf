// The number reader: decimal numbers with an engineering scale suffix (1k, 2.5meg, 10u, 1mil,
// 1e-3) and trailing unit letters (10pF, 5V), as commands, option values and expressions read them.
#pragma once

#include <optional>
#include <string_view>

struct Session;

// Reads a number at the start of *cursor. On success yields the value and moves *cursor past
// what was read (suffix and unit letters included); otherwise yields nothing and leaves *cursor
// as it was. With whole set, any character left after the suffix makes it fail (so "5V" is no
// number there). The option strictnumparse (s.var.strictnumparse) demands a "_" between the
// digits and unit letters ("5_V", "1kV"). With the debug class parser on, each number read is
// reported on the error stream.
std::optional<double> numparse(Session& s, std::string_view* cursor, bool whole);
