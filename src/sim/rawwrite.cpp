/*
 * Turns finished plots into a rawfile: a text header for each plot, followed by its values as text
 * or as raw doubles. The writer creates a temporary file next to the target, appends the plots in
 * order and renames the file over the target once it has been closed without error. Formatting
 * goes through one printf-like helper that appends to a string, and the strings are then written
 * to the stream. A failure at any stage skips the remaining plots, removes the temporary file and
 * reports the system error.
 */
#include "sim/rawwrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace korva {
namespace {

// Declared separately to carry the format attribute, which lets the compiler check the arguments
// against the format string.
void put(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void put(std::string& out, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, n);
        return;
    }
    // The text did not fit, but vsnprintf returned its full length, so a second pass with an exact
    // buffer suffices. The extra byte is for the terminator, which is not appended. The argument
    // list was consumed by the first pass and must be started again.
    std::string big(n + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), n);
}

void header(std::string& out, const std::string& title, const std::string& date, const RawPlot& p) {
    put(out, "Title: %s\n", title.c_str());
    put(out, "Date: %s\n", date.c_str());
    put(out, "Plotname: %s\n", p.name.c_str());
    put(out, "Flags: %s\n", p.complex ? "complex" : "real");
    put(out, "No. Variables: %zu\n", p.vars.size());
    put(out, "No. Points: %zu\n", p.points);
    // A comment for the viewer's interpreter; it names the writer for people.
    put(out, "Command: # korva32 circuit simulator, version %s\n", kKorvaVersion);
    put(out, "Variables:");
    for (size_t k = 0; k < p.vars.size(); ++k) {
        const RawVar& v = p.vars[k];
        put(out, "\t%zu\t%s\t%s", k, v.name.c_str(), v.type.c_str());
        if (v.grid) put(out, "\tgrid=%d", v.grid);
        put(out, "\n");
    }
}

// Streams the data section, a point at a time, so a large result is never held twice.
bool data_text(FILE* f, const RawPlot& p) {
    std::string out;
    put(out, "Values:\n");
    size_t nv = p.vars.size();
    size_t w = p.complex ? 2 : 1;
    for (size_t j = 0; j < p.points; ++j) {
        put(out, " %zu", j);
        for (size_t k = 0; k < nv; ++k) {
            // Values are stored point by point, with w doubles per value. In a complex plot of 3
            // variables, variable 1 of point 2 starts at (2 * 3 + 1) * 2 = 14.
            const double* v = &p.data[(j * nv + k) * w];
            if (p.complex) {
                put(out, "\t%.15e,%.15e\n", v[0], v[1]);
            } else {
                put(out, "\t%.15e\n", v[0]);
            }
        }
        put(out, "\n");
        // Flushed after a whole point once 64 KiB is exceeded, so the buffer overshoots by one
        // point at most.
        if (out.size() > (1u << 16) || j + 1 == p.points) {
            if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) return false;
            out.clear();
        }
    }
    // With zero points the loop did not run and "Values:" is still waiting in the buffer.
    return out.empty() || std::fwrite(out.data(), 1, out.size(), f) == out.size();
}

bool data_binary(FILE* f, const RawPlot& p) {
    if (std::fputs("Binary:\n", f) == EOF) return false;
    // p.data must hold at least this many doubles, since they are written in a single call
    // straight from the vector.
    size_t count = p.points * p.vars.size() * (p.complex ? 2 : 1);
    // Little-endian IEEE doubles, which is what this machine holds in memory.
    static_assert(sizeof(double) == 8);
    return std::fwrite(p.data.data(), sizeof(double), count, f) == count;
}

}  // namespace

std::string sim_date_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
    return buf;
}

bool sim_write_rawfile(const std::string& path, const std::string& title, const std::string& date,
                       const std::vector<RawPlot>& plots, bool binary, std::string* error) {
    // The temporary name shares the target's directory, because rename() replaces a file
    // atomically just within one file system.
    std::string tmpl = path + ".XXXXXX";
    // mkstemp overwrites the X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = "Error: cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; a result file is as readable as any other the user makes.
    mode_t mask = umask(0);
    // The mask can be read just by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb");
    bool ok = f != nullptr;
    std::string chunk;
    for (const RawPlot& p : plots) {
        if (!ok) break;
        chunk.clear();
        header(chunk, title, date, p);
        ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() &&
             (binary ? data_binary(f, p) : data_text(f, p));
    }
    // Saved before fclose and remove get a chance to change errno.
    int err = ok ? 0 : errno;
    if (f) {
        // Closing flushes the last buffered bytes, so a full disk may first show up here. An
        // earlier error keeps precedence.
        if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    } else {
        // Without a stream the descriptor is still owned here; with one, fclose has closed it.
        close(fd);
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        std::remove(name.data());
        *error = "Error: cannot write '" + path + "': " + std::strerror(err ? err : EIO);
    }
    return ok;
}

}  // namespace korva
