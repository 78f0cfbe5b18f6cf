#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "interp/interp.h"
#include "interp/variables.h"
#include "rawfile/raw_data.h"
#include "rawfile/raw_dialect.h"
#include "rawfile/raw_entry.h"
#include "rawfile/raw_input.h"
#include "rawfile/raw_unmade.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/load_progress.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/types.h"

namespace {

enum PlotFlag : unsigned { kFlagReal = 1, kFlagComplex = 2 };

// The interpreter streams point at the standard streams while a file loads, and a control
// level of its own is open; both are undone however the load ends.
class LoadScope {
  public:
    explicit LoadScope(Session& s)
        : s_(s), in_(s.cp.in_stream), out_(s.cp.out_stream), err_(s.cp.err_stream) {
        s.cp.in_stream = stdin;
        s.cp.out_stream = stdout;
        s.cp.err_stream = stderr;
        pushed_ = cp_pushlevel(s);
    }
    ~LoadScope() {
        if (pushed_) cp_poplevel(s_);
        s_.cp.in_stream = in_;
        s_.cp.out_stream = out_;
        s_.cp.err_stream = err_;
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    // False when no control level could be had: the file's commands are then not run.
    bool pushed() const { return pushed_; }

  private:
    Session& s_;
    bool pushed_ = false;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
};

// The front end's progress is told of the load from its start to its end, however it ends.
class ProgressScope {
  public:
    ProgressScope(LoadProgress* progress, RawInput& in, const std::string& path)
        : progress_(progress) {
        if (!progress_) return;
        struct stat st;
        const bool sized = fstat(fileno(in.stream()), &st) == 0 && S_ISREG(st.st_mode);
        progress_->begin(path, sized ? static_cast<std::uint64_t>(st.st_size) : 0);
        in.set_progress(progress_);
    }
    ~ProgressScope() {
        if (progress_) progress_->end();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    LoadProgress* progress_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The value of a keyword line: after the keyword's words and the white space that follows.
std::string_view value_after(std::string_view line, int words) {
    std::size_t i = 0;
    for (int w = 0; w < words; w++) {
        while (i < line.size() && string_is_space(line[i])) i++;
        while (i < line.size() && !string_is_space(line[i])) i++;
    }
    while (i < line.size() && string_is_space(line[i])) i++;
    return line.substr(i);
}

// The same, ended before the newline and a carriage return before it.
std::string_view rest_of_line(std::string_view line, int words = 1) {
    std::string_view v = value_after(line, words);
    if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
    if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
    return v;
}

// At most the first 60 characters of a line, without its line end, control characters shown
// as '?', for a report that names the line.
std::string line_excerpt(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::string out;
    for (std::size_t i = 0; i < line.size() && out.size() < 60; i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        out.push_back(c < 0x20 && c != '\t' ? '?' : c == 0x7F ? '?' : static_cast<char>(c));
    }
    return out;
}

// The leading decimal digits of a count, in 64 bits, saturating.
std::uint64_t count_value(std::string_view v) {
    std::uint64_t n = 0;
    for (char c : v) {
        if (!string_is_digit(c)) break;
        unsigned d = static_cast<unsigned>(c - '0');
        n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
    }
    return n;
}

bool is_blank_line(std::string_view line) {
    for (char c : line) {
        if (!string_is_space(c)) return false;
    }
    return true;
}

// A "Command:" line that only names the version of its writer: "version" and plain words.
bool is_version_line(std::string_view cmd) {
    std::string_view rest = cmd;
    if (!string_has_prefix("version", rest)) return false;
    rest.remove_prefix(7);
    if (rest.empty() || !string_is_space(rest.front())) return false;
    bool word = false;
    for (char c : rest) {
        bool plain = string_is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     c == '.' || c == '-' || c == '_' || c == '+';
        if (plain) {
            word = true;
        } else if (!string_is_space(c)) {
            return false;
        }
    }
    return word;
}

class Reader {
  public:
    Reader(Session& s, RawInput& in, bool may_run, const std::string& path)
        : s_(s), in_(in), may_run_(may_run), path_(path) {}

    // False when the load is abandoned (nothing is to be returned).
    bool run();
    std::vector<std::unique_ptr<Plot>>& plots() { return plots_; }

  private:
    bool read_lines();
    bool next_line(std::string_view* line);
    bool header_line(std::string_view line);
    bool other_line(std::string_view line);
    bool strange(std::string_view line, std::uint64_t offset);
    void offset_line(std::string_view line);
    bool read_section(bool binary, const RawLayout& layout);
    void settle_byte_order(const RawLayout& layout);
    void weak_byte_order(const RawLayout& layout);
    char named_byte_order();
    void byte_order_option(const Variable& v);
    void unmark_times();
    void add_offset();
    void dialect(std::string feature);
    void start_plot(std::string_view name);
    void finish_plot();
    void flags_line(std::string_view line);
    void command_line(std::string_view line);
    void option_line(std::string_view line);
    bool variables_line(std::string_view line);
    bool data_line(bool binary);
    void resolve_scales();
    void drop_unfilled(Plot* plot);
    bool cancel();
    void report(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Session& s_;
    RawInput& in_;
    bool may_run_;
    const std::string& path_;
    std::vector<std::unique_ptr<Plot>> plots_;  // file order
    Plot* cur_ = nullptr;
    std::string title_ = "default title";
    std::optional<std::string> date_;
    unsigned flags_ = 0;
    std::uint64_t num_vars_ = 0;
    std::uint64_t num_points_ = 0;
    std::vector<RawColumn> columns_;     // vectors of the current plot, in section order
    std::vector<RawEntryScale> scales_;  // "scale=" names not yet resolved
    bool has_data_ = false;              // the current plot's data section was read
    bool data_clean_ = false;            // and every value of it could be read
    // The section was left in the file, its vectors to be made on first use, in this order.
    std::optional<RawUnmadeOrder> unmade_;
    std::optional<char> named_order_;  // the byte order named for the section, once asked
    std::size_t filled_ = 0;           // columns that the last data section filled
    WordList held_commands_;           // "Command:" lines waiting for the next plot
    std::string held_step_;            // a "Step:" line before its plot's "Plotname:"

    // Other writers' rawfiles.
    bool utf16_ = false;                // the header is UTF-16
    bool utf16_big_ = false;            // ... big-endian UTF-16
    std::string utf16_line_;            // the last header line read from it, as UTF-8
    std::uint64_t line_offset_ = 0;     // where the last header line began
    std::vector<std::string> dialect_;  // what of other writers was met, for the note
    bool double_values_ = false;        // "double" flag of the current plot
    bool fastaccess_ = false;           // "fastaccess" flag of the current plot
    bool other_writer_plot_ = false;    // an "Offset:" line or a UTF-16 header
    double scale_offset_ = 0.0;         // "Offset:" of the current plot
    char file_byte_order_ = 0;          // 'l' or 'b' as the plot's writer said, else 0
    // A plot of the file was read big-endian on strong evidence; the plots read before it
    // that would read soundly swapped but told too little by themselves wait here for that.
    bool file_big_endian_ = false;
    struct PendingSwap {
        Plot* plot;
        std::vector<RawColumn> columns;
        RawLayout layout;
    };
    std::vector<PendingSwap> pending_swaps_;
    std::optional<std::uint64_t> trailing_;  // offset of the first stray line after the data
    std::string trailing_text_;
    bool cut_by_cancel_ = false;  // the load was cancelled in the current plot's data
};

void Reader::dialect(std::string feature) {
    if (std::find(dialect_.begin(), dialect_.end(), feature) == dialect_.end())
        dialect_.push_back(std::move(feature));
}

bool Reader::next_line(std::string_view* line) {
    line_offset_ = in_.offset();
    if (!utf16_) return in_.read_line(line);
    if (!raw_read_line_utf16(in_, &utf16_line_, utf16_big_)) return false;
    *line = utf16_line_;
    return true;
}

void Reader::report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    // A cancelled load says nothing of what its cut left half-read.
    if (in_.cancelled()) return;
    out_errorf(s_, s_.cp.err_stream, "%s", text.c_str());
}

// One note names what of other writers' files was met, however the load ends.
bool Reader::run() {
    bool ok = read_lines();
    if (!dialect_.empty()) {
        std::string list;
        for (const std::string& f : dialect_) list += (list.empty() ? "" : ", ") + f;
        report("Note: rawfile dialect of another writer: %s\n", list.c_str());
    }
    return ok;
}

bool Reader::read_lines() {
    const RawHeaderText text = raw_header_text(in_);
    if (text != RawHeaderText::Bytes) {
        utf16_ = true;
        utf16_big_ = text == RawHeaderText::Utf16Be;
        dialect(utf16_big_ ? "UTF-16 big-endian header" : "UTF-16 header");
    }
    std::string_view line;
    while (next_line(&line)) {
        if (trailing_) {
            if (raw_is_keyword_line(line)) return strange(trailing_text_, *trailing_);
            continue;
        }
        if (!header_line(line)) return false;
    }
    // A cancelled load ends its input after what was read already; that is read as usual.
    if (in_.cancelled()) return cancel();
    if (trailing_) {
        report("Warning: text after the last data section ignored, from line %llu on\n",
               static_cast<unsigned long long>(raw_line_number(in_, *trailing_)));
    }
    if (in_.error()) {
        report("Error: reading the rawfile failed: %s\n", std::strerror(in_.error()));
        return false;
    }
    if (cur_) {
        for (Word& w : held_commands_) cur_->commands.push_back(std::move(w));
    }
    finish_plot();
    return true;
}

bool Reader::header_line(std::string_view line) {
    auto is = [line](const char* keyword) { return string_prefix_nocase(keyword, line); };
    if (is_blank_line(line)) return true;
    if (is("Title:")) {
        title_ = std::string(rest_of_line(line));
    } else if (is("Date:")) {
        date_ = std::string(rest_of_line(line));
    } else if (is("Plotname:")) {
        start_plot(rest_of_line(line));
    } else if (is("Flags:")) {
        flags_line(line);
    } else if (is("No. Variables:")) {
        num_vars_ = count_value(value_after(line, 2));
    } else if (is("No. Points:")) {
        num_points_ = count_value(value_after(line, 2));
    } else if (is("Command:")) {
        command_line(line);
    } else if (is("Option:")) {
        option_line(line);
    } else if (is("Step:")) {
        // A stepped run's parameters: within a plot's header they are its own, before one
        // they wait for it.
        std::string step(rest_of_line(line));
        if (cur_ && !has_data_)
            cur_->step = std::move(step);
        else
            held_step_ = std::move(step);
    } else if (is("Variables:")) {
        return variables_line(line);
    } else if (is("Values:") || is("Binary:")) {
        return data_line(line[0] != 'V' && line[0] != 'v');
    } else {
        return other_line(line);
    }
    return true;
}

// Keywords of other writers, and the lines no keyword begins: stray text after a data section
// is passed over when no header line follows it; anything else aborts the load.
bool Reader::other_line(std::string_view line) {
    auto is = [line](const char* keyword) { return string_prefix_nocase(keyword, line); };
    for (const char* k : {"Version:", "Backannotation:", "Output:"}) {
        if (is(k)) {
            dialect(std::string(k) + " lines");
            return true;
        }
    }
    if (is("Offset:")) {
        offset_line(line);
        return true;
    }
    if (cur_ && has_data_ && data_clean_) {
        trailing_ = line_offset_;
        trailing_text_ = std::string(line);
        return true;
    }
    return strange(line, line_offset_);
}

bool Reader::strange(std::string_view line, std::uint64_t offset) {
    report("Error: strange line in rawfile -- load aborted\n");
    report("%s:%llu: %s\n", path_.c_str(),
           static_cast<unsigned long long>(raw_line_number(in_, offset)),
           line_excerpt(line).c_str());
    return false;
}

// The value is added to the plot's scale once its data is read.
void Reader::offset_line(std::string_view line) {
    dialect("Offset: lines");
    other_writer_plot_ = true;
    std::string_view v = rest_of_line(line);
    double value = 0.0;
    const char* end = v.data() + v.size();
    const char* q = v.empty() ? nullptr : raw_scan_double(v.data(), end, &value);
    // A non-finite offset would turn the whole scale into NaN or infinity.
    if (!q || (q < end && !string_is_space(*q)) || !std::isfinite(value)) {
        report("Warning: bad offset %.*s\n", static_cast<int>(v.size()), v.data());
        return;
    }
    scale_offset_ = value;
}

void Reader::start_plot(std::string_view name) {
    finish_plot();
    auto plot = std::make_unique<Plot>();
    plot->analysis_name = std::string(name);
    if (!date_) date_ = date_now();
    plot->date = *date_;
    plot->title = title_;
    plot->commands = std::move(held_commands_);
    held_commands_.clear();
    plot->step = std::move(held_step_);
    held_step_.clear();
    cur_ = plot.get();
    plots_.push_back(std::move(plot));
    flags_ = 0;
    num_vars_ = 0;
    num_points_ = 0;
    has_data_ = false;
    filled_ = 0;
    double_values_ = false;
    fastaccess_ = false;
    other_writer_plot_ = utf16_;
    scale_offset_ = 0.0;
    file_byte_order_ = 0;
}

void Reader::flags_line(std::string_view line) {
    std::string_view rest = value_after(line, 1);
    while (std::optional<std::string> word = string_next_token(&rest)) {
        if (string_eq_nocase(*word, "real")) {
            flags_ |= kFlagReal;
        } else if (string_eq_nocase(*word, "complex")) {
            flags_ |= kFlagComplex;
        } else if (string_eq_nocase(*word, "double") || string_eq_nocase(*word, "fastaccess")) {
            bool is_double = string_eq_nocase(*word, "double");
            (is_double ? double_values_ : fastaccess_) = true;
            dialect("flag " + *word);
        } else if (string_eq_nocase(*word, "forward") || string_eq_nocase(*word, "log") ||
                   string_eq_nocase(*word, "linear") || string_eq_nocase(*word, "stepped")) {
            dialect("flag " + *word);
        } else {
            report("Warning: unknown flag %s\n", word->c_str());
        }
    }
}

// A line that stands after a plot's data belongs with the next plot, like one before the
// first plot; the last plot of the file takes what is left over.
void Reader::command_line(std::string_view line) {
    std::string_view cmd = rest_of_line(line);
    if (cur_ && !has_data_) {
        cur_->commands.emplace_back(cmd);
    } else {
        held_commands_.emplace_back(cmd);
    }
    std::string trimmed(cmd);
    while (!trimmed.empty() && string_is_space(trimmed.back())) trimmed.pop_back();
    if (may_run_ && is_version_line(trimmed)) cp_evloop(s_, trimmed);
}

void Reader::option_line(std::string_view line) {
    if (!cur_) {
        report("Error: misplaced Command: line\n");
        return;
    }
    std::optional<WordList> words = cp_lexline(s_, rest_of_line(line));
    if (!words) return;
    std::vector<Variable> vars;
    cp_setparse(s_, *words, &vars);
    for (Variable& v : vars) {
        // The writer's note of its byte order is the reader's to use, not an option of the
        // plot (a copy written as text would carry a false one on).
        if (string_eq_nocase(v.name, kByteOrderOption)) {
            byte_order_option(v);
            continue;
        }
        cur_->options.push_back(std::move(v));
    }
}

void Reader::byte_order_option(const Variable& v) {
    if (v.type == VAR_STRING && string_eq_nocase(cp_trim_dquotes(v.string), "little"))
        file_byte_order_ = 'l';
    else if (v.type == VAR_STRING && string_eq_nocase(cp_trim_dquotes(v.string), "big"))
        file_byte_order_ = 'b';
    else
        report("Warning: unknown byte order %s\n", wlist_join(cp_varwl(s_, v)).c_str());
}

bool Reader::variables_line(std::string_view line) {
    if (!cur_) {
        report("Error: no plot name given\n");
        return false;
    }
    bool complex = (flags_ & kFlagReal) == 0;
    std::string_view entry = rest_of_line(line);
    // Each entry after the first takes a line, so the file's size bounds how many there can
    // be, whatever the header announced.
    std::uint64_t bound = num_vars_;
    if (std::optional<std::uint64_t> left = in_.remaining()) bound = std::min(bound, *left + 1);
    constexpr std::size_t kRecordBytes = sizeof(Vector) + sizeof(RawColumn) + 64;
    if (!mem_fits(static_cast<std::size_t>(std::min<std::uint64_t>(bound, SIZE_MAX)),
                  kRecordBytes)) {
        report("Error: not enough memory for %llu vectors\n",
               static_cast<unsigned long long>(bound));
        return false;
    }
    std::uint64_t made = 0, bad = 0;
    for (; made < num_vars_; made++) {
        if (made > 0 || is_blank_line(entry)) {
            if (!next_line(&entry)) break;
            if (!entry.empty() && entry.back() == '\n') entry.remove_suffix(1);
        }
        auto v = std::make_unique<Vector>();
        v->flags = (complex ? FLAG_COMPLEX : FLAG_REAL) | FLAG_PERMANENT;
        v->plot = cur_;
        std::optional<std::string> scale = raw_parse_entry(s_, entry, made, v.get(), &bad);
        if (bad > kMaxBadEntries) {
            report("Error: %d further bad var lines\n",
                   static_cast<int>(bad - 1 - kShownBadEntries));
            report("Error: too many bad var lines -- load aborted\n");
            return false;
        }
        if (scale) scales_.push_back(RawEntryScale{v.get(), std::move(*scale)});
        columns_.push_back(RawColumn{v.get(), num_points_, complex});
        if (made == 0) cur_->scale = v.get();
        cur_->vectors.push_back(std::move(v));
    }
    if (bad > kShownBadEntries) {
        report("Error: %d further bad var lines\n",
               static_cast<int>(std::min<std::uint64_t>(bad - kShownBadEntries, INT_MAX)));
    }
    if (made < num_vars_) {
        report("Error: rawfile ends in the variables: %llu of %llu entries missing\n",
               static_cast<unsigned long long>(num_vars_ - made),
               static_cast<unsigned long long>(num_vars_));
    }
    return true;
}

// Names are matched in any case; the first vector of a name wins.
void Reader::resolve_scales() {
    if (scales_.empty()) return;
    std::unordered_map<std::string, Vector*> by_name;
    for (const RawColumn& c : columns_) {
        std::string key = c.vector->name;
        string_lower(key);
        by_name.emplace(std::move(key), c.vector);
    }
    for (RawEntryScale& e : scales_) {
        std::string key = e.name;
        string_lower(key);
        auto it = by_name.find(key);
        if (it == by_name.end()) report("Error: no such vector %s\n", e.name.c_str());
        e.vector->scale = it == by_name.end() ? nullptr : it->second;
    }
    scales_.clear();
}

bool Reader::data_line(bool binary) {
    if (!cur_) {
        report("Error: no plot name given\n");
        return false;
    }
    if (!binary && utf16_) {
        report("Error: text data after a UTF-16 header is not read -- load aborted\n");
        return false;
    }
    resolve_scales();
    RawLayout layout;
    layout.float32 = utf16_ && !double_values_;
    layout.fastaccess = fastaccess_;
    for (std::size_t k = 1; k < columns_.size() && layout.float32; k++) {
        if (!columns_[k].complex) {
            dialect("32-bit float values");
            break;
        }
    }
    if (layout.fastaccess) dialect("values vector after vector");
    if (!read_section(binary, layout)) return false;
    // A cancelled load keeps a section that ended before the cut (bytes were left after it,
    // it ended with the file, or it stays in the file); one read up to the last byte read
    // may have been cut short.
    if (in_.cancelled() && !unmade_ && in_.available() == 0 && in_.remaining() != 0u) {
        cut_by_cancel_ = true;
        return true;
    }
    unmark_times();
    if (unmade_ == RawUnmadeOrder::BigGuessed)
        report("Warning: plot %s read as big-endian data\n", cur_->analysis_name.c_str());
    else if (binary && !unmade_)
        settle_byte_order(layout);
    add_offset();
    has_data_ = true;
    filled_ = columns_.size();
    return true;
}

// The option's order, else the plot's own; the option is read (and a bad one reported) once per
// section.
char Reader::named_byte_order() {
    if (!named_order_) {
        named_order_ = raw_endian_option(s_);
        if (!*named_order_) named_order_ = file_byte_order_;
    }
    return *named_order_;
}

bool Reader::read_section(bool binary, const RawLayout& layout) {
    unmade_.reset();
    named_order_.reset();
    // The writers that mark their times or shift their scale are read as they always were.
    if (binary && !layout.float32 && !layout.fastaccess && !other_writer_plot_ &&
        scale_offset_ == 0.0) {
        RawUnmadeOrder order;
        auto named = [this] { return named_byte_order(); };
        if (raw_read_unmade(s_, in_, columns_, path_, named, &order)) {
            unmade_ = order;
            data_clean_ = true;
            return true;
        }
    }
    if (binary && (layout.float32 || layout.fastaccess))
        return raw_read_binary_layout(s_, in_, columns_, layout, &data_clean_);
    return raw_read_data(s_, in_, columns_, binary, &data_clean_);
}

// Values are read little-endian, as this program writes them (and says so in an option line
// the reader honours). Other writers' sections are taken big-endian, with a warning, only on
// strong evidence: a scale of many points that is monotonic only when swapped, and sound values
// then. Subnormal or non-finite values beside a monotonic scale, or one point, are no such
// evidence: those plots are swapped only when another plot of the same file gave it (one
// writer wrote them all), and when they read soundly swapped. The option "rawfileendian"
// forces either order.
void Reader::settle_byte_order(const RawLayout& layout) {
    char order = named_byte_order();
    if (order == 'l') return;
    if (order == 'b') {
        raw_swap_bytes(columns_, layout);
        return;
    }
    if (columns_.empty()) return;
    const RawReading little = raw_check_reading(columns_, layout);
    if (little.plausible()) return;
    const RawColumn& scale = columns_.front();
    const std::size_t points =
        scale.complex ? scale.vector->complex_data.size() : scale.vector->real_data.size();
    if (little.monotonic || points < kByteOrderEvidencePoints) {
        weak_byte_order(layout);
        return;
    }
    raw_swap_bytes(columns_, layout);
    if (raw_check_reading(columns_, layout).plausible()) {
        // The file's writer wrote big-endian: the plots before that said too little follow.
        file_big_endian_ = true;
        for (PendingSwap& p : pending_swaps_) {
            raw_swap_bytes(p.columns, p.layout);
            report("Warning: plot %s read as big-endian data\n", p.plot->analysis_name.c_str());
        }
        pending_swaps_.clear();
        report("Warning: plot %s read as big-endian data\n", cur_->analysis_name.c_str());
        return;
    }
    raw_swap_bytes(columns_, layout);
}

// A section whose reading makes no sense little-endian, yet too little to tell the order by: it
// follows the file's order once another plot has shown it. Sections that the reader changes
// after this (an offset, marked times) are left as read.
void Reader::weak_byte_order(const RawLayout& layout) {
    if (other_writer_plot_ || scale_offset_ != 0.0) return;
    raw_swap_bytes(columns_, layout);
    const bool sound = raw_check_reading(columns_, layout).plausible();
    if (sound && file_big_endian_) {
        report("Warning: plot %s read as big-endian data\n", cur_->analysis_name.c_str());
        return;
    }
    raw_swap_bytes(columns_, layout);
    if (sound) pending_swaps_.push_back(PendingSwap{cur_, columns_, layout});
}

// The writers of "Offset:" lines keep a mark in the sign of a transient's time values.
void Reader::unmark_times() {
    if (columns_.empty() || !other_writer_plot_) return;
    const RawColumn& c = columns_.front();
    if (c.complex || c.vector->type != type_index(s_, "time")) return;
    for (double& d : c.vector->real_data.edit()) d = std::fabs(d);
}

// Those writers mean the offset to be added to the scale.
void Reader::add_offset() {
    if (columns_.empty() || scale_offset_ == 0.0) return;
    const RawColumn& c = columns_.front();
    Vector* v = c.vector;
    if (c.complex) {
        for (Complex& z : v->complex_data.edit()) z.re += scale_offset_;
    } else {
        for (double& d : v->real_data.edit()) d += scale_offset_;
    }
}

// Closes the plot in hand: a plot without data is dropped, so that no vector is left without
// its values; the vectors take the list order of the variable section.
void Reader::finish_plot() {
    if (!cur_) {
        return;
    }
    Plot* plot = cur_;
    cur_ = nullptr;
    scales_.clear();
    if (!has_data_) {
        report("Warning: plot %s has no data, not loaded\n", plot->analysis_name.c_str());
        columns_.clear();
        plots_.pop_back();
        return;
    }
    drop_unfilled(plot);
    columns_.clear();
    for (auto& v : plot->vectors) raw_check_dims(s_, v.get());
    std::reverse(plot->vectors.begin(), plot->vectors.end());
}

// The load was asked to stop: the plots read whole before are kept, the one in hand goes
// unless its data had all been read.
bool Reader::cancel() {
    if (cur_ && (!has_data_ || cut_by_cancel_)) {
        std::erase_if(pending_swaps_, [this](const PendingSwap& p) { return p.plot == cur_; });
        cur_ = nullptr;
        columns_.clear();
        scales_.clear();
        plots_.pop_back();
    }
    finish_plot();
    out_errorf(s_, s_.cp.err_stream, "Warning: loading %s cancelled\n", path_.c_str());
    return true;
}

// Vectors of a variable section that no data section followed have no values: they go, and
// nothing may keep pointing at them.
void Reader::drop_unfilled(Plot* plot) {
    if (filled_ == columns_.size()) return;
    for (std::size_t k = filled_; k < columns_.size(); k++) {
        report("Warning: vector %s has no data, not loaded\n", columns_[k].vector->name.c_str());
    }
    std::unordered_set<const Vector*> gone;
    for (std::size_t k = filled_; k < columns_.size(); k++) gone.insert(columns_[k].vector);
    auto unfilled = [&gone](const Vector* v) { return gone.count(v) != 0; };
    for (auto& v : plot->vectors) {
        if (v->scale && unfilled(v->scale)) v->scale = nullptr;
    }
    if (unfilled(plot->scale)) plot->scale = filled_ > 0 ? columns_.front().vector : nullptr;
    std::erase_if(plot->vectors,
                  [&](const std::unique_ptr<Vector>& v) { return unfilled(v.get()); });
}

// A FIFO's writer may open it a moment after the reader; one that has not come by then is
// taken to be absent.
constexpr int kWriterGraceMs = 1000;

// Opens the rawfile for reading. Every file is opened without waiting (opening a FIFO would
// wait for a writer, and some devices for a line); a FIFO or device is then given a moment for
// data to come, and read with waiting as usual, which for a FIFO without a writer ends at
// once, as an empty file.
std::FILE* open_rawfile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        pollfd waiting{fd, POLLIN, 0};
        poll(&waiting, 1, kWriterGraceMs);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

}  // namespace

std::vector<std::unique_ptr<Plot>> raw_read(Session& s, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(open_rawfile(path));
    if (!file) {
        out_errorf(s, s.cp.err_stream, "%s: %s\n", path.c_str(), std::strerror(errno));
        return {};
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    LoadScope scope(s);
    RawInput in(file.get());
    ProgressScope progress(s.vec.load_progress, in, path);
    Reader reader(s, in, scope.pushed(), path);
    if (!reader.run()) return {};
    std::vector<std::unique_ptr<Plot>> plots = std::move(reader.plots());
    std::reverse(plots.begin(), plots.end());
    return plots;
}
