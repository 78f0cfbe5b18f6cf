// Rawfile speed and memory: loading and writing a 1,000,000-point transient plot of 10 real
// vectors and a 100,000-point AC plot of 5 complex vectors, each against the plain system
// operation on the same bytes, measured in the same run. The files are generated here.
//
// usage: rawfile_bench [DIR]       (DIR defaults to a fresh folder under $TMPDIR or /tmp)
//        rawfile_bench --peak FILE (internal: loads FILE, prints its peak memory growth)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rawfile/rawfile.h"
#include "session.h"

// Times raw_read and raw_write against simpler routines that handle comparable data, and prints
// each pair with its ratio. main builds two plots in memory and writes them as binary and text
// files, which the later loads read back, so writing has to come first. Peak memory is measured by
// starting this same program again with --peak, and a Python script is run on the same four files
// at the end. The peers walk the vectors from last to first, and the plot builder here stores its
// scale vector last to suit.
extern char** environ;

#include "bench_files.h"
#include "bench_spawn.h"
#include "bench_timing.h"

using bench::best_of;
using bench::now_ms;

namespace {

// These sizes also stand written out in the labels main prints: 1,000,000 x 10 x 8 bytes is the 80
// MB, and 100,000 x 5 x 16 bytes the 8 MB. Change both together.
constexpr int kTranPoints = 1000000;
constexpr int kTranVectors = 10;
constexpr int kAcPoints = 100000;
constexpr int kAcVectors = 5;
constexpr int kRepeat = 5;

std::unique_ptr<Plot> make_tran() { return bench::make_transient(kTranPoints, kTranVectors); }

// Builds the complex plot by counting k down, so that v(4) is stored first and frequency last.
std::unique_ptr<Plot> make_ac() {
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "AC Analysis";
    for (int k = kAcVectors - 1; k >= 0; k--) {
        auto v = std::make_unique<Vector>();
        v->name = k == 0 ? "frequency" : "v(" + std::to_string(k) + ")";
        v->type = k == 0 ? 2 : 3;
        v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
        v->complex_data.resize(kAcPoints);
        for (int i = 0; i < kAcPoints; i++) {
            // Spreads the points evenly over nine decades: i = 0 gives 1, i = 50,000 gives 10^4.5
            // or about 31,623, and the last point falls just short of 1e9.
            double f = std::pow(10.0, i * 9.0 / kAcPoints);
            v->complex_data.edit()[i] =
                k == 0 ? Complex{f, 0.0} : Complex{1.0 / (1.0 + f * 1e-6 * k), -f * 1e-6 * k};
        }
        // The back pointer stays valid after the return, because moving the unique_ptr does not
        // move the Plot.
        v->plot = p.get();
        p->vectors.push_back(std::move(v));
    }
    // The last vector pushed is k = 0, the frequency; reversing the loop above would make v(4) the
    // scale.
    p->scale = p->vectors.back().get();
    return p;
}

// Sizes the buffer from fstat and fills it in one pass. The buffer's allocation and zero fill are
// part of the time measured for it.
std::vector<char> plain_read(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    std::vector<char> buf(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // read may return fewer bytes than asked, so the loop goes on from done; end of file or an
    // error ends it.
    while (done < buf.size()) {
        ssize_t n = read(fd, buf.data() + done, buf.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return buf;
}

// Truncates the file first, so repeated runs over the same path each write the whole content
// again.
void plain_write(const std::string& path, const std::vector<char>& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

// The numbers of a text data section, read with nothing but from_chars.
std::size_t bare_from_chars(const std::string& path, std::vector<double>& out) {
    std::vector<char> text = plain_read(path);
    const char* p = text.data();
    const char* end = p + text.size();
    const char* data = static_cast<const char*>(memmem(p, text.size(), "Values:\n", 8));
    p = data + 8;
    // clear keeps the capacity, so later runs reuse the storage that the first one had to grow.
    out.clear();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == ',')) p++;
        if (p >= end) break;
        double v;
        // from_chars does not skip leading blanks, hence the loop above; the comma there separates
        // the two parts of a complex value. Point indices are parsed and stored like the values.
        std::from_chars_result r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) break;
        out.push_back(v);
        p = r.ptr;
    }
    return out.size();
}

// The data section as one fprintf("%.15e") per value, in the writer's layout.
void fprintf_text(const std::string& path, const Plot& p) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "Values:\n");
    for (int j = 0; j < kTranPoints; j++) {
        std::fprintf(f, " %d", j);
        for (auto it = p.vectors.rbegin(); it != p.vectors.rend(); ++it) {
            std::fprintf(f, "\t%.15e\n", (*it)->real_data[j]);
        }
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

// Lays the values out point by point, 8 raw bytes each, before any timing starts, so that
// plain_write is charged for the writing alone.
std::vector<char> interleaved(const Plot& p) {
    std::vector<char> bytes;
    bytes.reserve(static_cast<std::size_t>(kTranPoints) * kTranVectors * 8);
    for (int j = 0; j < kTranPoints; j++) {
        for (auto it = p.vectors.rbegin(); it != p.vectors.rend(); ++it) {
            const char* b = reinterpret_cast<const char*>(&(*it)->real_data[j]);
            bytes.insert(bytes.end(), b, b + 8);
        }
    }
    return bytes;
}

// Finds the line that starts with key and reads the number after it; atol skips the padding and
// stops at the unit. Yields 0 when no line matches.
long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    }
    return 0;
}

// VmHWM is the highest resident size in the whole life of a process, so this needs a process of
// its own: in the parent, the generated plots and earlier writes would already have raised it.
// Prints bytes, from the kilobytes read.
int peak_mode(const char* path) {
    long before = status_kb("VmRSS:");
    Session s;
    std::vector<std::unique_ptr<Plot>> plots = raw_read(s, path);
    long peak = status_kb("VmHWM:");
    std::printf("%ld\n", (peak - before) * 1024);
    return plots.empty() ? 1 : 0;
}

// Runs a program without a shell and yields what it printed (without the last newline).
std::string run_program(std::vector<std::string> args) {
    std::string out;
    bench::run_program(std::move(args), &out, false);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Asks the kernel for the running executable, so the result does not depend on argv[0] or the
// current folder. readlink adds no terminating zero, so the length comes from n.
std::string self_path() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Debian's interpreter, which has python3-numpy, before whatever else the path offers.
std::string python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Counts in units of 1,000,000 bytes, and gives 0 when the file cannot be examined.
double file_mb(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : 0.0;
}

// A ratio above 1 means ours is slower: 120 ms against 80 ms prints 1.50.
void line(const char* what, double ours, double peer, const char* peer_name) {
    std::printf("%-34s %9.1f ms   %-22s %9.1f ms   ratio %.2f\n", what, ours, peer_name, peer,
                ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before anything is built, so the child's baseline does not include the benchmark
    // plots.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return peak_mode(argv[2]);
    const std::string dir = bench::work_dir(argc, argv, "rawfile_bench");
    if (dir.empty()) return 1;
    Session s;
    std::unique_ptr<Plot> tran = make_tran();
    std::unique_ptr<Plot> ac = make_ac();
    const std::string bin = dir + "/tran.bin.raw", txt = dir + "/tran.ascii.raw";
    const std::string acbin = dir + "/ac.bin.raw", actxt = dir + "/ac.ascii.raw";
    const std::string plain = dir + "/plain.out";

    // Writing.
    std::vector<char> bytes = interleaved(*tran);
    // The last argument selects binary (true) or text (false).
    double w_bin = best_of(3, [&] { raw_write(s, bin, tran.get(), false, true); });
    double w_plain = best_of(3, [&] { plain_write(plain, bytes); });
    line("write binary (80 MB)", w_bin, w_plain, "plain write()");
    double w_txt = best_of(1, [&] { raw_write(s, txt, tran.get(), false, false); });
    double w_printf = best_of(1, [&] { fprintf_text(plain, *tran); });
    line("write text", w_txt, w_printf, "fprintf per value");
    raw_write(s, acbin, ac.get(), false, true);
    raw_write(s, actxt, ac.get(), false, false);
    std::remove(plain.c_str());
    std::printf("files: %s %.1f MB, %s %.1f MB\n", bin.c_str(), file_mb(bin), txt.c_str(),
                file_mb(txt));

    // Loading binary data.
    double r_plain = best_of(kRepeat, [&] { plain_read(bin); });
    // The plots returned are dropped inside the lambda, so the time includes freeing them.
    double r_bin = best_of(kRepeat, [&] { raw_read(s, bin); });
    line("load binary (80 MB)", r_bin, r_plain, "plain read()");
    std::string peak = run_program({self_path(), "--peak", bin});
    // Comes to 80,000,000 bytes; a ratio of 1.00 would mean that memory grew by just the size of
    // the data.
    double data_bytes = 8.0 * kTranPoints * kTranVectors;
    if (!peak.empty()) {
        std::printf("%-34s %9.1f MB   data %.1f MB            ratio %.2f\n",
                    "peak memory growth, binary load", std::atof(peak.c_str()) / 1e6,
                    data_bytes / 1e6, std::atof(peak.c_str()) / data_bytes);
    }

    // Loading text data.
    std::vector<double> numbers;
    double r_fc = best_of(3, [&] { bare_from_chars(txt, numbers); });
    double r_txt = best_of(3, [&] { raw_read(s, txt); });
    line("load text", r_txt, r_fc, "bare from_chars loop");

    double r_acbin = best_of(kRepeat, [&] { raw_read(s, acbin); });
    double r_acplain = best_of(kRepeat, [&] { plain_read(acbin); });
    line("load AC binary (8 MB)", r_acbin, r_acplain, "plain read()");
    double r_actxt = best_of(3, [&] { raw_read(s, actxt); });
    double r_acfc = best_of(3, [&] { bare_from_chars(actxt, numbers); });
    line("load AC text", r_actxt, r_acfc, "bare from_chars loop");

    // The script a user might write instead.
    std::string script = std::string(MARVIK_SOURCE_DIR) + "/bench/peers/rawfile_numpy.py";
    const std::string* files[] = {&bin, &txt, &acbin, &actxt};
    for (const std::string* f : files) {
        std::string out = run_program({python(), script, *f, "3"});
        // Cuts the folder and its slash off the path, leaving a name such as tran.bin.raw.
        std::printf("numpy peer, %-22s %s\n", f->substr(dir.size() + 1).c_str(),
                    out.empty() ? "(python3 with numpy not available)" : out.c_str());
    }
    // Only the default folder is cleared away; files in a DIR given by the user stay. rmdir needs
    // an empty folder, which is why plain.out was removed earlier.
    if (argc <= 1) {
        for (const std::string* f : files) std::remove(f->c_str());
        rmdir(dir.c_str());
    }
    return 0;
}
