#include "rawfile/raw_data.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "rawfile/raw_dialect.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

constexpr std::uint64_t kMaxLength = INT_MAX;  // Vector::length is an int
constexpr std::uint64_t kUnknownSizeChunk = 65536;
constexpr std::size_t kLookahead = 128;  // bytes a number token is given before it is scanned
// Bytes that must follow a number scanned in the buffer before its end is certain: an "e" and
// a sign at the very end may be an exponent whose digits are not yet read.
constexpr std::ptrdiff_t kTokenTail = 3;
// No number needs more characters than this; a longer token is a bad value, not a number.
constexpr std::size_t kMaxToken = 4096;
// The first block of a text section, over all its columns: a file's size says little about
// the values it holds (a sparse file, long runs of blanks), so arrays grow as values arrive.
constexpr std::uint64_t kFirstTextBlock = std::uint64_t{128} << 20;  // bytes

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

std::uint64_t held(const RawColumn& c) {
    return c.complex ? c.vector->complex_data.size() : c.vector->real_data.size();
}

std::uint64_t limit_of(const RawColumn& c) { return std::min(c.want, kMaxLength); }

// A token that begins like a number but cannot be read as one (a cut "1.5e-", a lone sign,
// thousands of digits) is taken whole as the bad value, so that nothing of it is left to be
// read as a header line.
bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

std::size_t value_bytes(const RawColumn& c) { return c.complex ? sizeof(Complex) : sizeof(double); }

void report_no_memory(Session& s, const RawColumn& c, std::uint64_t n) {
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %llu points of %s\n",
               static_cast<unsigned long long>(n), c.vector->name.c_str());
}

// Sizes a column's array (zero-filled) to n values; false when the memory cannot be had.
// Touches nothing but the column, so columns may be sized side by side.
bool size_column(RawColumn& c, std::uint64_t n) {
    try {
        // A first sizing asks for large pages (ft_size_array): a file of millions of points
        // then costs a few page faults per vector instead of one per 4 KB.
        if (c.complex) {
            if (c.vector->complex_data.empty())
                ft_size_array(c.vector->complex_data.edit(), n, c.room);
            else
                c.vector->complex_data.resize(n);
        } else {
            if (c.vector->real_data.empty())
                ft_size_array(c.vector->real_data.edit(), n, c.room);
            else
                c.vector->real_data.resize(n);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Below this many bytes in all, the first arrays of a section are sized one after another;
// above it, side by side: the cost is the system's zero-filling of fresh pages, which then
// runs on several cores.
constexpr std::uint64_t kSideBySideBytes = std::uint64_t{32} << 20;
constexpr unsigned kMaxSizingThreads = 16;

// Sizes every column to its entry of sizes, as raw_resize_column does, several at a time when
// they are big; false after reporting the first column that cannot be had.
bool size_columns(Session& s, std::vector<RawColumn>& cols,
                  const std::vector<std::uint64_t>& sizes) {
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < cols.size(); k++)
        total = sat_add(total, sat_mul(sizes[k], value_bytes(cols[k])));
    if (total < kSideBySideBytes || cols.size() < 2 ||
        !mem_fits(static_cast<std::size_t>(std::min<std::uint64_t>(total, SIZE_MAX)), 1)) {
        for (std::size_t k = 0; k < cols.size(); k++) {
            if (!raw_resize_column(s, cols[k], sizes[k])) return false;
        }
        return true;
    }
    unsigned threads = std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()),
                                           kMaxSizingThreads, static_cast<unsigned>(cols.size())});
    std::vector<char> ok(cols.size(), 0);
    auto work = [&](unsigned first) {
        for (std::size_t k = first; k < cols.size(); k += threads)
            ok[k] = size_column(cols[k], sizes[k]);
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; t++) pool.emplace_back(work, t);
    } catch (const std::system_error&) {
        // No more threads to be had: this one takes over what none has started.
        for (unsigned t = static_cast<unsigned>(pool.size()) + 1; t < threads; t++) work(t);
    }
    work(0);
    for (std::thread& t : pool) t.join();
    for (std::size_t k = 0; k < cols.size(); k++) {
        if (!ok[k]) {
            report_no_memory(s, cols[k], sizes[k]);
            return false;
        }
    }
    return true;
}

// Makes room for point p, growing geometrically up to the announced length.
bool reserve_point(Session& s, RawColumn& c, std::uint64_t p) {
    if (p < held(c)) return true;
    std::uint64_t n = std::max<std::uint64_t>({held(c) * 2, p + 1, 1024});
    return raw_resize_column(s, c, std::min(n, limit_of(c)));
}

// Bytes the binary layout takes for the first p points.
std::uint64_t binary_bytes(const std::vector<RawColumn>& cols, std::uint64_t p) {
    std::uint64_t total = 0;
    for (const RawColumn& c : cols) {
        total = sat_add(total, sat_mul(std::min(p, limit_of(c)), c.complex ? 16 : 8));
    }
    return total;
}

// Points of which at least one byte is present in `bytes` bytes of binary data.
std::uint64_t binary_points_present(const std::vector<RawColumn>& cols, std::uint64_t bytes,
                                    std::uint64_t points) {
    std::uint64_t lo = 0, hi = points;  // largest p whose points fit entirely
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo + 1) / 2;
        if (binary_bytes(cols, mid) <= bytes)
            lo = mid;
        else
            hi = mid - 1;
    }
    return (lo < points && binary_bytes(cols, lo) < bytes) ? lo + 1 : lo;
}

// Values of the section from column k of point p on, none of which will be read.
std::uint64_t values_missing(const std::vector<RawColumn>& cols, std::uint64_t p, std::size_t k) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < cols.size(); i++) {
        std::uint64_t from = i < k ? p + 1 : p;
        if (cols[i].want > from) n = sat_add(n, cols[i].want - from);
    }
    return n;
}

// Text sections of at least this many bytes still to read are parsed on several cores; smaller
// ones take the plain loop, which starts no threads.
constexpr std::uint64_t kParallelTextBytes = std::uint64_t{8} << 20;
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;  // text one thread parses at a time
// Binary sections of at least this many bytes still to read are read on several cores, each
// thread a block at a time.
constexpr std::uint64_t kParallelBinaryBytes = std::uint64_t{8} << 20;
constexpr std::size_t kReadBlockBytes = std::size_t{256} << 10;
constexpr unsigned kMaxReadThreads = 8;
// Points read by the plain loop first, to measure the bytes a point takes.
constexpr std::uint64_t kLeadPoints = 4096;

// One stretch of a text section parsed away from the reader: the values of whole points in
// file order (a complex value as two), from a point start on.
struct TextChunk {
    const char* begin = nullptr;  // where its first point starts
    const char* end = nullptr;    // the start of the first point it did not take
    const char* after = nullptr;  // the end of the last value it took
    std::uint64_t points = 0;
    std::vector<double> values;
    bool irregular = false;  // it stopped at something the plain loop must judge
};

// Where reading stopped early, for the closing summary.
struct Shortfall {
    bool hit = false;
    std::uint64_t point = 0;
    std::size_t column = 0;
    bool partial = false;  // some value of that point was read
};

class DataReader {
  public:
    DataReader(Session& s, RawInput& in, std::vector<RawColumn>& cols)
        : s_(s), in_(in), cols_(cols) {
        for (const RawColumn& c : cols) points_ = std::max(points_, limit_of(c));
    }

    bool read(bool binary) {
        if (!binary) return read_text();
        if (points_ == 0) return true;  // every vector was made empty and stays so
        if (!allocate(binary)) return false;
        std::uint64_t p = binary_bulk();
        for (; p < points_ && !stop_.hit; p++) {
            if (!binary_point(p)) return false;
        }
        return finish(stop_.hit ? stop_.point + (stop_.partial ? 1 : 0) : p);
    }

    bool stopped() const { return stop_.hit; }

  private:
    // Text points up to the next header keyword or the end of the input: fewer than the
    // header announced, or, where every vector was announced with the plot's count, more.
    bool read_text() {
        const std::uint64_t announced = points_;
        bool uniform = !cols_.empty();
        for (const RawColumn& c : cols_) uniform = uniform && c.want == announced;
        if (points_ == 0) {
            if (!uniform || raw_text_next(in_, true) != RawTextNext::Point) return true;
            open_ended();
        }
        if (!allocate(false)) return false;
        std::optional<std::uint64_t> left = in_.remaining();
        parallel_ =
            uniform && !extended_ && left && *left >= kParallelTextBytes && raw_usable_cores() > 1;
        section_start_ = in_.offset();
        std::uint64_t p = 0;
        while (!stop_.hit) {
            if (p >= points_) {
                if (extended_ || !uniform || raw_text_next(in_, false) != RawTextNext::Point) break;
                open_ended();
            }
            if (parallel_ && p >= kLeadPoints && p < points_) {
                std::uint64_t before = p;
                if (!parallel_points(&p)) return false;
                if (p != before) continue;
                parallel_ = false;
            }
            if (!point_follows(p == 0)) break;
            if (!text_point(p)) return false;
            p++;
        }
        std::uint64_t present = stop_.hit ? stop_.point + (stop_.partial ? 1 : 0) : p;
        if (extended_) {
            // What is missing is the rest of the point that was cut, no more.
            for (RawColumn& c : cols_) c.want = std::min(c.want, present);
        }
        if (!finish(present)) return false;
        if (!stop_.hit && present != announced && !in_.cancelled()) {
            out_errorf(
                s_, s_.cp.err_stream, "Warning: plot %s announces %llu points and holds %llu\n",
                cols_.front().vector->plot ? cols_.front().vector->plot->analysis_name.c_str() : "",
                static_cast<unsigned long long>(announced),
                static_cast<unsigned long long>(present));
        }
        return true;
    }

    // The points of one chunk as the plain loop reads them, for data of the plain forms only:
    // each point an index of digits at the start of a line, then its values, every token
    // ended by white space (a complex value "re,im" or "re, im"). Stops before the first point
    // that starts at or after `stop`, before one that does not fit the buffer, and at anything
    // else, which it marks irregular and leaves to the plain loop.
    void parse_chunk(TextChunk& c, const char* stop, const char* lim) const {
        const char* x = c.begin;
        std::size_t per_point = 0;
        for (const RawColumn& col : cols_) per_point += col.complex ? 2 : 1;
        auto ends_token = [lim](const char* a, const char* q) {
            return q && q < lim && raw_is_space(*q) && static_cast<std::size_t>(q - a) <= kMaxToken;
        };
        try {
            c.values.reserve(static_cast<std::size_t>(stop - c.begin) / 8);
            for (;;) {
                while (x < lim && raw_is_space(*x)) x++;
                if (x >= stop || x >= lim) break;
                if (*x < '0' || *x > '9') {
                    c.irregular = true;
                    break;
                }
                const char* q = raw_scan_int(x, lim);
                const char* a = x;  // the token being read
                bool whole = ends_token(x, q);
                const std::size_t mark = c.values.size();
                c.values.resize(mark + per_point);
                double* v = c.values.data() + mark;
                for (std::size_t k = 0; whole && k < cols_.size(); k++) {
                    while (q < lim && raw_is_space(*q)) q++;
                    a = q;
                    q = a < lim ? raw_scan_double(a, lim, v++) : lim;
                    if (cols_[k].complex) {
                        if (!q || q >= lim || *q != ',' ||
                            static_cast<std::size_t>(q - a) > kMaxToken) {
                            whole = false;
                            break;
                        }
                        q++;
                        while (q < lim && raw_is_space(*q)) q++;
                        a = q;
                        q = a < lim ? raw_scan_double(a, lim, v++) : lim;
                    }
                    whole = ends_token(a, q);
                }
                if (!whole) {
                    c.values.resize(mark);
                    // A token near the end of what is buffered may go on in the next block,
                    // which begins with this point; anything else is the plain loop's to judge
                    // and report.
                    bool at_end = stop == lim && !in_.exhausted() &&
                                  lim - a <= static_cast<std::ptrdiff_t>(kMaxToken + kLookahead);
                    if (!at_end) c.irregular = true;
                    break;
                }
                c.after = q;
                c.points++;
                x = q;
            }
        } catch (const std::bad_alloc&) {
            c.irregular = true;
        }
        c.end = x;
    }

    // Parses a large block of the section at the cursor (point p) on several cores and stores
    // the points every chunk of it holds up to the first irregularity, which is left at the
    // cursor for the plain loop. Clears parallel_ when the plain loop should take the rest.
    // False after a report when memory cannot be had.
    bool parallel_points(std::uint64_t* pp) {
        const unsigned cores = raw_usable_cores();
        std::optional<std::uint64_t> left = in_.remaining();
        // The rest of the section as its first points measure it: what follows the section
        // (more plots) is not parsed ahead, and a small section is left to the plain loop.
        std::uint64_t per_point = (in_.offset() - section_start_) / *pp + 1;
        std::uint64_t rest = sat_mul(points_ - *pp, per_point);
        rest = sat_add(rest, rest / 8 + kLookahead);
        if (!left || *left < kParallelTextBytes / 2 || rest < kParallelTextBytes / 2) {
            parallel_ = false;
            return true;
        }
        std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>({*left, std::uint64_t{cores} * kChunkBytes, rest}));
        in_.fill_parallel(want, cores);
        const char* base = in_.cursor();
        const char* lim = in_.limit();
        std::size_t bytes = static_cast<std::size_t>(lim - base);
        unsigned n =
            static_cast<unsigned>(std::clamp<std::size_t>(bytes / (kChunkBytes / 4), 1, cores));
        // Each chunk after the first begins at a line that starts with an index: digits and a
        // blank after the line's own blanks, then more on the same line. A guess that holds only
        // when the chunk before it ends there.
        std::vector<TextChunk> chunks(n);
        chunks[0].begin = base;
        for (unsigned i = 1; i < n; i++) {
            const char* q = std::max(base + bytes / n * i, chunks[i - 1].begin + 1);
            const char* found = lim;
            while (q < lim) {
                q = static_cast<const char*>(
                    std::memchr(q, '\n', static_cast<std::size_t>(lim - q)));
                if (!q) break;
                q++;
                const char* d = q;
                while (d < lim && (*d == ' ' || *d == '\t')) d++;
                const char* e = d;
                while (e < lim && *e >= '0' && *e <= '9') e++;
                if (e == d || e >= lim || (*e != ' ' && *e != '\t')) continue;
                while (e < lim && (*e == ' ' || *e == '\t')) e++;
                if (e < lim && *e != '\n' && *e != '\r') {
                    found = d;
                    break;
                }
            }
            chunks[i].begin = found;
        }
        raw_run_parallel(n, [&](unsigned i) {
            const char* stop = i + 1 < n ? chunks[i + 1].begin : lim;
            if (chunks[i].begin < lim)
                parse_chunk(chunks[i], stop, lim);
            else
                chunks[i].end = chunks[i].begin;
        });
        // Keep chunks while each begins where the one before it ended.
        std::uint64_t p = *pp;
        unsigned kept = 0;
        std::vector<std::uint64_t> first(n, 0);
        for (; kept < n; kept++) {
            const TextChunk& c = chunks[kept];
            if (kept > 0 && c.begin != chunks[kept - 1].end) {
                parallel_ = false;
                break;
            }
            if (p + c.points > points_) {
                parallel_ = false;
                break;
            }
            first[kept] = p;
            p += c.points;
            if (c.irregular || c.end >= lim) {
                if (c.irregular) parallel_ = false;
                kept++;
                break;
            }
        }
        if (kept == 0 || p == *pp) return true;
        // Grown as the plain loop grows them, point by point.
        bool room = true;
        while (room && room_ < p) room = make_room(room_);
        const std::uint64_t stored = std::min(p, room_);
        // The arrays are taken for writing once, here: the threads only store into them.
        std::vector<double*> re(cols_.size(), nullptr);
        std::vector<Complex*> cx(cols_.size(), nullptr);
        for (std::size_t k = 0; k < cols_.size(); k++) {
            if (cols_[k].complex)
                cx[k] = cols_[k].vector->complex_data.edit().data();
            else
                re[k] = cols_[k].vector->real_data.edit().data();
        }
        raw_run_parallel(kept, [&](unsigned i) {
            const double* v = chunks[i].values.data();
            std::uint64_t last = std::min(first[i] + chunks[i].points, stored);
            for (std::uint64_t q = first[i]; q < last; q++) {
                for (std::size_t k = 0; k < cols_.size(); k++) {
                    if (cx[k]) {
                        cx[k][q] = Complex{v[0], v[1]};
                        v += 2;
                    } else {
                        re[k][q] = *v++;
                    }
                }
            }
        });
        if (!room) return false;
        // The cursor stands after the last value read, as the plain loop leaves it.
        unsigned last = kept - 1;
        while (chunks[last].points == 0) last--;
        in_.set_cursor(chunks[last].after);
        *pp = p;
        return true;
    }

    // Past the announced points every vector takes as many as the section holds.
    void open_ended() {
        for (RawColumn& c : cols_) c.want = kMaxLength;
        points_ = kMaxLength;
        extended_ = true;
    }

    // Whether another point stands at the cursor: a digit starts one at once; otherwise the
    // section ends at a header keyword or the end of the input, and beyond the announced
    // points at anything but an index.
    bool point_follows(bool at_line_start) {
        const char* q = in_.cursor();
        const char* e = in_.limit();
        while (q < e && raw_is_space(*q)) q++;
        if (!extended_ && q < e && *q >= '0' && *q <= '9') return true;
        RawTextNext next = raw_text_next(in_, at_line_start);
        if (next == RawTextNext::End || next == RawTextNext::Keyword) return false;
        return !extended_ || next == RawTextNext::Point;
    }

    bool allocate(bool binary) {
        std::optional<std::uint64_t> left = in_.remaining();
        std::uint64_t bound = UINT64_MAX;
        // A text section of a regular file whose announced points its size can hold gets room
        // for all of them at once: the values then go straight into their final arrays, which
        // are never moved, and room left unfilled costs nothing.
        std::uint64_t room = 0;
        if (left && binary) {
            bound = binary_points_present(cols_, *left, points_);
        } else {
            std::uint64_t numbers = 1, point_bytes = 0;
            for (const RawColumn& c : cols_) {
                numbers = sat_add(numbers, c.complex ? 2 : 1);
                point_bytes = sat_add(point_bytes, c.complex ? 16 : 8);
            }
            // Every number takes at least one byte of the text.
            bound = left ? *left / numbers + 1 : kUnknownSizeChunk;
            if (left && points_ <= bound &&
                mem_fits(static_cast<std::size_t>(
                             std::min<std::uint64_t>(binary_bytes(cols_, points_), SIZE_MAX)),
                         1, 2))
                room = points_;
            bound =
                std::min(bound, std::max<std::uint64_t>(
                                    kFirstTextBlock / std::max<std::uint64_t>(point_bytes, 1), 1));
        }
        std::vector<std::uint64_t> sizes;
        for (RawColumn& c : cols_) {
            c.room = std::min(limit_of(c), room);
            sizes.push_back(std::min(limit_of(c), bound));
            if (c.complex)
                c.vector->complex_data.clear();
            else
                c.vector->real_data.clear();
        }
        if (!size_columns(s_, cols_, sizes)) return false;
        update_room();
        return true;
    }

    // Points below room_ fit every array; only beyond it must each array be checked.
    void update_room() {
        room_ = UINT64_MAX;
        for (const RawColumn& c : cols_) room_ = std::min(room_, held(c));
    }

    bool make_room(std::uint64_t p) {
        if (p < room_) return true;
        for (RawColumn& c : cols_) {
            if (p < limit_of(c) && !reserve_point(s_, c, p)) return false;
        }
        update_room();
        return true;
    }

    // Ends every array at the points read; a column announced shorter keeps its own length.
    bool finish(std::uint64_t present) {
        for (RawColumn& c : cols_) {
            std::uint64_t n = std::min(limit_of(c), present);
            Vector* v = c.vector;
            if (c.complex) {
                v->complex_data.resize(n);
                if (v->complex_data.capacity() > 2 * n + 1024) v->complex_data.shrink_to_fit();
            } else {
                v->real_data.resize(n);
                if (v->real_data.capacity() > 2 * n + 1024) v->real_data.shrink_to_fit();
            }
        }
        if (stop_.hit && !in_.cancelled()) {
            out_errorf(
                s_, s_.cp.err_stream, "Error: data ends early, %llu values missing\n",
                static_cast<unsigned long long>(values_missing(cols_, stop_.point, stop_.column)));
        }
        return true;
    }

    // The first value that cannot be read ends the section: everything after it is missing.
    void stop_at(std::uint64_t p, std::size_t k, const char* format, int got,
                 bool partial = false) {
        // A cancelled load drops the plot it was cut in, without a word about it.
        if (!in_.cancelled()) out_errorf(s_, s_.cp.err_stream, format, got);
        for (std::size_t i = 0; i < k && !partial; i++) partial = p < limit_of(cols_[i]);
        stop_ = Shortfall{true, p, k, partial};
    }

    // A number token wholly inside the buffer: scanned with enough bytes ahead of it, and
    // rescanned with twice as many when it runs up to the end of what is buffered, so a long
    // token costs linear time. Null when no number stands there or the token is too long.
    template <class Scan>
    const char* scan(Scan scan_one) {
        std::size_t want = kLookahead;
        for (;;) {
            if (in_.available() < want) in_.fill(want);
            const char* q = scan_one(in_.cursor(), in_.limit());
            if (q && in_.limit() - q < kTokenTail && !in_.exhausted()) {
                if (in_.available() > kMaxToken) return nullptr;
                want = 2 * in_.available();
                continue;
            }
            if (q && static_cast<std::size_t>(q - in_.cursor()) > kMaxToken) return nullptr;
            return q;
        }
    }

    // After a number, an "e" is an exponent without digits: the number was cut.
    static bool dangling_exponent(const char* q, const char* e) {
        return q < e && (*q == 'e' || *q == 'E');
    }

    // Consumes the bad token at the cursor when it begins like a number, and marks the
    // section cut there; always false (the value was not read).
    bool bad_token() {
        if (in_.fill(1) == 0 || !starts_number(*in_.cursor())) return false;
        for (;;) {
            const char* p = in_.cursor();
            const char* e = in_.limit();
            while (p < e && !raw_is_space(*p) && *p != ',') p++;
            in_.set_cursor(p);
            if (p < e || in_.fill(1) == 0) break;
        }
        cut_ = true;
        return false;
    }

    bool text_double(double* value) {
        // Most numbers stand well inside the buffer: no refill can be needed for them.
        const char* p = in_.cursor();
        const char* e = in_.limit();
        if (e - p >= static_cast<std::ptrdiff_t>(kLookahead)) {
            while (p < e && raw_is_space(*p)) p++;
            if (e - p >= static_cast<std::ptrdiff_t>(kLookahead)) {
                const char* q = raw_scan_double(p, e, value);
                // A number that runs up to the end of the buffer may go on past it.
                if (!q || e - q >= kTokenTail) {
                    in_.set_cursor(p);
                    if (!q || dangling_exponent(q, e) ||
                        static_cast<std::size_t>(q - p) > kMaxToken)
                        return bad_token();
                    in_.set_cursor(q);
                    return true;
                }
            }
            in_.set_cursor(p);
        }
        if (!in_.skip_space()) return false;
        const char* q =
            scan([value](const char* p, const char* e) { return raw_scan_double(p, e, value); });
        if (!q || dangling_exponent(q, in_.limit())) return bad_token();
        in_.set_cursor(q);
        return true;
    }

    // " %lf, %lf": the count of numbers read.
    int text_complex(Complex* value) {
        Complex c;
        if (!text_double(&c.re)) return 0;
        in_.fill(1);
        if (in_.available() == 0 || *in_.cursor() != ',') return 1;
        in_.advance(1);
        if (!text_double(&c.im)) return 1;
        *value = c;
        return 2;
    }

    bool text_point(std::uint64_t p) {
        if (in_.skip_space()) {
            const char* q = scan([](const char* a, const char* e) { return raw_scan_int(a, e); });
            if (q) in_.set_cursor(q);  // the index is read and not checked
        }
        if (!make_room(p)) return false;
        for (std::size_t k = 0; k < cols_.size(); k++) {
            RawColumn& c = cols_[k];
            if (p >= limit_of(c)) continue;
            if (!c.complex) {
                if (!text_double(&c.vector->real_data.edit()[p])) {
                    stop_at(p, k, "Error: bad rawfile\n", 0);
                    return true;
                }
                continue;
            }
            int got = text_complex(&c.vector->complex_data.edit()[p]);
            if (got == 2) continue;
            // Nothing was consumed, or a cut value was: nothing after it can be read either.
            if (got == 0 || cut_) {
                stop_at(p, k, "Error: bad rawfile, expected one item, got: %d\n", got);
                return true;
            }
            // A value read in part does not stop the section: its rest may follow.
            if (!in_.cancelled())
                out_errorf(s_, s_.cp.err_stream, "Error: bad rawfile, expected one item, got: %d\n",
                           got);
        }
        return true;
    }

    static double decode(const char* p) {
        std::uint64_t bits;
        std::memcpy(&bits, p, 8);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    bool binary_point(std::uint64_t p) {
        if (!make_room(p)) return false;
        std::size_t need = 0;
        for (RawColumn& c : cols_) {
            if (p < limit_of(c)) need += c.complex ? 16 : 8;
        }
        if (in_.fill(need) >= need) {
            const char* q = in_.cursor();
            for (RawColumn& c : cols_) {
                if (p >= limit_of(c)) continue;
                if (c.complex) {
                    c.vector->complex_data.edit()[p] = Complex{decode(q), decode(q + 8)};
                    q += 16;
                } else {
                    c.vector->real_data.edit()[p] = decode(q);
                    q += 8;
                }
            }
            in_.advance(need);
            return true;
        }
        binary_short_point(p);
        return true;
    }

    // Whole points while every vector takes a value at every point and has room for it: the
    // common case, copied block by block without per-point checks. Yields the points read.
    std::uint64_t binary_bulk() {
        std::size_t point_bytes = 0;
        std::uint64_t room = points_;
        for (const RawColumn& c : cols_) {
            if (limit_of(c) != points_) return 0;
            point_bytes += c.complex ? 16 : 8;
            room = std::min(room, held(c));
        }
        if (point_bytes == 0) return 0;
        std::vector<char*> dst;
        for (RawColumn& c : cols_) {
            dst.push_back(c.complex ? reinterpret_cast<char*>(c.vector->complex_data.edit().data())
                                    : reinterpret_cast<char*>(c.vector->real_data.edit().data()));
        }
        std::uint64_t p = binary_parallel(dst, point_bytes, room);
        while (p < room) {
            std::size_t n = std::min<std::uint64_t>(in_.fill(point_bytes) / point_bytes, room - p);
            if (n == 0) break;
            scatter(dst, in_.cursor(), p, n);
            p += n;
            in_.advance(n * point_bytes);
        }
        return p;
    }

    // Points p to p + n - 1 from their bytes in the file's order into the columns' arrays.
    void scatter(const std::vector<char*>& dst, const char* q, std::uint64_t p,
                 std::size_t n) const {
        for (std::size_t i = 0; i < n; i++, p++) {
            for (std::size_t k = 0; k < cols_.size(); k++) {
                if (cols_[k].complex) {
                    Complex z{decode(q), decode(q + 8)};
                    std::memcpy(dst[k] + p * 16, &z, 16);
                    q += 16;
                } else {
                    double d = decode(q);
                    std::memcpy(dst[k] + p * 8, &d, 8);
                    q += 8;
                }
            }
        }
    }

    // A large section of a regular file: the whole points of the first `room` are read on
    // several cores, each its own stretch of the file with pread, which leaves the stream
    // alone; the cursor is then moved past them. Yields the points read (0 when the section
    // is small or the file cannot be read so), the ones after the first a thread could not
    // read being left to the plain loop.
    std::uint64_t binary_parallel(const std::vector<char*>& dst, std::size_t point_bytes,
                                  std::uint64_t room_points) {
        std::optional<std::uint64_t> left = in_.remaining();
        if (!left || *left < kParallelBinaryBytes) return 0;
        const std::size_t block_points = std::max<std::size_t>(1, kReadBlockBytes / point_bytes);
        const std::size_t block_bytes = block_points * point_bytes;
        // Every thread's block is taken here, before the threads start: a thread's first
        // allocation would make it an arena of its own (64 MB of address space each, however
        // little it holds), which under an address-space limit cost more than the data. The
        // threads are as many as the space left takes with their blocks and stacks.
        const std::size_t per_thread = block_bytes + mem_thread_stack_bytes();
        const std::size_t room = mem_available() / 2 / per_thread;
        const unsigned cores = static_cast<unsigned>(
            std::min<std::size_t>({raw_usable_cores(), kMaxReadThreads, room}));
        if (cores < 2) return 0;
        std::vector<char> blocks;
        try {
            blocks.resize(std::size_t{cores} * block_bytes);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        const std::uint64_t points = std::min<std::uint64_t>(room_points, *left / point_bytes);
        const std::uint64_t start = in_.offset();
        const int fd = fileno(in_.stream());
        std::vector<std::uint64_t> done(cores, 0);  // each thread's first point not read
        raw_run_parallel(cores, [&](unsigned t) {
            const std::uint64_t from = points / cores * t;
            const std::uint64_t to = t + 1 == cores ? points : points / cores * (t + 1);
            done[t] = from;
            char* block = blocks.data() + std::size_t{t} * block_bytes;
            for (std::uint64_t p = from; p < to;) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(block_points, to - p));
                const std::size_t want = n * point_bytes;
                std::size_t got = 0;
                while (got < want) {
                    ssize_t r = pread(fd, block + got, want - got,
                                      static_cast<off_t>(start + p * point_bytes + got));
                    if (r <= 0) return;
                    got += static_cast<std::size_t>(r);
                }
                scatter(dst, block, p, n);
                p += n;
                done[t] = p;
            }
        });
        // The points before the first one some thread did not read are all in place.
        std::uint64_t whole = points;
        for (unsigned t = 0; t < cores; t++) {
            const std::uint64_t to = t + 1 == cores ? points : points / cores * (t + 1);
            if (done[t] < to) whole = std::min(whole, done[t]);
        }
        if (!in_.skip(whole * point_bytes)) return 0;
        return whole;
    }

    // The point that the file cuts off: values one by one up to the first one missing.
    void binary_short_point(std::uint64_t p) {
        for (std::size_t k = 0; k < cols_.size(); k++) {
            RawColumn& c = cols_[k];
            if (p >= limit_of(c)) continue;
            if (in_.fill(8) < 8) {
                in_.advance(in_.available());
                if (c.complex) {
                    stop_at(p, k, "Error: bad rawfile, expected one data item, got %d\n", 0);
                } else {
                    stop_at(p, k, "Error: bad rawfile, expected one item, got: %d\n", 0);
                }
                return;
            }
            double re = decode(in_.cursor());
            in_.advance(8);
            if (!c.complex) {
                c.vector->real_data.edit()[p] = re;
                continue;
            }
            c.vector->complex_data.edit()[p].re = re;
            if (in_.fill(8) < 8) {
                in_.advance(in_.available());
                stop_at(p, k, "Error: bad rawfile\n", 0, true);
                return;
            }
            c.vector->complex_data.edit()[p].im = decode(in_.cursor());
            in_.advance(8);
        }
    }

    Session& s_;
    RawInput& in_;
    std::vector<RawColumn>& cols_;
    std::uint64_t points_ = 0;
    std::uint64_t room_ = 0;
    Shortfall stop_;
    bool extended_ = false;  // reading points beyond those announced
    bool parallel_ = false;  // large blocks of the section are still parsed on several cores
    std::uint64_t section_start_ = 0;  // where the section's first point begins
    bool cut_ = false;                 // a bad token was consumed: the section ends there
};

}  // namespace

unsigned raw_usable_cores() {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int allowed = CPU_COUNT(&set);
        if (allowed > 0) n = std::min(n, static_cast<unsigned>(allowed));
    }
    return n;
}

bool raw_resize_column(Session& s, RawColumn& c, std::uint64_t n) {
    // Growing keeps the old array beside the new one for the copy; growing into the room made
    // for it copies nothing.
    const std::uint64_t capacity =
        c.complex ? c.vector->complex_data.capacity() : c.vector->real_data.capacity();
    const std::size_t copies = held(c) == 0 ? 1 : n <= capacity ? 1 : 2;
    if (!mem_fits(n, value_bytes(c), copies) || !size_column(c, n)) {
        report_no_memory(s, c, n);
        return false;
    }
    return true;
}

bool raw_read_data(Session& s, RawInput& in, std::vector<RawColumn>& columns, bool binary,
                   bool* clean) {
    DataReader reader(s, in, columns);
    bool ok = reader.read(binary);
    if (clean) *clean = ok && !reader.stopped();
    return ok;
}
