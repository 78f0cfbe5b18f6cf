// Rawfiles of another writer against our own binary files of the same points: a 1,000,000-point
// transient plot of 10 real vectors, read from a file with a UTF-16 header and 32-bit float
// values (time as doubles), with all doubles, and stored vector after vector. Target: each
// within 1.5 times the time of the native binary file. The files are generated here.
//
// usage: dialect_bench [DIR]   (DIR defaults to a fresh folder under $TMPDIR or /tmp)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_timing.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kVectors = 10;
constexpr int kRepeat = 5;

class QuietSink : public OutputSink {
  public:
    void report(OutKind, std::string_view text) override { reports += text; }
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void plain_stdout(std::string_view) override {}
    std::string reports;
};

std::string utf16(const std::string& text) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Our vectors in list order: the scale first.
std::vector<const Vector*> columns(const Plot& p) {
    std::vector<const Vector*> out;
    for (auto it = p.vectors.rbegin(); it != p.vectors.rend(); ++it) out.push_back(it->get());
    return out;
}

void write_other(const std::string& path, const Plot& p, const char* flags) {
    std::string flag_text = flags;
    bool f32 = flag_text.find("double") == std::string::npos;
    bool fast = flag_text.find("fastaccess") != std::string::npos;
    std::vector<const Vector*> cols = columns(p);
    std::string head =
        "Title: benchmark\nDate: Wed Jul 23 18:42:39 2025\n"
        "Plotname: Transient Analysis\nFlags: " +
        flag_text + "\nNo. Variables: " + std::to_string(cols.size()) +
        "\nNo. Points: " + std::to_string(kPoints) +
        "\nOffset:    0.0000000000000000e+00\nCommand: benchmark\nVariables:\n";
    for (std::size_t k = 0; k < cols.size(); k++) {
        head +=
            "\t" + std::to_string(k) + "\t" + cols[k]->name + (k == 0 ? "\ttime\n" : "\tvoltage\n");
    }
    head += "Binary:\n";
    std::string bytes = utf16(head);
    auto put = [&bytes, f32](std::size_t k, int j, const Vector* v) {
        double d = v->real_data[static_cast<std::size_t>(j)];
        if (k > 0 && f32) {
            float f = static_cast<float>(d);
            bytes.append(reinterpret_cast<const char*>(&f), 4);
        } else {
            bytes.append(reinterpret_cast<const char*>(&d), 8);
        }
    };
    if (fast) {
        for (std::size_t k = 0; k < cols.size(); k++) {
            for (int j = 0; j < kPoints; j++) put(k, j, cols[k]);
        }
    } else {
        for (int j = 0; j < kPoints; j++) {
            for (std::size_t k = 0; k < cols.size(); k++) put(k, j, cols[k]);
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

double time_read(const std::string& path, std::string* reports) {
    return bench::best_of(kRepeat, [&] {
        Session s;
        QuietSink sink;
        s.out.sink = &sink;
        std::vector<std::unique_ptr<Plot>> plots = raw_read(s, path);
        if (plots.size() != 1 || plots[0]->scale->length() != kPoints) {
            std::fprintf(stderr, "%s: did not load\n%s", path.c_str(), sink.reports.c_str());
            std::exit(1);
        }
        *reports = sink.reports;
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = bench::work_dir(argc, argv, "dialect_bench");
    if (dir.empty()) return 1;
    std::unique_ptr<Plot> tran = bench::make_transient(kPoints, kVectors);
    Session s;
    QuietSink sink;
    s.out.sink = &sink;
    const std::string native = dir + "/native.bin.raw";
    raw_write(s, native, tran.get(), false, true);
    struct Other {
        const char* name;
        const char* flags;
    };
    const Other kOthers[] = {
        {"utf16-float32", "real forward"},
        {"utf16-double", "real double forward"},
        {"utf16-float32-fastaccess", "real forward fastaccess"},
    };
    std::string reports;
    double base = time_read(native, &reports);
    std::printf("native binary, %d points x %d vectors: %.1f ms\n", kPoints, kVectors, base);
    bool ok = true;
    for (const Other& o : kOthers) {
        std::string path = dir + "/" + o.name + ".raw";
        write_other(path, *tran, o.flags);
        double t = time_read(path, &reports);
        // Other programs share the machine: the native file is timed again beside each one.
        base = std::min(base, time_read(native, &reports));
        bool met = t <= 1.5 * base;
        ok = ok && met;
        std::printf("%-26s %.1f ms  (%.2f x native %.1f ms; target 1.5: %s)\n", o.name, t, t / base,
                    base, met ? "met" : "NOT met");
        if (!std::getenv("DIALECT_BENCH_KEEP")) std::remove(path.c_str());
    }
    std::remove(native.c_str());
    if (argc <= 1) rmdir(dir.c_str());
    return ok ? 0 : 1;
}
