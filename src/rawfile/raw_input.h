// Block-buffered input for the rawfile reader: header lines of bounded length, scanned numbers
// and raw bytes, all served from one large buffer refilled by whole blocks.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

class LoadProgress;

class RawInput {
  public:
    // Takes a stream open for binary reading; does not close it.
    explicit RawInput(std::FILE* stream, std::size_t block = std::size_t{1} << 20);

    // The next line as the fixed 512-byte line buffer reads it: through the newline, or the
    // first 511 bytes of a longer line, or what is left at the end. False at the end.
    bool read_line(std::string_view* line);

    // Makes at least want bytes available unless the file ends first; yields available().
    std::size_t fill(std::size_t want);
    // As fill, for a regular file read by several threads at once (the stream is moved past
    // what they read); falls back to fill wherever that cannot be done.
    std::size_t fill_parallel(std::size_t want, unsigned threads);
    // For a regular file read elsewhere (pread): moves the cursor n bytes on, past what is
    // buffered by seeking the stream. False (nothing moved) when that cannot be done.
    bool skip(std::uint64_t n);
    // Told of every read as it is made; when it asks for the load to stop, the input ends
    // after what is buffered already (cancelled() then says so).
    void set_progress(LoadProgress* progress) { progress_ = progress; }
    bool cancelled() const { return cancelled_; }
    std::size_t available() const { return end_ - pos_; }
    const char* cursor() const { return buf_.data() + pos_; }
    const char* limit() const { return buf_.data() + end_; }
    void advance(std::size_t n) { pos_ += n; }
    void set_cursor(const char* p) { pos_ = static_cast<std::size_t>(p - buf_.data()); }
    bool at_end() { return available() == 0 && fill(1) == 0; }
    bool exhausted() const { return eof_; }

    // Skips white space; false when the input ends first.
    bool skip_space();

    // Bytes not yet consumed, when the stream's size is known (a regular file).
    std::optional<std::uint64_t> remaining() const;
    // The system error of a failed read, or 0.
    int error() const { return error_; }

    // Where the cursor stands in the input, and where the buffer begins.
    std::uint64_t offset() const { return read_total_ - available(); }
    std::uint64_t buffer_offset() const { return read_total_ - end_; }
    const char* buffer() const { return buf_.data(); }
    std::FILE* stream() const { return stream_; }
    bool sized() const { return size_.has_value(); }
    // Newlines in the bytes dropped from the buffer; counted only for input of unknown size
    // (a regular file is counted again from its start when a line number is wanted).
    std::uint64_t dropped_newlines() const { return dropped_newlines_; }

  private:
    // After a read: tells the progress, and ends the input when it asks to stop.
    void note_read();

    std::FILE* stream_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    std::uint64_t read_total_ = 0;
    std::optional<std::uint64_t> size_;
    std::uint64_t dropped_newlines_ = 0;
    LoadProgress* progress_ = nullptr;
    bool cancelled_ = false;
};

// The six white-space bytes of the C locale, tested inline in the data loops.
inline bool raw_is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Number scanning as the C formats " %d" and " %lf" read: the cursor is at a non-blank byte.
// Each yields the end of what it read, or null (nothing consumed) when no number stands there.
const char* raw_scan_int(const char* p, const char* end);
const char* raw_scan_double_slow(const char* p, const char* end, double* value);

// The plain decimal forms go straight to from_chars; signs, hexadecimal and values out of range
// take the slow path.
inline const char* raw_scan_double(const char* p, const char* end, double* value) {
    const char* d = (p < end && *p == '-') ? p + 1 : p;
    if (end - d >= 2 && *d >= '0' && *d <= '9' && !(d[0] == '0' && (d[1] == 'x' || d[1] == 'X'))) {
        std::from_chars_result r = std::from_chars(p, end, *value);
        if (r.ec == std::errc()) return r.ptr;
    }
    return raw_scan_double_slow(p, end, value);
}
