/*
 * Collects plots in a temporary file and puts the result at its target only in commit(), so a run
 * that ends early leaves a regular target as it was. A result is started with open() and a partial
 * one with open_part(); each plot then goes through begin_plot(), put_point() and end_plot(). A
 * part hands its bytes to another writer through append(). Output gathers in buf_ and reaches the
 * file through flush() and write_out(), while offset_ counts the bytes written; that count locates
 * the header field filled in later and bounds the copies. The name of a temporary is also kept in
 * a global, so that a signal handler can remove it.
 */
#include "sim/rawwrite.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "util/safe_file.h"

namespace korva {
namespace {

// The one name a signal handler must remove: a handler reaches no session, so this is the
// program's only mutable global, set and cleared by the writer around each named temporary.
std::atomic<char*> g_pending_temp{nullptr};

// Keeps to calls allowed in a signal handler, so no strings and no freeing. Restoring the default
// action and raising the signal again lets the parent process see a death by that signal instead
// of a normal exit.
void on_signal(int sig) {
    if (char* name = g_pending_temp.load()) unlink(name);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr size_t kBufferBytes = size_t{1} << 20;
// Twenty digits hold the largest 64-bit count, 18446744073709551615.
constexpr int kPointsWidth = 20;  // digits kept free for the point count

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
    // vsnprintf returned the full length without the terminating zero, hence n + 1 here and n in
    // the append. The argument list has to be started again because the first pass consumed it.
    std::string big(n + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), n);
}

// "a/b.raw" gives "a", "/b.raw" gives "/" and "b.raw" gives ".".
std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "Title: " and the text, cut so the line with its newline fits.
std::string header_text(const char* key, const std::string& text, bool* cut) {
    // One character is kept back for the newline.
    size_t room = kMaxHeaderLine - 1 - std::strlen(key);
    std::string line = key;
    if (text.size() > room) *cut = true;
    line.append(text, 0, std::min(room, text.size()));
    return line + "\n";
}

// Eight random letters and digits for a name beside the result.
std::string random_suffix() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    // A short or failed read falls back to a sequence seeded from time and process id. A repeated
    // name costs just another attempt, since link_into_place() retries on one already taken.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long seed = static_cast<unsigned long>(std::time(nullptr)) ^ getpid();
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(seed = seed * 6364136223846793005UL +
                                                  1442695040888963407UL);
    }
    std::string s;
    // The size of kChars includes its terminating zero, so the modulus is 62.
    for (unsigned char b : bytes) s += kChars[b % (sizeof kChars - 1)];
    return s;
}

// What follows a variable's type on its header line: its grid and its dimensions.
std::string var_params(const RawVar& v) {
    std::string rest;
    // Grid 0 adds nothing; dimensions 3 and 4 add a tab and "dims=3,4".
    if (v.grid) rest += "\tgrid=" + std::to_string(v.grid);
    for (size_t k = 0; k < v.dims.size(); ++k)
        rest += (k ? "," : "\tdims=") + std::to_string(v.dims[k]);
    return rest;
}

}  // namespace

std::vector<std::string> raw_header_names(const RawPlot& p, bool* shortened) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    // Seeded with the full set of names, so a shortened name cannot collide with one that appears
    // later in the plot.
    for (const RawVar& v : p.vars) taken.insert(v.name);
    int counter = 0;
    for (size_t k = 0; k < p.vars.size(); ++k) {
        const RawVar& v = p.vars[k];
        // Must match the variable line built in begin_plot(), apart from the name itself. For
        // variable 3 of type "voltage" without grid or dimensions this is 11 characters, which
        // with the newline leaves kMaxHeaderLine - 12 for the name.
        std::string rest = "\t" + std::to_string(k) + "\t" + "\t" + v.type + var_params(v);
        size_t room = kMaxHeaderLine - 1 - rest.size();
        if (v.name.size() <= room) {
            names.push_back(v.name);
            continue;
        }
        *shortened = true;
        std::string name;
        do {
            // The counter runs on across variables, and the name is cut further as the suffix
            // grows, so the line stays within its limit.
            std::string suffix = "~" + std::to_string(++counter);
            name = v.name.substr(0, room - suffix.size()) + suffix;
        } while (taken.count(name));
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

RawFileWriter::RawFileWriter(std::string path, bool binary, std::string title, std::string date)
    : path_(std::move(path)), title_(std::move(title)), date_(std::move(date)), binary_(binary) {}

// After a successful commit() temp_name_ is empty and nothing is removed; otherwise the named
// temporary goes here. An unnamed file disappears when its descriptor is closed.
RawFileWriter::~RawFileWriter() {
    if (fd_ >= 0) close(fd_);
    if (!temp_name_.empty()) unlink(temp_name_.c_str());
    g_pending_temp.store(nullptr);
    std::free(pending_);
}

// An err of 0 is reported as EIO, so the message never ends in "Success".
bool RawFileWriter::fail(const std::string& what, int err) {
    failure_ = "Error: cannot write '" + path_ + "': " + what + std::strerror(err ? err : EIO);
    return false;
}

bool RawFileWriter::open() {
    target_ = file_link_target(path_);
    struct stat st {};
    // True for an existing target that is not a regular file. A missing target makes stat fail and
    // takes the rename path. part_dir() depends on this flag, so it has to be set first.
    in_place_ = stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (in_place_ && S_ISDIR(st.st_mode)) return fail("", EISDIR);
    // Beside the target, so that the rename is one step on one file system; a device or FIFO
    // gets the bytes copied in at the end, so its temporary may live anywhere.
    std::string dir = part_dir();
    // O_TMPFILE creates a file without a name, so a killed process leaves nothing behind. Where it
    // is not supported the open fails and mkstemp takes over.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        unnamed_ = true;
    } else {
        std::string tmpl = (in_place_ ? dir + "/korva32" : target_) + ".XXXXXX";
        pending_ = strdup(tmpl.c_str());
        if (!pending_) return fail("", ENOMEM);
        // Published before the file exists. mkstemp fills in the X characters in this same buffer,
        // so a signal just after creation finds the final name.
        g_pending_temp.store(pending_);
        fd_ = mkstemp(pending_);
        if (fd_ < 0) return fail("", errno);
        temp_name_ = pending_;
        // mkstemp makes the file private; a result is as readable as any file the user makes.
        mode_t mask = umask(0);
        // umask() reports the mask only by replacing it, so it is set to zero and put back at
        // once.
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    // flush() runs once the buffer has reached kBufferBytes, so the last addition goes past that
    // size; the extra room spares a reallocation for short ones.
    buf_.reserve(kBufferBytes + 4096);
    return true;
}

std::string RawFileWriter::part_dir() const {
    if (!in_place_) return dir_of(target_);
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Opens a writer whose contents are meant for append(). It has no name to publish or rename:
// temp_name_ stays empty and the descriptor is all the destructor has to release.
bool RawFileWriter::open_part(const std::string& dir) {
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        unnamed_ = true;
    } else {
        std::string tmpl = dir + "/korva32-step.XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        fd_ = mkstemp(name.data());
        if (fd_ < 0) return fail("", errno);
        // Only the descriptor is needed; a kill cannot leave the name behind then.
        unlink(name.data());
    }
    buf_.reserve(kBufferBytes + 4096);
    return true;
}

// Both buffers are flushed first: the part's so that its offset_ covers all its data, this one's
// so that the copied bytes follow what was already put here.
bool RawFileWriter::append(RawFileWriter& part) {
    if (!part.flush()) return fail(part.failure_.substr(0, 0), EIO);
    if (!flush()) return false;
    // In the kernel when it can (no copy through this process), by reads and writes when not.
    off_t at = 0;
    while (at < part.offset_) {
        // The source position is passed explicitly, while the null pointer makes the call use and
        // advance the position of fd_, where later writes continue.
        off_t from = at;
        ssize_t n = copy_file_range(part.fd_, &from, fd_, nullptr,
                                    static_cast<size_t>(part.offset_ - at), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero or an error other than EINTR is not a failure yet; the loop below carries on from
        // the same position.
        if (n <= 0) break;
        at += n;
        offset_ += n;
    }
    std::string chunk(at < part.offset_ ? size_t{1} << 16 : 0, '\0');
    while (at < part.offset_) {
        ssize_t n = pread(part.fd_, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("", n < 0 ? errno : EIO);
        if (!write_out(chunk.data(), static_cast<size_t>(n))) return false;
        at += n;
    }
    return true;
}

// A write may take fewer bytes than asked, so it repeats for the rest. offset_ grows by what was
// really written.
bool RawFileWriter::write_out(const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd_, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return fail("", errno);
        data += w;
        n -= static_cast<size_t>(w);
        offset_ += w;
    }
    return true;
}

// The buffer is emptied even when writing failed, so those bytes are not tried again.
bool RawFileWriter::flush() {
    bool ok = write_out(buf_.data(), buf_.size());
    buf_.clear();
    return ok;
}

bool RawFileWriter::begin_plot(const RawPlot& p) {
    bool cut = false;
    std::vector<std::string> names = raw_header_names(p, &cut);
    std::string h = header_text("Title: ", title_, &cut);
    h += header_text("Date: ", date_, &cut);
    h += header_text("Plotname: ", p.name + p.label, &cut);
    if (!p.step.empty()) h += header_text("Step: ", p.step, &cut);
    put(h, "Flags: %s\n", p.complex ? "complex" : "real");
    put(h, "No. Variables: %zu\n", p.vars.size());
    h += "No. Points: ";
    // File position of the blanks for the point count: bytes written, plus bytes still buffered,
    // plus the header up to here. It must be taken before the blanks are added.
    off_t field = offset_ + static_cast<off_t>(buf_.size() + h.size());
    h.append(kPointsWidth, ' ');
    h += "\n";
    // A comment for the viewer's interpreter; it names the writer for people.
    put(h, "Command: # korva32 circuit simulator, version %s\n", kKorvaVersion);
    put(h, "Variables:\n");
    for (size_t k = 0; k < p.vars.size(); ++k) {
        const RawVar& v = p.vars[k];
        put(h, "\t%zu\t%s\t%s%s", k, names[k].c_str(), v.type.c_str(), var_params(v).c_str());
        h += "\n";
    }
    h += binary_ ? "Binary:\n" : "Values:\n";
    // Names and header texts share the cut flag, and the writer gives this warning once however
    // many plots are affected.
    if (cut && !warned_) {
        warned_ = true;
        warnings_.push_back("Warning: names and titles too long for a rawfile header line (" +
                            std::to_string(kMaxHeaderLine) +
                            " characters) are shortened, the first in plot '" +
                            p.name.substr(0, 60) + "'");
    }
    points_field_ = field;
    buf_ += h;
    return buf_.size() < kBufferBytes || flush();
}

// A row holds one double per variable, or a real and imaginary pair when complex: three complex
// variables take 6 doubles, 48 bytes in binary. In text form p.points is printed as the index of
// the point, while end_plot() writes it as the total.
bool RawFileWriter::put_point(const RawPlot& p, const double* row) {
    size_t width = p.vars.size() * (p.complex ? 2 : 1);
    if (binary_) {
        // Little-endian IEEE doubles, which is what this machine holds in memory.
        static_assert(sizeof(double) == 8);
        buf_.append(reinterpret_cast<const char*>(row), width * sizeof(double));
    } else {
        put(buf_, " %zu", p.points);
        for (size_t k = 0; k < p.vars.size(); ++k) {
            if (p.complex) {
                put(buf_, "\t%.15e,%.15e\n", row[2 * k], row[2 * k + 1]);
            } else {
                put(buf_, "\t%.15e\n", row[k]);
            }
        }
        buf_ += "\n";
    }
    return buf_.size() < kBufferBytes || flush();
}

bool RawFileWriter::end_plot(const RawPlot& p) {
    if (points_field_ < 0 || p.points == 0) return true;
    // The header may still be in buf_; written later, its blanks would overwrite the count.
    if (!flush()) return false;
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, "%zu", p.points);
    // pwrite leaves the file position alone, so the next plot still goes to the end. Fewer than 20
    // digits leave trailing blanks, and the line keeps its length.
    if (pwrite(fd_, digits, n, points_field_) != n) return fail("", errno);
    points_field_ = -1;
    return true;
}

// Hands the list over but leaves warned_ set, so the shortening warning does not come back for
// later plots.
std::vector<std::string> RawFileWriter::take_warnings() { return std::move(warnings_); }

bool RawFileWriter::link_into_place() {
    // The unnamed file gets a name beside the target, then takes the target's place at once.
    std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target_ + "." + random_suffix();
        std::free(pending_);
        pending_ = strdup(name.c_str());
        if (!pending_) return fail("", ENOMEM);
        g_pending_temp.store(pending_);
        // linkat never replaces an existing file, so a name in use gives EEXIST and another suffix
        // is tried. The flag makes it follow the /proc link to the open file.
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, pending_, AT_SYMLINK_FOLLOW) == 0) {
            // From here the destructor removes the name if the rename in commit() fails.
            temp_name_ = name;
            return true;
        }
        // Cleared before the next attempt frees pending_, so the signal handler never reads a
        // freed name.
        g_pending_temp.store(nullptr);
        if (errno != EEXIST) return fail("", errno);
    }
    return fail("", EEXIST);
}

// Used for a device or FIFO, which a rename would replace with a regular file. A failure midway
// cannot take back bytes already delivered.
bool RawFileWriter::copy_into_place() {
    int out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (out < 0) return fail("", errno);
    std::string chunk(size_t{1} << 16, '\0');
    bool ok = true;
    int err = 0;
    for (off_t at = 0; ok && at < offset_;) {
        ssize_t n = pread(fd_, chunk.data(), chunk.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false, err = n < 0 ? errno : EIO;
            break;
        }
        at += n;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, chunk.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                ok = false, err = errno;
                break;
            }
            done += w;
        }
    }
    // Some write errors surface only at close, so its result counts, but it does not hide an
    // earlier error.
    if (close(out) != 0 && ok) ok = false, err = errno;
    return ok || fail("", err);
}

bool RawFileWriter::commit() {
    if (fd_ < 0) return fail("", EBADF);
    if (!flush()) return false;
    if (in_place_) {
        if (!copy_into_place()) return false;
    } else {
        if (unnamed_ && !link_into_place()) return false;
        if (std::rename(temp_name_.c_str(), target_.c_str()) != 0) return fail("", errno);
        // The temporary is now the result itself; with the name cleared, the destructor has
        // nothing to unlink.
        temp_name_.clear();
    }
    g_pending_temp.store(nullptr);
    return true;
}

// Has to run before a named temporary exists for an interrupted run to remove it. SIGKILL cannot
// be caught and is not covered.
void sim_catch_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Local time in the layout of ctime(), without its newline, since header_text() adds one.
std::string sim_date_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &tm);
    return buf;
}

}  // namespace korva
