#include "rawfile/raw_unmade.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "rawfile/raw_dialect.h"
#include "session.h"
#include "util/memory.h"
#include "vectors/value_file.h"

namespace {

constexpr unsigned kMaxThreads = 8;
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// Smaller sections are read by one thread: the threads' stacks and blocks would cost more
// address space than the values.
constexpr std::uint64_t kParallelBytes = std::uint64_t{256} << 20;

// Where the section lies and how one point is laid out.
struct Section {
    std::shared_ptr<ValueFile> file;
    std::uint64_t start = 0;
    std::uint64_t points = 0;
    std::size_t point_bytes = 0;
    std::vector<std::size_t> offsets;  // of each column within a point
    std::vector<bool> complex;
    bool swap = false;  // the values are big-endian
    // A real scale is read beside the first other column made, which nearly always needs it:
    // one pass over the section instead of two. Taken by the scale's own maker.
    struct ScaleAhead {
        std::mutex lock;
        bool wanted = true;    // the scale's maker has not run yet
        bool filling = false;  // a column's maker is reading it
        std::vector<double> values;
    };
    std::unique_ptr<ScaleAhead> ahead = std::make_unique<ScaleAhead>();
    // The points read last for parts of the columns (a writer going through the plot a block
    // of points at a time asks each column for the same points): at most kRowsBytes.
    struct Rows {
        std::mutex lock;
        std::uint64_t from = 0;
        std::size_t count = 0;
        std::vector<char> bytes;
    };
    std::unique_ptr<Rows> rows = std::make_unique<Rows>();
};

constexpr std::size_t kRowsBytes = std::size_t{8} << 20;

double decode(const char* p, bool swap) {
    std::uint64_t bits;
    std::memcpy(&bits, p, 8);
    if ((std::endian::native == std::endian::big) != swap) bits = __builtin_bswap64(bits);
    return std::bit_cast<double>(bits);
}

enum class Walk : char { Done, Short, NoMemory };

// Calls each(p, n, bytes) for the points from .. to - 1 of the section, n points at a time
// from p on, through block.
template <class Each>
Walk walk(const Section& sec, std::vector<char>& block, std::uint64_t from, std::uint64_t to,
          Each each) {
    const std::size_t block_points = block.size() / sec.point_bytes;
    for (std::uint64_t p = from; p < to;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_points, to - p));
        const std::size_t want = n * sec.point_bytes;
        for (std::size_t got = 0; got < want;) {
            const ssize_t r = pread(sec.file->fd(), block.data() + got, want - got,
                                    static_cast<off_t>(sec.start + p * sec.point_bytes + got));
            if (r <= 0) return Walk::Short;
            got += static_cast<std::size_t>(r);
        }
        each(p, n, static_cast<const char*>(block.data()));
        p += n;
    }
    return Walk::Done;
}

// walk(from, to, each) over the points on several threads, each(t, from, p, n, bytes) told the
// thread and where its part starts;
// the worst of what the parts gave. The blocks are had here, before any thread starts: a
// thread's own arena may not fit under an address-space limit.
template <class Each>
Walk over_points(const Section& sec, Each each) {
    const std::uint64_t points = sec.points;
    const std::size_t block_points = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::size_t>(1, kBlockBytes / sec.point_bytes), points));
    unsigned threads =
        points * sec.point_bytes < kParallelBytes ? 1 : std::min(raw_usable_cores(), kMaxThreads);
    std::vector<std::vector<char>> blocks;
    try {
        for (unsigned t = 0; t < threads; t++) blocks.emplace_back(block_points * sec.point_bytes);
    } catch (const std::bad_alloc&) {
        if (blocks.empty()) return Walk::NoMemory;
    }
    threads = static_cast<unsigned>(blocks.size());
    std::vector<Walk> parts(threads, Walk::Done);
    raw_run_parallel(threads, [&](unsigned t) {
        const std::uint64_t from = points / threads * t;
        const std::uint64_t to = t + 1 == threads ? points : points / threads * (t + 1);
        if (from < to)
            parts[t] = walk(
                sec, blocks[t], from, to,
                [&](std::uint64_t p, std::size_t n, const char* q) { each(t, from, p, n, q); });
    });
    Walk worst = Walk::Done;
    for (Walk w : parts) worst = std::max(worst, w);
    return worst;
}

// What the reader's plausibility check asks of the values read in one byte order: a scale that
// rises or falls, and every value sound (of a complex scale its real parts only).
struct Check {
    bool up = true, down = true, sound = true;
    double last = 0;
    bool holds() const { return (up || down) && sound; }
};

bool sound_bits(std::uint64_t b) {
    const std::uint64_t exp = (b >> 52) & 0x7FF;
    return ((b << 1) == 0) | ((exp - 1) < 0x7FE);
}

// n points from p on, in both byte orders at once.
void check_block(Check& little, Check& big, const Section& sec, std::uint64_t p, std::size_t n,
                 const char* q) {
    // Every value must be sound, but for the imaginary parts of a complex scale.
    const std::size_t words = sec.point_bytes / 8;
    const std::size_t skip = sec.complex[0] ? 1 : words;
    bool le = true, be = true;
    for (std::size_t i = 0; i < n; i++) {
        const char* point = q + i * sec.point_bytes;
        for (std::size_t w = 0; w < words; w++) {
            std::uint64_t bits;
            std::memcpy(&bits, point + 8 * w, 8);
            if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
            const bool counted = w != skip;
            le &= sound_bits(bits) | !counted;
            be &= sound_bits(__builtin_bswap64(bits)) | !counted;
        }
    }
    little.sound = little.sound && le;
    big.sound = big.sound && be;
    for (auto [c, swap] : {std::pair<Check*, bool>{&little, false}, {&big, true}}) {
        for (std::size_t i = 0; i < n && (c->up || c->down); i++) {
            const double scale = decode(q + i * sec.point_bytes, swap);
            if (p + i > 0) {
                c->up = c->up && scale >= c->last;
                c->down = c->down && scale <= c->last;
            }
            c->last = scale;
        }
    }
}

// The scale's value at the point before p, read in one byte order (NaN when it cannot be read,
// which fails the order check as a scale that neither rises nor falls would).
double last_scale(const Section& sec, std::uint64_t p, bool swap) {
    char bytes[8];
    const off_t at = static_cast<off_t>(sec.start + (p - 1) * sec.point_bytes + sec.offsets[0]);
    if (pread(sec.file->fd(), bytes, 8, at) != 8) return std::nan("");
    return decode(bytes, swap);
}

// The byte order the reader would settle on: little-endian unless the scale is in order only
// when swapped, over enough points, with every value then sound. Empty when the file could not
// be read.
std::optional<RawUnmadeOrder> guess_order(const Section& sec) {
    std::vector<Check> little(kMaxThreads), big(kMaxThreads);
    // The scale's order is checked from the point before each part on.
    Walk read = over_points(
        sec, [&](unsigned t, std::uint64_t from, std::uint64_t p, std::size_t n, const char* q) {
            if (p == from && p > 0) {
                little[t].last = last_scale(sec, from, false);
                big[t].last = last_scale(sec, from, true);
            }
            check_block(little[t], big[t], sec, p, n, q);
        });
    if (read != Walk::Done) return std::nullopt;
    Check le, be;
    for (unsigned t = 0; t < kMaxThreads; t++) {
        le.up = le.up && little[t].up;
        le.down = le.down && little[t].down;
        be.up = be.up && big[t].up;
        be.down = be.down && big[t].down;
        be.sound = be.sound && big[t].sound;
    }
    // A scale in order read little-endian settles it; a few points are no evidence.
    if (le.up || le.down || sec.points < kByteOrderEvidencePoints) return RawUnmadeOrder::Little;
    return be.holds() ? RawUnmadeOrder::BigGuessed : RawUnmadeOrder::Little;
}

// One column's values from the section into out (count values of T, already sized).
template <class T>
Walk read_column(const Section& sec, std::size_t k, T* out, double* scale) {
    const std::size_t at = sec.offsets[k];
    return over_points(
        sec, [&](unsigned, std::uint64_t, std::uint64_t p, std::size_t n, const char* q) {
            const char* r = q;
            for (std::size_t i = 0; i < n; i++, r += sec.point_bytes) {
                if constexpr (std::is_same_v<T, Complex>) {
                    out[p + i] = Complex{decode(r + at, sec.swap), decode(r + at + 8, sec.swap)};
                } else {
                    out[p + i] = decode(r + at, sec.swap);
                }
            }
            if (!scale) return;
            r = q;
            for (std::size_t i = 0; i < n; i++, r += sec.point_bytes)
                scale[p + i] = decode(r, sec.swap);
        });
}

// Where the scale is to be read beside column k, or null.
double* scale_beside(const Section& sec, std::size_t k, std::size_t count) {
    if (k == 0 || sec.complex[0]) return nullptr;
    Section::ScaleAhead& a = *sec.ahead;
    std::lock_guard<std::mutex> lock(a.lock);
    if (!a.wanted || a.filling || !a.values.empty()) return nullptr;
    try {
        if (!mem_fits(count, 2 * sizeof(double))) return nullptr;
        ft_size_array(a.values, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    a.filling = true;
    return a.values.data();
}

void scale_read(const Section& sec, bool whole) {
    Section::ScaleAhead& a = *sec.ahead;
    std::lock_guard<std::mutex> lock(a.lock);
    a.filling = false;
    if (!whole) std::vector<double>().swap(a.values);
}

// The scale's values read beside another column, when there are; false otherwise, and never
// again afterwards.
template <class T>
bool take_scale(const Section& sec, std::size_t k, std::vector<T>& out, std::size_t count) {
    if constexpr (std::is_same_v<T, double>) {
        if (k != 0) return false;
        Section::ScaleAhead& a = *sec.ahead;
        std::lock_guard<std::mutex> lock(a.lock);
        a.wanted = false;
        if (a.filling || a.values.size() != count) return false;
        out.swap(a.values);
        std::vector<double>().swap(a.values);
        return true;
    } else {
        return false;
    }
}

template <class T>
ValueMaker<T> column_maker(std::shared_ptr<const Section> sec, std::size_t k, std::string name) {
    return
        [sec = std::move(sec), k, name = std::move(name)](std::vector<T>& out, std::size_t count) {
            if (!sec->file->unchanged()) return MakeResult::Failed;
            if (take_scale(*sec, k, out, count)) return MakeResult::Made;
            try {
                ft_size_array(out, count);
            } catch (const std::bad_alloc&) {
                sec->file->note_no_memory(name);
                return MakeResult::NoMemory;
            }
            double* scale = scale_beside(*sec, k, count);
            const Walk read = read_column(*sec, k, out.data(), scale);
            if (scale) scale_read(*sec, read == Walk::Done);
            if (read == Walk::NoMemory) {
                sec->file->note_no_memory(name);
                return MakeResult::NoMemory;
            }
            if (read == Walk::Done && sec->file->unchanged()) return MakeResult::Made;
            sec->file->mark_changed();
            return MakeResult::Failed;
        };
}

// Values from .. from + n - 1 of column k into out, read from the file through the section's
// rows, without making the column.
template <class T>
PartReader<T> column_part(std::shared_ptr<const Section> sec, std::size_t k) {
    return [sec = std::move(sec), k](T* out, std::size_t from, std::size_t n) {
        if (!sec->file->unchanged()) return false;
        if (from > sec->points || n > sec->points - from) return false;
        Section::Rows& rows = *sec->rows;
        std::lock_guard<std::mutex> lock(rows.lock);
        const std::size_t at = sec->offsets[k];
        const std::size_t most = std::max<std::size_t>(1, kRowsBytes / sec->point_bytes);
        for (std::size_t done = 0; done < n;) {
            const std::uint64_t p = from + done;
            if (p < rows.from || p >= rows.from + rows.count) {
                const std::size_t count =
                    static_cast<std::size_t>(std::min<std::uint64_t>(most, sec->points - p));
                try {
                    rows.bytes.resize(count * sec->point_bytes);
                } catch (const std::bad_alloc&) {
                    return false;
                }
                rows.count = 0;
                const std::size_t want = count * sec->point_bytes;
                for (std::size_t got = 0; got < want;) {
                    const ssize_t r =
                        pread(sec->file->fd(), rows.bytes.data() + got, want - got,
                              static_cast<off_t>(sec->start + p * sec->point_bytes + got));
                    if (r <= 0) {
                        sec->file->mark_changed();
                        return false;
                    }
                    got += static_cast<std::size_t>(r);
                }
                rows.from = p;
                rows.count = count;
            }
            const std::size_t first = static_cast<std::size_t>(p - rows.from);
            const std::size_t take = std::min(n - done, rows.count - first);
            const char* r = rows.bytes.data() + first * sec->point_bytes + at;
            for (std::size_t i = 0; i < take; i++, r += sec->point_bytes) {
                if constexpr (std::is_same_v<T, Complex>)
                    out[done + i] = Complex{decode(r, sec->swap), decode(r + 8, sec->swap)};
                else
                    out[done + i] = decode(r, sec->swap);
            }
            done += take;
        }
        // What was read must be what the file held at load.
        return sec->file->unchanged();
    };
}

std::shared_ptr<ValueFile> open_again(RawInput& in, const std::string& path) {
    const int fd = fcntl(fileno(in.stream()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    return std::make_shared<ValueFile>(path, fd, st.st_size, st.st_mtim);
}

}  // namespace

bool raw_read_unmade(Session& s, RawInput& in, std::vector<RawColumn>& columns,
                     const std::string& path, const std::function<char()>& named_order,
                     RawUnmadeOrder* order) {
    if (columns.empty() || !in.sized()) return false;
    auto sec = std::make_shared<Section>();
    sec->points = columns.front().want;
    for (const RawColumn& c : columns) {
        if (c.want != sec->points) return false;
        sec->offsets.push_back(sec->point_bytes);
        sec->complex.push_back(c.complex);
        sec->point_bytes += c.complex ? 16 : 8;
    }
    const std::optional<std::uint64_t> left = in.remaining();
    if (sec->points == 0 || !left || sec->points > *left / sec->point_bytes ||
        sec->points > std::uint64_t{INT32_MAX} ||
        sec->points * sec->point_bytes < s.vec.unmade_min_bytes)
        return false;
    sec->start = in.offset();
    sec->file = open_again(in, path);
    if (!sec->file) return false;

    const char forced = named_order();
    if (forced == 'l' || forced == 'b') {
        *order = forced == 'b' ? RawUnmadeOrder::Big : RawUnmadeOrder::Little;
    } else {
        std::optional<RawUnmadeOrder> guessed = guess_order(*sec);
        if (!guessed) return false;
        *order = *guessed;
    }
    if (!in.skip(sec->points * sec->point_bytes)) return false;
    sec->swap = *order != RawUnmadeOrder::Little;
    std::shared_ptr<const Section> shared = sec;
    for (std::size_t k = 0; k < columns.size(); k++) {
        Vector* v = columns[k].vector;
        const std::size_t n = static_cast<std::size_t>(sec->points);
        if (columns[k].complex) {
            v->real_data.clear();
            v->complex_data = VecValues<Complex>::unmade(
                n, column_maker<Complex>(shared, k, v->name), column_part<Complex>(shared, k));
        } else {
            v->complex_data.clear();
            v->real_data = VecValues<double>::unmade(n, column_maker<double>(shared, k, v->name),
                                                     column_part<double>(shared, k));
        }
    }
    s.vec.value_files.push_back(sec->file);
    return true;
}
