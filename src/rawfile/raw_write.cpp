#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interp/variables.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/types.h"

namespace {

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

int precision(Session& s) {
    int prec = 0;
    if (cp_getvar(s, "rawfileprec", VAR_NUM, &prec) && prec >= 0) return prec;
    return 15;
}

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
        std::to_chars_result r =
            std::to_chars(p, p + kNumberRoom, v, std::chars_format::scientific, prec_);
        used_ += static_cast<std::size_t>(r.ptr - p);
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

// One point of text data, formatted straight into the buffer: the index line, one line per
// vector, and the empty line that ends the point.
char* text_point(char* p, int j, const std::vector<Vector*>& vecs, bool real, int prec) {
    *p++ = ' ';
    p = std::to_chars(p, p + 16, j).ptr;
    for (const Vector* v : vecs) {
        std::size_t i = static_cast<std::size_t>(j);
        *p++ = '\t';
        if (v->is_real()) {
            p = std::to_chars(p, p + 96, v->real_data[i], std::chars_format::scientific, prec).ptr;
            if (!real) {
                std::memcpy(p, ",0.0", 4);
                p += 4;
            }
        } else {
            const Complex& c = v->complex_data[i];
            p = std::to_chars(p, p + 96, c.re, std::chars_format::scientific, prec).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 96, c.im, std::chars_format::scientific, prec).ptr;
        }
        *p++ = '\n';
    }
    *p++ = '\n';
    return p;
}

// One point of binary data: each value as little-endian doubles, 16 bytes each in a complex
// plot (a real vector's imaginary part is 0.0).
char* binary_point(char* p, int j, const std::vector<Vector*>& vecs, bool real) {
    auto put = [&p](double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        std::memcpy(p, &bits, 8);
        p += 8;
    };
    std::size_t i = static_cast<std::size_t>(j);
    for (const Vector* v : vecs) {
        if (v->is_real()) {
            put(v->real_data[i]);
            if (!real) put(0.0);
        } else {
            put(v->complex_data[i].re);
            put(v->complex_data[i].im);
        }
    }
    return p;
}

void write_data(std::FILE* f, const std::vector<Vector*>& vecs, int points, bool real, bool binary,
                int prec) {
    DataBuffer out(f, prec);
    out.text(binary ? "Binary:\n" : "Values:\n", 8);
    // Room for the largest point: every number at kFastPrecision digits, plus the separators.
    std::size_t point_room = 32 + vecs.size() * (2 * 96 + 8);
    bool fast = !binary && prec <= kFastPrecision;
    for (int j = 0; j < points; j++) {
        if (binary) {
            out.commit(binary_point(out.reserve(point_room), j, vecs, real));
            continue;
        }
        if (fast) {
            out.commit(text_point(out.reserve(point_room), j, vecs, real, prec));
            continue;
        }
        out.index(j);
        for (const Vector* v : vecs) {
            std::size_t i = static_cast<std::size_t>(j);
            double re = v->is_real() ? v->real_data[i] : v->complex_data[i].re;
            double im = v->is_real() ? 0.0 : v->complex_data[i].im;
            out.text('\t');
            out.number(re);
            if (!real && v->is_real()) {
                out.text(",0.0", 4);
            } else if (!real) {
                out.text(',');
                out.number(im);
            }
            out.text('\n');
        }
        out.text('\n');
    }
}

}  // namespace

void raw_write(Session& s, const std::string& path, Plot* plot, bool append, bool binary) {
    const char* mode = append ? (binary ? "ab" : "a") : (binary ? "wb" : "w");
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) {
        out_errorf(s, s.cp.err_stream, "%s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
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
    int points = scale ? scale->length : 0;
    std::vector<Vector*> vecs;
    bool real = true;
    for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend(); ++it) {
        Vector* v = it->get();
        std::size_t held = v->is_real() ? v->real_data.size() : v->complex_data.size();
        if (v->length != points || held < static_cast<std::size_t>(points)) {
            out_errorf(s, s.cp.err_stream, "Warning: %s has %d points, not %d: not written\n",
                       v->name.c_str(), v->length, points);
            continue;
        }
        if (v->flags & FLAG_COMPLEX) real = false;
        vecs.push_back(v);
    }

    out_fprintf(s, f, "Title: %s\n", plot->title.c_str());
    out_fprintf(s, f, "Date: %s\n", plot->date.c_str());
    out_fprintf(s, f, "Plotname: %s\n", plot->analysis_name.c_str());
    out_fprintf(s, f, "Flags: %s\n", real ? "real" : "complex");
    out_fprintf(s, f, "No. Variables: %d\n", static_cast<int>(vecs.size()));
    out_fprintf(s, f, "No. Points: %d\n", points);
    for (const Word& w : plot->commands) out_fprintf(s, f, "Command: %s\n", w.text.c_str());
    write_options(s, f, plot);
    // The first entry shares the keyword's line; without entries the line still ends, or the
    // data keyword would be lost on it.
    out_fprintf(s, f, vecs.empty() ? "Variables:\n" : "Variables:");
    for (std::size_t i = 0; i < vecs.size(); i++) {
        write_entry(s, f, static_cast<int>(i), vecs[i], scale, vecs);
    }
    write_data(f, vecs, points, real, binary, precision(s));
    bool failed = std::ferror(f) != 0;
    int err = errno;
    if (std::fclose(f) != 0 && !failed) {
        failed = true;
        err = errno;
    }
    if (failed) out_errorf(s, s.cp.err_stream, "%s: %s\n", path.c_str(), std::strerror(err));
}
