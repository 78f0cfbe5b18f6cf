#include "rawfile/raw_dialect.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "interp/variables.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

constexpr std::size_t kLineUnits = 511;  // as the byte line reader: a 512-unit line buffer
// Upper bound on the values LayoutReader takes for one column, whatever count the header
// announced.
constexpr std::uint64_t kMaxLength = INT_MAX;
constexpr std::uint64_t kUnsizedChunk = 65536;  // first array size when the input's size is unknown
// Blanks on one line beyond this are dropped while looking for the next token, so that a
// run of blanks cannot make the buffer grow without end.
constexpr std::size_t kMaxBlankRun = std::size_t{1} << 20;

const char* const kKeywords[] = {
    "Title:",   "Date:",           "Plotname:",  "Flags:",  "No. Variables:", "No. Points:",
    "Command:", "Option:",         "Variables:", "Values:", "Binary:",        "Version:",
    "Offset:",  "Backannotation:", "Output:",    "Step:",
};

// Appends one code point, which must not be a surrogate; raw_read_line_utf16 replaces those first.
// 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void put_utf8(std::string* out, std::uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::uint32_t unit_at(const char* p, bool big_endian) {
    const std::uint32_t first = static_cast<unsigned char>(p[0]);
    const std::uint32_t second = static_cast<unsigned char>(p[1]);
    return big_endian ? (first << 8) | second : first | (second << 8);
}

// Copies through memcpy because values in the input buffer can start at any address, aligned or
// not.
std::uint64_t load64(const char* p) {
    std::uint64_t bits;
    std::memcpy(&bits, p, 8);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
    return bits;
}

double decode64(const char* p) { return std::bit_cast<double>(load64(p)); }

float decode32(const char* p) {
    std::uint32_t bits;
    std::memcpy(&bits, p, 4);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    return std::bit_cast<float>(bits);
}

// Normal numbers and zeros; not infinities, NaNs or denormals. Bit tests without branches,
// so that the loops over whole arrays vectorise.
bool sound64(double d) {
    std::uint64_t b = std::bit_cast<std::uint64_t>(d);
    std::uint64_t exp = (b >> 52) & 0x7FF;
    // The left shift drops the sign, so -0.0 passes as zero. An exponent of 0 wraps to a huge
    // number in exp - 1 and one of 0x7FF becomes 0x7FE, so a single comparison turns away
    // denormals, infinities and NaNs.
    return ((b << 1) == 0) | ((exp - 1) < 0x7FE);
}

// A value read from a float, in its double: normal as a float (exponents 2^-126 to 2^127), or
// zero.
bool sound32(double d) {
    std::uint64_t b = std::bit_cast<std::uint64_t>(d);
    std::uint64_t exp = (b >> 52) & 0x7FF;
    // The accepted exponents are 897 to 1150. For 1.0 the field is 1023, and 1023 - 897 = 126
    // passes; a float denormal widened to double lies below 897 and wraps round, while an infinity
    // gives 2047 - 897 = 1150, above 253.
    return ((b << 1) == 0) | ((exp - (1023 - 126)) <= 253);
}

double swap64(double d) {
    return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(d)));
}

// The array holds the float widened to double, so it is narrowed to get its four stored bytes back
// before they are reversed. Swapping the eight bytes of the double instead would give a number
// unrelated to the file.
double swap32(double d) {
    return std::bit_cast<float>(
        __builtin_bswap32(std::bit_cast<std::uint32_t>(static_cast<float>(d))));
}

// One column of a binary section as it is stored.
struct Stored {
    // Points into the caller's column list, which must not be resized while the reader is in use.
    RawColumn* column;
    std::size_t size;  // bytes of one value
    bool float32;
    std::uint64_t limit;  // values the column takes
    // Values stored so far, counted from point 0. short_section works out the missing count from
    // it and finish the final length, so it has to be current before either runs.
    std::uint64_t read = 0;
};

// Length of the array now, which during reading may be more than the number of values read.
std::uint64_t held(const RawColumn& c) {
    return c.complex ? c.vector->complex_data.size() : c.vector->real_data.size();
}

// Makes the array hold at least n values. Doubling keeps the number of resizes low when the
// input's size is unknown: 65536 held and 65537 needed gives 131072. Callers keep n within
// st.limit, so the cap never cuts below what they need. The array may move, so pointers into it
// must be taken afterwards.
bool make_room(Session& s, Stored& st, std::uint64_t n) {
    if (n <= held(*st.column)) return true;
    std::uint64_t grown = std::max<std::uint64_t>({held(*st.column) * 2, n, 1024});
    return raw_resize_column(s, *st.column, std::min(grown, st.limit));
}

void put_value(Stored& st, std::uint64_t p, const char* q) {
    RawColumn& c = *st.column;
    if (c.complex) {
        c.vector->complex_data.edit()[p] = Complex{decode64(q), decode64(q + 8)};
    } else {
        c.vector->real_data.edit()[p] = st.float32 ? decode32(q) : decode64(q);
    }
}

// n values of one column from q on, stride bytes apart, into its array from point p on.
void put_strided(Stored& st, std::uint64_t p, std::uint64_t n, const char* q, std::size_t stride) {
    RawColumn& c = *st.column;
    if (c.complex) {
        Complex* d = c.vector->complex_data.edit().data() + p;
        for (std::uint64_t i = 0; i < n; i++, q += stride)
            d[i] = Complex{decode64(q), decode64(q + 8)};
    } else if (st.float32) {
        double* d = c.vector->real_data.edit().data() + p;
        for (std::uint64_t i = 0; i < n; i++, q += stride) d[i] = decode32(q);
    } else {
        double* d = c.vector->real_data.edit().data() + p;
        for (std::uint64_t i = 0; i < n; i++, q += stride) d[i] = decode64(q);
    }
}

class LayoutReader {
  public:
    LayoutReader(Session& s, RawInput& in, std::vector<RawColumn>& cols, const RawLayout& layout)
        : s_(s), in_(in) {
        for (std::size_t k = 0; k < cols.size(); k++) {
            RawColumn& c = cols[k];
            // Even in a float layout the first column, the scale, and complex columns stay in
            // doubles. each_value and check_points repeat this condition, and the three must agree
            // or values would be swapped or checked at the wrong width.
            bool f32 = layout.float32 && k > 0 && !c.complex;
            cols_.push_back(Stored{&c,
                                   c.complex ? 16u
                                   : f32     ? 4u
                                             : 8u,
                                   f32, std::min(c.want, kMaxLength)});
        }
    }

    // False means memory ran out. A section that ends early still counts as success here, with
    // cut_ set, so that finish can trim the arrays and the values read are kept.
    bool read(bool fastaccess) {
        if (!allocate(fastaccess)) return false;
        bool ok = fastaccess ? by_vector() : by_point();
        return ok && finish();
    }

    bool cut() const { return cut_; }

  private:
    // Each column holds at most what the rest of the file has bytes for: stored point after
    // point, a point takes a value of every column. Stored vector after vector, a column is
    // sized when its turn comes, by the bytes left then: sizing every column by the whole rest
    // of the file would ask for as many times the file as there are columns.
    bool allocate(bool fastaccess) {
        std::uint64_t point_bytes = 0;
        for (const Stored& st : cols_) point_bytes += st.size;
        for (Stored& st : cols_) {
            if (st.column->complex)
                st.column->vector->complex_data.clear();
            else
                st.column->vector->real_data.clear();
            if (!fastaccess && !raw_resize_column(s_, *st.column, first_size(st, point_bytes)))
                return false;
        }
        return true;
    }

    // The values a column is first sized for: what the bytes left hold at per bytes a value.
    std::uint64_t first_size(const Stored& st, std::uint64_t per) const {
        std::optional<std::uint64_t> left = in_.remaining();
        return left ? std::min(st.limit, *left / per + 1) : std::min(st.limit, kUnsizedChunk);
    }

    // Point after point: whole points block by block while every column takes a value, then
    // value by value.
    bool by_point() {
        // common is the shortest column's limit and points the longest's. Up to common a stored
        // point has a fixed size and can be copied in blocks; beyond it, columns that are full
        // take no bytes in the file, so the point size changes.
        std::uint64_t common = UINT64_MAX, points = 0;
        std::size_t point_bytes = 0;
        for (const Stored& st : cols_) {
            common = std::min(common, st.limit);
            points = std::max(points, st.limit);
            point_bytes += st.size;
        }
        // With no columns point_bytes is 0, and the division below must not be reached.
        if (cols_.empty()) return true;
        std::uint64_t p = 0;
        while (p < common) {
            std::uint64_t n =
                std::min<std::uint64_t>(in_.fill(point_bytes) / point_bytes, common - p);
            // Less than one whole point is left. The value loop below still picks up the values of
            // that last, partial point.
            if (n == 0) break;
            // Column by column over the block: one kind of value per inner loop.
            const char* q = in_.cursor();
            // q moves on by one value per column, so it points at that column's value in the
            // block's first point, and the stride leads to the following ones.
            for (Stored& st : cols_) {
                if (!make_room(s_, st, p + n)) return false;
                put_strided(st, p, n, q, point_bytes);
                q += st.size;
            }
            p += n;
            in_.advance(n * point_bytes);
        }
        // The block loop does not keep the counts, so they are set here, before the value loop can
        // call short_section.
        for (Stored& st : cols_) st.read = std::min(p, st.limit);
        for (; p < points; p++) {
            for (Stored& st : cols_) {
                if (p >= st.limit) continue;
                if (in_.fill(st.size) < st.size) return short_section();
                if (!make_room(s_, st, p + 1)) return false;
                put_value(st, p, in_.cursor());
                in_.advance(st.size);
                st.read = p + 1;
            }
        }
        return true;
    }

    // Vector after vector: each column's values in one run.
    bool by_vector() {
        for (Stored& st : cols_) {
            if (!raw_resize_column(s_, *st.column, first_size(st, st.size))) return false;
            while (st.read < st.limit) {
                std::uint64_t n =
                    std::min<std::uint64_t>(in_.fill(st.size) / st.size, st.limit - st.read);
                if (n == 0) return short_section();
                if (!make_room(s_, st, st.read + n)) return false;
                put_strided(st, st.read, n, in_.cursor(), st.size);
                st.read += n;
                in_.advance(n * st.size);
            }
        }
        return true;
    }

    bool short_section() {
        in_.advance(in_.available());
        std::uint64_t missing = 0;
        for (const Stored& st : cols_) missing += st.limit - st.read;
        cut_ = true;
        // A cancelled load drops the plot it was cut in, without a word about it.
        if (in_.cancelled()) return true;
        out_errorf(s_, s_.cp.err_stream, "Error: bad rawfile, expected one item, got: %d\n", 0);
        out_errorf(s_, s_.cp.err_stream, "Error: data ends early, %llu values missing\n",
                   static_cast<unsigned long long>(missing));
        return true;
    }

    // Every vector ends at the points read; where the file was cut inside a point or a vector,
    // the columns keep as many points as the one read furthest, the values not read staying 0.
    //
    // Cut vector after vector, the first columns may be whole and the rest empty: filling
    // those with zeros would hold as many times the data read as there are columns. The
    // points kept then are as many as the values read fill in every column.
    bool finish() {
        std::uint64_t present = 0, values = 0;
        for (const Stored& st : cols_) {
            present = std::max(present, st.read);
            values += st.read;
        }
        if (cut_ && !cols_.empty())
            present = std::min(present, (values + cols_.size() - 1) / cols_.size());
        for (Stored& st : cols_) {
            std::uint64_t n = std::min(st.limit, present);
            if (n > held(*st.column) && !raw_resize_column(s_, *st.column, n)) return false;
            Vector* v = st.column->vector;
            if (st.column->complex)
                v->complex_data.resize(n);
            else
                v->real_data.resize(n);
        }
        return true;
    }

    Session& s_;
    RawInput& in_;
    std::vector<Stored> cols_;
    bool cut_ = false;
};

template <class F>
void each_value(std::vector<RawColumn>& columns, const RawLayout& layout, F f) {
    for (std::size_t k = 0; k < columns.size(); k++) {
        RawColumn& c = columns[k];
        bool f32 = layout.float32 && k > 0 && !c.complex;
        if (c.complex) {
            for (Complex& z : c.vector->complex_data.edit()) {
                f(z.re, false);
                f(z.im, false);
            }
        } else {
            for (double& d : c.vector->real_data.edit()) f(d, f32);
        }
    }
}

}  // namespace

RawHeaderText raw_header_text(RawInput& in) {
    static const char kTitleLe[] = {'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0, ':', 0};
    static const char kTitleBe[] = {0, 'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0, ':'};
    const std::size_t n = in.fill(sizeof kTitleLe);
    const auto starts = [&in, n](const char* bytes, std::size_t size) {
        return n >= size && std::memcmp(in.cursor(), bytes, size) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) {
        in.skip(3);
        return RawHeaderText::Bytes;
    }
    if (starts("\xFF\xFE", 2)) {
        in.skip(2);
        return RawHeaderText::Utf16Le;
    }
    if (starts("\xFE\xFF", 2)) {
        in.skip(2);
        return RawHeaderText::Utf16Be;
    }
    if (starts(kTitleLe, sizeof kTitleLe)) return RawHeaderText::Utf16Le;
    if (starts(kTitleBe, sizeof kTitleBe)) return RawHeaderText::Utf16Be;
    return RawHeaderText::Bytes;
}

bool raw_read_line_utf16(RawInput& in, std::string* line, bool big_endian) {
    line->clear();
    if (in.fill(2 * kLineUnits) == 0) return false;
    const char* p = in.cursor();
    const char* e = in.limit();
    for (std::size_t units = 0; units < kLineUnits && e - p >= 2; units++) {
        std::uint32_t c = unit_at(p, big_endian);
        p += 2;
        const std::uint32_t next = e - p >= 2 ? unit_at(p, big_endian) : 0;
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            p += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        put_utf8(line, c);
        if (c == '\n') break;
    }
    // A lone byte at the very end is half a unit: it is taken, and stands for nothing.
    if (e - p == 1 && in.exhausted()) p++;
    in.set_cursor(p);
    return true;
}

bool raw_is_keyword_line(std::string_view line) {
    for (const char* k : kKeywords) {
        if (string_prefix_nocase(k, line)) return true;
    }
    return false;
}

// Skips blanks and classifies the next token without consuming it. If the token's line start is
// known, the cursor ends there, otherwise it stays before the blanks on the same line. While
// nothing but blanks is buffered, the loop asks for more input and scans again.
RawTextNext raw_text_next(RawInput& in, bool at_line_start) {
    std::size_t want = 512;
    for (;;) {
        in.fill(want);
        const char* p = in.cursor();
        const char* e = in.limit();
        const char* line = at_line_start ? p : nullptr;
        while (p < e && raw_is_space(*p)) {
            if (*p == '\n') line = p + 1;
            p++;
        }
        if (p == e) {
            if (in.exhausted()) {
                in.set_cursor(p);
                return RawTextNext::End;
            }
            // Finished blank lines are let go, but the current line's start is kept, since whether
            // a token is a keyword depends on its standing there.
            if (line) {
                in.set_cursor(line);
                at_line_start = true;
            } else if (in.available() >= kMaxBlankRun) {
                in.set_cursor(p);
                at_line_start = false;
            }
            // The request must exceed what is already buffered, or the next pass would see the
            // same blanks again.
            want = std::max<std::size_t>(512, 2 * in.available());
            continue;
        }
        bool starts_line = line == p;
        // Kept as an offset, not a pointer, because the fill below may move the buffer.
        std::size_t token = static_cast<std::size_t>(p - (line ? line : in.cursor()));
        if (line) in.set_cursor(line);
        in.fill(token + 64);  // the longest keyword, or an index's digits and what follows
        std::string_view rest(in.cursor() + token, in.available() - token);
        // Keywords count only in the first column; an indented "Title:" falls through and comes
        // out as Other.
        if (starts_line && raw_is_keyword_line(rest)) return RawTextNext::Keyword;
        std::size_t i = 0;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) i++;
        std::size_t digits = i;
        while (i < rest.size() && string_is_digit(rest[i])) i++;
        // A point index is an optional sign, digits, then a blank or the end of the input: "12"
        // before a tab is a Point, "1.5" is Other.
        bool spaced = i < rest.size() ? raw_is_space(rest[i]) : in.exhausted();
        return i > digits && spaced ? RawTextNext::Point : RawTextNext::Other;
    }
}

// Returns false only when memory ran out. A section cut short gives true with *clean false. clean
// is written without a check, so it must not be null.
bool raw_read_binary_layout(Session& s, RawInput& in, std::vector<RawColumn>& columns,
                            const RawLayout& layout, bool* clean) {
    LayoutReader reader(s, in, columns, layout);
    bool ok = reader.read(layout.fastaccess);
    *clean = ok && !reader.cut();
    return ok;
}

// Gives 'b' or 'l', or 0 when the variable is unset or has another value; the latter also draws a
// warning.
char raw_endian_option(Session& s) {
    std::string value;
    if (!cp_getvar(s, "rawfileendian", VAR_STRING, &value)) return 0;
    if (string_eq_nocase(value, "big")) return 'b';
    if (string_eq_nocase(value, "little")) return 'l';
    out_errorf(s, s.cp.err_stream, "Warning: rawfileendian is big or little, not %s\n",
               value.c_str());
    return 0;
}

namespace {

// Block by block without an early exit inside, so that the loop vectorises.
template <bool kFloat>
bool all_sound(const double* d, std::size_t n) {
    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at < n; at += kBlock) {
        std::size_t end = std::min(n, at + kBlock);
        bool bad = false;
        for (std::size_t i = at; i < end; i++) bad |= !(kFloat ? sound32(d[i]) : sound64(d[i]));
        if (bad) return false;
    }
    return true;
}

// What raw_plausible asks of points from .. to - 1 (the scale's order from the point before
// from on): whether the scale rises, falls, and every value is sound.
struct Plausibility {
    bool up = true;
    bool down = true;
    bool sound = true;
    bool holds() const { return (up || down) && sound; }
    RawReading reading() const { return {up || down, sound}; }
};

Plausibility check_points(const std::vector<RawColumn>& columns, const RawLayout& layout,
                          std::size_t from, std::size_t to) {
    Plausibility r;
    const RawColumn& scale = columns.front();
    auto at = [&scale](std::size_t i) {
        return scale.complex ? scale.vector->complex_data[i].re : scale.vector->real_data[i];
    };
    const std::size_t scale_end = std::min(to, static_cast<std::size_t>(held(scale)));
    // Comparing point from with the one before it joins neighbouring stretches, so a break in the
    // order right at a border is still found. Scale values 0, 1, 2, 1 lose down at the second
    // point and up at the fourth.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < scale_end && (r.up || r.down); i++) {
        r.up = r.up && at(i) >= at(i - 1);
        r.down = r.down && at(i) <= at(i - 1);
    }
    // The order of the scale is tested first because it is cheap next to scanning all columns.
    if (!r.holds()) return r;
    for (std::size_t k = 0; k < columns.size() && r.sound; k++) {
        const RawColumn& c = columns[k];
        const std::size_t end = std::min(to, static_cast<std::size_t>(held(c)));
        // A column that ends before this stretch has nothing to check, and end - from below would
        // wrap.
        if (from >= end) continue;
        // korva leaves tiny garbage in the imaginary parts of a complex scale.
        if (k == 0 && c.complex) {
            for (std::size_t i = from; i < end && r.sound; i++)
                r.sound = sound64(c.vector->complex_data[i].re);
            continue;
        }
        bool f32 = layout.float32 && k > 0 && !c.complex;
        // Treats complex values as a run of doubles, re then im, so Complex must consist of just
        // those two. From point 10 the scan then starts at double 20.
        const double* d = c.complex ? reinterpret_cast<const double*>(c.vector->complex_data.data())
                                    : c.vector->real_data.data();
        const std::size_t per = c.complex ? 2 : 1;
        d += per * from;
        const std::size_t n = per * (end - from);
        r.sound = f32 ? all_sound<true>(d, n) : all_sound<false>(d, n);
    }
    return r;
}

// Sections of at least this many bytes are checked on several cores, a stretch of points each.
constexpr std::uint64_t kParallelCheckBytes = std::uint64_t{8} << 20;
constexpr unsigned kMaxCheckThreads = 8;

}  // namespace

RawReading raw_check_reading(const std::vector<RawColumn>& columns, const RawLayout& layout) {
    if (columns.empty()) return {};
    std::uint64_t points = 0, bytes = 0;
    for (const RawColumn& c : columns) {
        points = std::max(points, held(c));
        bytes += held(c) * (c.complex ? 16 : 8);
    }
    const unsigned threads =
        bytes < kParallelCheckBytes ? 1 : std::min(raw_usable_cores(), kMaxCheckThreads);
    if (threads < 2) return check_points(columns, layout, 0, points).reading();
    std::vector<Plausibility> parts(threads);
    raw_run_parallel(threads, [&](unsigned t) {
        const std::uint64_t from = points / threads * t;
        const std::uint64_t to = t + 1 == threads ? points : points / threads * (t + 1);
        parts[t] = check_points(columns, layout, from, to);
    });
    Plausibility all;
    for (const Plausibility& p : parts) {
        all.up = all.up && p.up;
        all.down = all.down && p.down;
        all.sound = all.sound && p.sound;
    }
    return all.reading();
}

// Reverses the stored bytes of every value in place. A double 1.0 read in the wrong order is a
// denormal, which sound64 rejects; after the swap it is 1.0 again.
void raw_swap_bytes(std::vector<RawColumn>& columns, const RawLayout& layout) {
    each_value(columns, layout, [](double& d, bool f32) { d = f32 ? swap32(d) : swap64(d); });
}

std::uint64_t raw_line_number(RawInput& in, std::uint64_t offset) {
    std::uint64_t lines = 1;
    if (in.sized()) {
        std::vector<char> block(std::size_t{1} << 16);
        // pread takes its own position, so the count from the start of the file does not disturb
        // where the stream is reading.
        int fd = fileno(in.stream());
        for (std::uint64_t at = 0; at < offset;) {
            std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - at));
            ssize_t got = pread(fd, block.data(), want, static_cast<off_t>(at));
            // On a read error or an early end the lines counted so far are returned.
            if (got <= 0) break;
            lines += static_cast<std::uint64_t>(std::count(block.data(), block.data() + got, '\n'));
            at += static_cast<std::uint64_t>(got);
        }
        return lines;
    }
    // Input that cannot be read again: newlines in bytes already dropped come from a running
    // count, and the rest are counted in the buffer. offset must not lie beyond the buffered
    // bytes.
    lines += in.dropped_newlines();
    if (offset > in.buffer_offset()) {
        const char* b = in.buffer();
        lines += static_cast<std::uint64_t>(std::count(b, b + (offset - in.buffer_offset()), '\n'));
    }
    return lines;
}
