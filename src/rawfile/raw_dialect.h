// Rawfiles of other writers: header lines in UTF-16, binary layouts other than point-by-point
// doubles (32-bit floats, vector after vector), byte order, and the look-ahead that tells a
// text data section's end from more points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rawfile/raw_data.h"
#include "rawfile/raw_input.h"

struct Session;

enum class RawHeaderText { Bytes, Utf16Le, Utf16Be };

// How the header is written: UTF-16 when a byte-order mark says so or "Title:" stands in
// UTF-16 at the start, else bytes (ASCII or UTF-8). Consumes a byte-order mark (UTF-8's too),
// nothing else.
RawHeaderText raw_header_text(RawInput& in);

// The next header line of a UTF-16 header, as UTF-8 in *line: through the newline, or the
// first 511 code units of a longer line, or what is left at the end. False at the end.
bool raw_read_line_utf16(RawInput& in, std::string* line, bool big_endian);

// True when the line begins with a header keyword (any case), so that it reads as a header
// line and not as data or stray text.
bool raw_is_keyword_line(std::string_view line);

// What follows a point of a text data section.
enum class RawTextNext {
    End,      // the end of the input
    Keyword,  // a header keyword at the start of a line
    Point,    // an index: digits, then white space
    Other,    // anything else
};

// Looks at the next token of a text data section, consuming at most the white space up to the
// last newline before it. at_line_start tells whether the cursor stands at the start of a line.
RawTextNext raw_text_next(RawInput& in, bool at_line_start);

// How the values of a binary section are stored.
struct RawLayout {
    bool float32 = false;     // real vectors but the first as 32-bit floats
    bool fastaccess = false;  // vector after vector instead of point after point
};

// Reads a binary data section in a layout other than point-by-point doubles, little-endian,
// into the columns, which end holding what the file held. Reports a short section once; false
// (after a report) when memory cannot be had. *clean tells whether the section was whole.
bool raw_read_binary_layout(Session& s, RawInput& in, std::vector<RawColumn>& columns,
                            const RawLayout& layout, bool* clean);

// Byte order the option "rawfileendian" asks for: 0 decide by the data, 'b' big, 'l' little.
char raw_endian_option(Session& s);

// How a reading of the section looks: whether the scale's real parts are monotonic, and (for a
// monotonic scale only) whether no value but the scale's imaginary parts is non-finite or
// denormal in the width the value was stored with.
struct RawReading {
    bool monotonic = true;
    bool sound = true;
    bool plausible() const { return monotonic && sound; }
};
RawReading raw_check_reading(const std::vector<RawColumn>& columns, const RawLayout& layout);

// The option line in which this program's writer names the byte order of a binary section
// ("Option: byteorder = little"): readers that do not know it keep it as a plot option.
constexpr const char* kByteOrderOption = "byteorder";

// The fewest points whose scale, monotonic in one byte order only, tells that order: a few
// values of another order fall in order by chance too often.
constexpr std::uint64_t kByteOrderEvidencePoints = 16;

// Reverses the byte order of every value of the columns, in the width it was stored with.
void raw_swap_bytes(std::vector<RawColumn>& columns, const RawLayout& layout);

// The newline-counted line (from 1) on which the byte at offset stands.
std::uint64_t raw_line_number(RawInput& in, std::uint64_t offset);
