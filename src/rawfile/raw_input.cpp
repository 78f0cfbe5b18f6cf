/*
 * Keeps a window of the input in buf_: unread bytes lie between pos_ and end_, and read_total_ is
 * the input offset of end_. The line and white-space readers consume from that window and call
 * fill when it runs low, which moves the unread bytes to the front and may enlarge the buffer.
 * fill_parallel and skip work on the file itself, so they first check that the stream stands at
 * read_total_. The number scanners at the end work on plain pointer pairs and never refill.
 */
#include "rawfile/raw_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "util/load_progress.h"
#include "util/strings.h"

namespace {

constexpr std::size_t kLineLimit = 511;  // a 512-byte line buffer with its terminator

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Overflow and underflow: from_chars leaves the value unset, while " %lf" yields what strtod
// gives (infinity, zero or a subnormal). Rare, so a copy of the token is fine here.
double strtod_token(const char* p, const char* q) {
    // strtod needs a terminated string, which the buffer does not offer.
    std::string token(p, q);
    return std::strtod(token.c_str(), nullptr);
}

}  // namespace

// Input that is no regular file leaves size_ empty, which rules out threaded reads, seeking and
// remaining().
RawInput::RawInput(std::FILE* stream, std::size_t block) : stream_(stream), buf_(block) {
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) {
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
}

// Pointers from cursor() and views from read_line do not survive a call that has to read. Fewer
// than want bytes come back only after the end, a failed read or a cancelled load.
std::size_t RawInput::fill(std::size_t want) {
    if (available() >= want || eof_) return available();
    if (pos_ > 0) {
        if (!size_) dropped_newlines_ += std::count(buf_.data(), buf_.data() + pos_, '\n');
        std::memmove(buf_.data(), buf_.data() + pos_, available());
        end_ -= pos_;
        pos_ = 0;
    }
    if (want > buf_.size()) buf_.resize(want);
    while (end_ < want && !eof_) {
        // Asks for all the free room, not just the missing bytes, so that small requests are
        // served from whole blocks.
        std::size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, stream_);
        end_ += n;
        read_total_ += n;
        if (n == 0) {
            if (std::ferror(stream_)) error_ = errno ? errno : EIO;
            eof_ = true;
        } else {
            note_read();
        }
    }
    return available();
}

void RawInput::note_read() {
    if (progress_ && !cancelled_ && !progress_->advance(read_total_)) {
        cancelled_ = true;
        eof_ = true;
    }
}

std::size_t RawInput::fill_parallel(std::size_t want, unsigned threads) {
    if (available() >= want || eof_ || !size_ || threads < 2) return fill(want);
    off_t at = ftello(stream_);
    // The slices are placed relative to the stream position, so it must be the offset right behind
    // the buffered bytes.
    if (at < 0 || static_cast<std::uint64_t>(at) != read_total_) return fill(want);
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, available());
        end_ -= pos_;
        pos_ = 0;
    }
    if (want > buf_.size()) buf_.resize(want);
    std::uint64_t in_file = *size_ > read_total_ ? *size_ - read_total_ : 0;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want - end_, in_file));
    if (n == 0) return fill(want);
    // Each thread reads its own slice with pread, which leaves the stream where it is; the
    // stream is moved past the bytes only when every slice came in whole.
    const int fd = fileno(stream_);
    char* dst = buf_.data() + end_;
    // One char per thread: the bits of a vector<bool> share bytes, and threads setting them would
    // race.
    std::vector<char> whole(threads, 0);
    auto work = [&](unsigned t) {
        std::size_t from = n / threads * t;
        // The last slice takes the remainder: 10 bytes for 4 threads split into 0-2, 2-4, 4-6 and
        // 6-10.
        std::size_t to = t + 1 == threads ? n : n / threads * (t + 1);
        while (from < to) {
            ssize_t got = pread(fd, dst + from, to - from, at + static_cast<off_t>(from));
            if (got <= 0) return;
            from += static_cast<std::size_t>(got);
        }
        whole[t] = 1;
    };
    std::vector<std::thread> pool;
    unsigned started = 1;
    try {
        for (; started < threads; started++) pool.emplace_back(work, started);
    } catch (const std::system_error&) {
        // When no more threads can be started, the calling thread reads their slices itself.
        for (unsigned t = started; t < threads; t++) work(t);
    }
    work(0);
    for (std::thread& t : pool) t.join();
    bool all = std::all_of(whole.begin(), whole.end(), [](char c) { return c != 0; });
    // end_ has not moved yet, so fill simply reads the same bytes again over a partial result.
    if (!all || fseeko(stream_, static_cast<off_t>(n), SEEK_CUR) != 0) return fill(want);
    end_ += n;
    read_total_ += n;
    note_read();
    return fill(want);
}

bool RawInput::skip(std::uint64_t n) {
    if (n <= available()) {
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    if (!size_) return false;
    off_t at = ftello(stream_);
    if (at < 0 || static_cast<std::uint64_t>(at) != read_total_) return false;
    const std::uint64_t beyond = n - available();
    // Compared by subtraction, so that the sum passed to fseeko cannot overflow off_t.
    if (beyond > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - read_total_ ||
        fseeko(stream_, static_cast<off_t>(read_total_ + beyond), SEEK_SET) != 0)
        return false;
    read_total_ += beyond;
    pos_ = end_ = 0;
    // The end may have been met before the seek, so it is forgotten; a cancelled load stays ended.
    eof_ = cancelled_;
    note_read();
    return true;
}

// The view points into the buffer and holds only until the next read.
bool RawInput::read_line(std::string_view* line) {
    if (fill(kLineLimit) == 0) return false;
    std::size_t n = std::min(available(), kLineLimit);
    const char* start = cursor();
    const void* nl = std::memchr(start, '\n', n);
    if (nl) n = static_cast<std::size_t>(static_cast<const char*>(nl) - start) + 1;
    *line = std::string_view(start, n);
    pos_ += n;
    return true;
}

bool RawInput::skip_space() {
    // cursor() and limit() are fetched anew each round because fill may have moved the buffer.
    for (;;) {
        const char* p = cursor();
        const char* e = limit();
        while (p < e && raw_is_space(*p)) p++;
        set_cursor(p);
        if (p < e) return true;
        if (fill(1) == 0) return false;
    }
}

std::optional<std::uint64_t> RawInput::remaining() const {
    if (!size_) return std::nullopt;
    std::uint64_t in_file = *size_ > read_total_ ? *size_ - read_total_ : 0;
    return in_file + available();
}

const char* raw_scan_int(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) p++;
    const char* digits = p;
    while (p < end && is_digit(*p)) p++;
    return p == digits ? nullptr : p;
}

const char* raw_scan_double_slow(const char* p, const char* end, double* value) {
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        p++;
        // from_chars accepts a minus itself, so without this test "+-5" would read as a number.
        if (p < end && (*p == '+' || *p == '-')) return nullptr;
    }
    double v = 0.0;
    std::from_chars_result r;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        r = std::from_chars(p + 2, end, v, std::chars_format::hex);
        if (r.ec == std::errc::invalid_argument) {
            // "0x" without hex digits reads as the number 0.
            r.ptr = p + 1;
            r.ec = std::errc();
            v = 0.0;
        }
    } else {
        r = std::from_chars(p, end, v, std::chars_format::general);
        if (r.ec == std::errc::invalid_argument) return nullptr;
    }
    // strtod sees the sign as well: "-1e400" gives minus infinity, abs drops the sign and the next
    // line restores it.
    if (r.ec == std::errc::result_out_of_range) v = std::abs(strtod_token(start, r.ptr));
    *value = negative ? -v : v;
    return r.ptr;
}
