#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/variables.h"
#include "rawfile/raw_dialect.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "util/safe_file.h"
#include "util/strings.h"
#include "vectors/types.h"

namespace {

// A finite value whose digits at the chosen precision round past the largest double would read
// back as infinity; it is written with the 17 significant digits that keep it. Only values of
// 1e308 and more can do so, so the check costs nothing for the others.
char* finite_digits(char* first, char* last, double v, int prec) {
    char* end = std::to_chars(first, last, v, std::chars_format::scientific, prec).ptr;
    if (prec >= 16 || !(std::fabs(v) >= 1e308) || !std::isfinite(v)) return end;
    double back = 0.0;
    if (std::from_chars(first, end, back).ec != std::errc::result_out_of_range &&
        std::isfinite(back))
        return end;
    return std::to_chars(first, last, v, std::chars_format::scientific, 16).ptr;
}

constexpr std::size_t kFlushAt = std::size_t{1} << 20;
constexpr int kFastPrecision = 60;  // digits up to which to_chars formats the numbers

// The format separates fields by white space, so a name must not hold any.
std::string field_name(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (!string_is_space(c)) out.push_back(c);
    }
    return out;
}

// The option's value as the option handler took it (limited to what a double can tell).
int precision(const Session& s) { return s.var.rawfileprec >= 0 ? s.var.rawfileprec : 15; }

// Collects the data section and hands it to the file in large writes. Every piece put in is
// small: room for it is made before it is formatted straight into the buffer.
class DataBuffer {
  public:
    DataBuffer(std::FILE* f, int prec) : f_(f), prec_(prec), buf_(kFlushAt + kSlack) {}
    ~DataBuffer() { flush(); }

    void text(const char* t, std::size_t n) {
        if (n > kSlack) {
            flush();
            std::fwrite(t, 1, n, f_);
            return;
        }
        std::memcpy(room(n), t, n);
        used_ += n;
    }
    void text(char c) {
        *room(1) = c;
        used_++;
    }
    void number(double v) {
        if (prec_ > kFastPrecision) {
            std::string t = string_printf("%.*e", prec_, v);
            text(t.data(), t.size());
            return;
        }
        char* p = room(kNumberRoom);
        used_ += static_cast<std::size_t>(finite_digits(p, p + kNumberRoom, v, prec_) - p);
    }
    void index(int j) {
        char* p = room(16);
        *p = ' ';
        std::to_chars_result r = std::to_chars(p + 1, p + 16, j);
        used_ += static_cast<std::size_t>(r.ptr - p);
    }
    // Room for n bytes at the end of the buffer, filled up to the pointer handed to commit.
    char* reserve(std::size_t n) {
        if (used_ + n > buf_.size()) {
            flush();
            if (n > buf_.size()) buf_.resize(n);
        }
        return buf_.data() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }
    void flush() {
        if (used_ > 0) std::fwrite(buf_.data(), 1, used_, f_);
        used_ = 0;
    }

  private:
    static constexpr std::size_t kSlack = 4096;
    static constexpr std::size_t kNumberRoom = 96;  // a double at kFastPrecision digits

    char* room(std::size_t n) {
        if (used_ + n > buf_.size()) flush();
        return buf_.data() + used_;
    }

    std::FILE* f_;
    int prec_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

void write_options(Session& s, std::FILE* f, const Plot* plot) {
    for (const Variable& v : plot->options) {
        if (string_eq_nocase(v.name, kByteOrderOption)) continue;  // the writer's own
        if (v.type == VAR_BOOL) {
            out_fprintf(s, f, "Option: %s\n", v.name.c_str());
            continue;
        }
        out_fprintf(s, f, "Option: %s = ", v.name.c_str());
        if (v.type == VAR_LIST) out_fprintf(s, f, "( ");
        out_fprintf(s, f, "%s", wlist_join(cp_varwl(s, v)).c_str());
        if (v.type == VAR_LIST) out_fprintf(s, f, " )");
        out_fprintf(s, f, "\n");
    }
}

void write_entry(Session& s, std::FILE* f, int position, const Vector* v, const Vector* scale,
                 const std::vector<Vector*>& written) {
    const char* type = type_name(s, v->type);
    out_fprintf(s, f, " %d %s %s", position, field_name(v->name).c_str(), type ? type : "notype");
    if (v->flags & FLAG_MIN_SET) out_fprintf(s, f, " min=%e", v->min_value);
    if (v->flags & FLAG_MAX_SET) out_fprintf(s, f, " max=%e", v->max_value);
    if (!v->default_color.empty()) out_fprintf(s, f, " color=%s", v->default_color.c_str());
    if (v->grid_type != GridType::None)
        out_fprintf(s, f, " grid=%d", static_cast<int>(v->grid_type));
    if (v->plot_type != PlotType::Lines)
        out_fprintf(s, f, " plot=%d", static_cast<int>(v->plot_type));
    // A scale of its own is named so that the reader restores it; one that is not written
    // would only draw an error when the file is read.
    if (v->scale && v->scale != scale) {
        for (const Vector* w : written) {
            if (w == v->scale) {
                out_fprintf(s, f, " scale=%s", field_name(w->name).c_str());
                break;
            }
        }
    }
    if (v->num_dims >= 2) {
        out_fprintf(s, f, " dims=");
        for (int k = 0; k < v->num_dims && k < kMaxDims; k++) {
            out_fprintf(s, f, k == 0 ? "%d" : ",%d", v->dims[k]);
        }
    }
    out_fprintf(s, f, "\n");
}

// The values of one vector as the writer reads them, a block of points at a time: straight
// from its array, or, while they wait unmade in their file, read from there block by block,
// so that writing a plot never makes its vectors (nor holds more than a block of each).
class Column {
  public:
    explicit Column(const Vector* v) : v_(v), real_(v->is_real()) {
        parts_ = real_ ? v->real_data.reads_in_parts() : v->complex_data.reads_in_parts();
        if (parts_) return;
        if (real_)
            re_ = v->real_data.data();
        else
            cx_ = v->complex_data.data();
    }
    bool real() const { return real_; }
    // Makes points from .. from + n - 1 readable; false when they cannot be had.
    bool load(std::size_t from, std::size_t n) {
        if (!parts_) return true;
        base_ = from;
        if (real_) {
            re_block_.resize(n);
            re_ = re_block_.data();
            return v_->real_data.read_part(from, n, re_block_.data());
        }
        cx_block_.resize(n);
        cx_ = cx_block_.data();
        return v_->complex_data.read_part(from, n, cx_block_.data());
    }
    double re(std::size_t i) const { return re_[i - base_]; }
    const Complex& cx(std::size_t i) const { return cx_[i - base_]; }

  private:
    const Vector* v_;
    bool real_;
    bool parts_ = false;
    std::size_t base_ = 0;  // the point the values pointed to start with
    const double* re_ = nullptr;
    const Complex* cx_ = nullptr;
    std::vector<double> re_block_;
    std::vector<Complex> cx_block_;
};

// Points a block holds: about a megabyte of values over all the vectors.
std::size_t block_points(const std::vector<Column>& cols) {
    std::size_t bytes = 0;
    for (const Column& c : cols) bytes += c.real() ? 8 : 16;
    return std::clamp<std::size_t>((std::size_t{1} << 20) / std::max<std::size_t>(bytes, 1), 64,
                                   65536);
}

// One point of text data, formatted straight into the buffer: the index line, one line per
// vector, and the empty line that ends the point.
char* text_point(char* p, int j, const std::vector<Column>& cols, bool real, int prec) {
    *p++ = ' ';
    p = std::to_chars(p, p + 16, j).ptr;
    for (const Column& v : cols) {
        std::size_t i = static_cast<std::size_t>(j);
        *p++ = '\t';
        if (v.real()) {
            p = finite_digits(p, p + 96, v.re(i), prec);
            if (!real) {
                std::memcpy(p, ",0.0", 4);
                p += 4;
            }
        } else {
            const Complex& c = v.cx(i);
            p = finite_digits(p, p + 96, c.re, prec);
            *p++ = ',';
            p = finite_digits(p, p + 96, c.im, prec);
        }
        *p++ = '\n';
    }
    *p++ = '\n';
    return p;
}

// One point of binary data: each value as little-endian doubles, 16 bytes each in a complex
// plot (a real vector's imaginary part is 0.0).
char* binary_point(char* p, int j, const std::vector<Column>& cols, bool real) {
    auto put = [&p](double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        std::memcpy(p, &bits, 8);
        p += 8;
    };
    std::size_t i = static_cast<std::size_t>(j);
    for (const Column& v : cols) {
        if (v.real()) {
            put(v.re(i));
            if (!real) put(0.0);
        } else {
            put(v.cx(i).re);
            put(v.cx(i).im);
        }
    }
    return p;
}

// False when values waiting in their file could not be read (it changed since the load).
bool write_data(std::FILE* f, const std::vector<const Vector*>& vecs, int points, bool real,
                bool binary, int prec) {
    DataBuffer out(f, prec);
    out.text(binary ? "Binary:\n" : "Values:\n", 8);
    std::vector<Column> cols;
    cols.reserve(vecs.size());
    for (const Vector* v : vecs) cols.emplace_back(v);
    const std::size_t block = block_points(cols);
    // Room for the largest point: every number at kFastPrecision digits, plus the separators.
    std::size_t point_room = 32 + vecs.size() * (2 * 96 + 8);
    bool fast = !binary && prec <= kFastPrecision;
    for (int j = 0; j < points; j++) {
        const std::size_t at = static_cast<std::size_t>(j);
        if (at % block == 0) {
            const std::size_t n = std::min(block, static_cast<std::size_t>(points) - at);
            for (Column& c : cols) {
                if (!c.load(at, n)) return false;
            }
        }
        if (binary) {
            out.commit(binary_point(out.reserve(point_room), j, cols, real));
            continue;
        }
        if (fast) {
            out.commit(text_point(out.reserve(point_room), j, cols, real, prec));
            continue;
        }
        out.index(j);
        for (const Column& v : cols) {
            std::size_t i = static_cast<std::size_t>(j);
            double re = v.real() ? v.re(i) : v.cx(i).re;
            double im = v.real() ? 0.0 : v.cx(i).im;
            out.text('\t');
            out.number(re);
            if (!real && v.real()) {
                out.text(",0.0", 4);
            } else if (!real) {
                out.text(',');
                out.number(im);
            }
            out.text('\n');
        }
        out.text('\n');
    }
    return true;
}

// The folder part of a path, "." for a bare name.
void report_failure(Session& s, const RawOutput& out, int err) {
    out_errorf(s, s.cp.err_stream, "%s: %s\n", out.path.c_str(), std::strerror(err));
    out_command_failed(s);
}

// Notes the first failure of the stream.
void check_stream(RawOutput& out) {
    if (out.error == 0 && std::ferror(out.file)) out.error = errno ? errno : EIO;
}

}  // namespace

RawOutput::~RawOutput() {
    if (file) {
        std::fclose(file);
        replace.fd = -1;  // closed with the stream; replace removes the temporary file
    }
}

std::unique_ptr<RawOutput> raw_open(Session& s, const std::string& path, bool append) {
    auto out = std::make_unique<RawOutput>();
    out->path = path;
    out->append = append;
    errno = 0;
    if (append) {
        // Appending goes to the end of the file itself; a failure cuts it back to its old length.
        out->replace.target = file_link_target(path);
        struct stat st {};
        if (stat(out->replace.target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out->old_length = st.st_size;
        out->file = std::fopen(out->replace.target.c_str(), "ab");
    } else if (file_replace_open(out->replace, path)) {
        out->file = fdopen(out->replace.fd, "wb");
    }
    if (!out->file) {
        report_failure(s, *out, errno ? errno : EIO);
        return nullptr;
    }
    return out;
}

void raw_write_plot(Session& s, RawOutput& out, Plot* plot, bool binary, const RawValues* values) {
    if (out.error != 0) return;
    std::FILE* f = out.file;
    errno = 0;
    // The list order is the reverse of the storage order: the scale goes to the back.
    Vector* scale = plot->scale;
    if (!scale && !plot->vectors.empty()) scale = plot->vectors.back().get();
    for (std::size_t i = 0; i < plot->vectors.size(); i++) {
        if (plot->vectors[i].get() == scale) {
            std::unique_ptr<Vector> v = std::move(plot->vectors[i]);
            plot->vectors.erase(plot->vectors.begin() + static_cast<long>(i));
            plot->vectors.push_back(std::move(v));
            break;
        }
    }
    auto values_of = [values](const Vector* v) {
        if (!values) return v;
        auto found = values->find(v);
        return found == values->end() ? v : found->second;
    };
    // A stand-in holds no values: the vector that holds them has the length.
    int points = scale ? values_of(scale)->readable_length() : 0;
    std::vector<Vector*> vecs;
    std::vector<const Vector*> data;
    bool real = true;
    for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend(); ++it) {
        Vector* v = it->get();
        const Vector* d = values_of(v);
        const int length = d->readable_length();
        if (length != points || d->is_real() != v->is_real()) {
            out_errorf(s, s.cp.err_stream, "Warning: %s has %d points, not %d: not written\n",
                       v->name.c_str(), length, points);
            continue;
        }
        if (v->flags & FLAG_COMPLEX) real = false;
        vecs.push_back(v);
        data.push_back(d);
    }

    out_fprintf(s, f, "Title: %s\n", plot->title.c_str());
    out_fprintf(s, f, "Date: %s\n", plot->date.c_str());
    out_fprintf(s, f, "Plotname: %s\n", plot->analysis_name.c_str());
    if (!plot->step.empty()) out_fprintf(s, f, "Step: %s\n", plot->step.c_str());
    out_fprintf(s, f, "Flags: %s\n", real ? "real" : "complex");
    out_fprintf(s, f, "No. Variables: %d\n", static_cast<int>(vecs.size()));
    out_fprintf(s, f, "No. Points: %d\n", points);
    for (const Word& w : plot->commands) out_fprintf(s, f, "Command: %s\n", w.text.c_str());
    write_options(s, f, plot);
    // Values go out little-endian on every machine (see write_data).
    if (binary) out_fprintf(s, f, "Option: %s = little\n", kByteOrderOption);
    // The first entry shares the keyword's line; without entries the line still ends, or the
    // data keyword would be lost on it.
    out_fprintf(s, f, vecs.empty() ? "Variables:\n" : "Variables:");
    for (std::size_t i = 0; i < vecs.size(); i++) {
        write_entry(s, f, static_cast<int>(i), vecs[i], scale, vecs);
    }
    // Values that waited in a file which changed during the write: the file is not put in
    // place (the change is reported after the command).
    if (!write_data(f, data, points, real, binary, precision(s)) && out.error == 0) out.error = EIO;
    check_stream(out);
}

bool raw_close(Session& s, std::unique_ptr<RawOutput> out) {
    errno = 0;
    if (std::fflush(out->file) != 0) check_stream(*out);
    if (out->error == 0 && std::ferror(out->file)) out->error = errno ? errno : EIO;
    // The stream owns the descriptor: closing it is the first half of the commit.
    std::FILE* f = out->file;
    out->file = nullptr;
    out->replace.fd = -1;
    if (std::fclose(f) != 0 && out->error == 0) out->error = errno ? errno : EIO;
    if (out->error == 0 && !file_replace_commit(out->replace)) out->error = errno ? errno : EIO;
    if (out->error == 0) return true;
    if (out->old_length >= 0 && truncate(out->replace.target.c_str(), out->old_length) != 0) {
        // The appended part stays; the report below still says the write failed.
    }
    report_failure(s, *out, out->error);
    return false;  // the destructor removes the temporary file
}

void raw_write(Session& s, const std::string& path, Plot* plot, bool append, bool binary) {
    std::unique_ptr<RawOutput> out = raw_open(s, path, append);
    if (!out) return;
    raw_write_plot(s, *out, plot, binary);
    raw_close(s, std::move(out));
}
