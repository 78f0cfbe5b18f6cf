#include "rawfile/csv_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>

#include "session.h"
#include "util/output.h"
#include "util/safe_file.h"
#include "vectors/types.h"

namespace {

// One column of the text: a real vector, or one half of a complex one.
struct Column {
    const Vector* vector;
    enum Part { Real, Imag } part;
};

std::vector<Column> columns_of(const std::vector<CsvSeries>& series) {
    std::vector<Column> columns;
    auto add = [&columns](const Vector* v) {
        if (v->is_real()) {
            columns.push_back({v, Column::Real});
        } else {
            columns.push_back({v, Column::Real});
            columns.push_back({v, Column::Imag});
        }
    };
    const Vector* last_scale = nullptr;
    for (const CsvSeries& one : series) {
        if (!one.vector) continue;
        // A scale listed among its own vectors (a plot's list order after "let" put a new
        // vector first) already has its column.
        if (one.vector == one.scale && one.scale == last_scale) continue;
        if (one.scale && one.scale != last_scale && one.scale != one.vector) add(one.scale);
        last_scale = one.scale;
        add(one.vector);
    }
    return columns;
}

// A field quoted when it holds a comma, a double quote or a line break, quotes doubled.
void append_field(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string header_of(const Session& s, const Column& c) {
    // Names of evaluated expressions can carry the blanks that followed them on the line.
    std::string_view typed = c.vector->name;
    std::size_t first = typed.find_first_not_of(" \t");
    typed = first == std::string_view::npos ? "" : typed.substr(first);
    typed = typed.substr(0, typed.find_last_not_of(" \t") + 1);
    std::string name(typed);
    if (!c.vector->is_real()) name = (c.part == Column::Real ? "real(" : "imag(") + name + ")";
    const char* units = type_units(s, c.vector->type);
    if (units && *units) name += std::string(" [") + units + "]";
    return name;
}

void append_number(std::string& out, double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
    out.append(buf, r.ptr);
}

// Builds the text line by line, handing it to flush whenever a good amount has gathered, so
// a big export never holds the whole text at once.
void produce(const Session& s, const std::vector<CsvSeries>& series,
             const std::function<void(std::string&)>& flush) {
    std::vector<Column> columns = columns_of(series);
    std::string out;
    int rows = 0;
    for (std::size_t i = 0; i < columns.size(); i++) {
        if (i) out += ',';
        append_field(out, header_of(s, columns[i]));
        rows = std::max(rows, columns[i].vector->length());
    }
    out += "\r\n";
    for (int j = 0; j < rows; j++) {
        for (std::size_t i = 0; i < columns.size(); i++) {
            if (i) out += ',';
            const Vector* v = columns[i].vector;
            if (j >= v->length()) continue;
            std::size_t at = static_cast<std::size_t>(j);
            if (v->is_real()) {
                if (at < v->real_data.size()) append_number(out, v->real_data[at]);
            } else if (at < v->complex_data.size()) {
                const Complex& z = v->complex_data[at];
                append_number(out, columns[i].part == Column::Real ? z.re : z.im);
            }
        }
        out += "\r\n";
        if (out.size() >= (1u << 20)) flush(out);
    }
    flush(out);
}

const Vector* scale_of(const Vector* v) {
    if (v->scale) return v->scale;
    return v->plot ? v->plot->scale : nullptr;
}

}  // namespace

std::string csv_text(const Session& s, const std::vector<CsvSeries>& series) {
    std::string text;
    produce(s, series, [&text](std::string& part) {
        text += part;
        part.clear();
    });
    return text;
}

int csv_write_series(Session& s, const std::string& path, const std::vector<CsvSeries>& series) {
    // A new or ordinary file gets the text through a new file beside it, which replaces it only
    // when all of it is written: a failed export leaves an earlier file of that name as it was.
    // A device such as /dev/stdout or a pipe is written in place; a link, through to its file.
    ReplaceFile out;
    if (!file_replace_open(out, path)) {
        out_errorf(s, s.cp.err_stream, "Error: can't write %s: %s\n", path.c_str(),
                   std::strerror(errno));
        return 1;
    }
    const int fd = out.fd;
    bool ok = true;
    int error = 0;
    produce(s, series, [&](std::string& part) {
        if (ok && !file_write_all(fd, part)) {
            ok = false;
            error = errno;
        }
        part.clear();
    });
    if (ok && !file_replace_commit(out)) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        out_errorf(s, s.cp.err_stream, "Error: can't write %s: %s\n", path.c_str(),
                   std::strerror(error ? error : EIO));
        return 1;
    }
    return 0;
}

int csv_write_names(Session& s, const std::string& path, const std::vector<std::string>& names) {
    std::vector<CsvSeries> series;
    if (names.empty()) {
        Plot* p = s.vec.current_plot;
        if (!p || p->vectors.empty()) {
            out_errorf(s, s.cp.err_stream, "Error: no vectors to write.\n");
            return 1;
        }
        // List order: newest first, which for a plot read from a file is the file's order.
        for (auto it = p->vectors.rbegin(); it != p->vectors.rend(); ++it)
            series.push_back({it->get(), scale_of(it->get())});
    }
    for (const std::string& name : names) {
        Vector* found = vec_lookup(s, name);
        if (!found) {
            out_errorf(s, s.cp.err_stream, "Error: %s: no such vector.\n", name.c_str());
            vec_gc(s);
            return 1;
        }
        for (Vector* v = found; v; v = v->list_next) series.push_back({v, scale_of(v)});
    }
    int status = csv_write_series(s, path, series);
    vec_gc(s);
    return status;
}
