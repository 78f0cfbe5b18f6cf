// Pictures from the terminal program: `marvik tran.bin.raw -c 'plot v(1)' -o out.png` on the
// 1,000,000-point binary file of the rawfile benchmark (10 vectors, 80 MB), against the numpy +
// matplotlib peer (bench/peers/plot_peer.py) drawing the same vector from the same file. Both
// programs run in alternating pairs, so that a busy machine slows both alike; the figures are
// the medians of the pairs. Then the parts of each: marvik's start-up (process and libraries,
// `marvik --version`), the start-up of its picture writer (the module with Qt, Qt's application
// and fonts, which a run with -o does on a thread beside the loading of the data: `marvik -o
// FILE -c version`, less the start-up), Qt's set-up, font set-up, load, draw and encode (PNG and
// file), each measured in a process of its own, and the peer's as it reports them.
//
// usage: picture_bench [DIR] [PAIRS]   (DIR for the files; default a fresh folder in /tmp)
//        picture_bench --parts RAW PNG (internal: one pass, prints the parts in ms)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_spawn.h"
#include "bench_timing.h"
#include "graphics/device.h"
#include "interp/interp.h"
#include "pictures/painter_surface.h"
#include "pictures/picture_output.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

extern char** environ;

using bench::now_ms;

namespace {

constexpr int kPoints = 1000000;
constexpr int kVectors = 10;
constexpr int kPartRuns = 5;

class QuietSink : public OutputSink {
  public:
    void report(OutKind, std::string_view) override {}
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override { return {}; }
};

// One pass as the terminal program makes it, timed part by part.
int parts_mode(const std::string& raw, const std::string& png) {
    double t0 = now_ms();
    std::string error;
    std::unique_ptr<PictureOutput> output = PictureOutput::open(png, &error);
    if (!output) return 1;
    double t_qt = now_ms();
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(12);
        QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    }
    double t_font = now_ms();
    Session s;
    QuietSink sink;
    s.out.sink = &sink;
    db_load_file(s, raw);
    double t_load = now_ms();
    // Drawing alone, on a picture in memory.
    const int w = PainterSurface::kLogicalWidth, h = PainterSurface::kLogicalHeight;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        PainterSurface surface;
        QPainter painter(&image);
        vxg_set_surface(s, &surface);
        surface.begin(&painter, w, h);
        cp_evloop(s, "plot v(1)");
        surface.end();
        vxg_set_surface(s, nullptr);
    }
    double t_draw = now_ms();
    // Drawing again and writing the file: what is beyond the drawing is the encoding.
    vxg_set_surface(s, output->surface());
    cp_evloop(s, "plot v(1)");
    output->finish();
    vxg_set_surface(s, nullptr);
    double t_all = now_ms();
    double draw = t_draw - t_load;
    std::printf("%.2f %.2f %.2f %.2f %.2f\n", t_qt - t0, t_font - t_qt, t_load - t_font, draw,
                std::max(0.0, t_all - t_draw - draw));
    return output->failed().empty() ? 0 : 1;
}

// Runs a program without a shell, its standard error thrown away; its exit status, and what
// it printed in *out.
int run(std::vector<std::string> args, std::string* out = nullptr) {
    return bench::run_program(std::move(args), out, true);
}

double timed(const std::vector<std::string>& args, int* status) {
    double t = now_ms();
    *status = run(args);
    return now_ms() - t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians, part by part, of the numbers the runs printed.
std::vector<double> part_medians(const std::vector<std::vector<double>>& runs, std::size_t n) {
    std::vector<double> out;
    for (std::size_t k = 0; k < n; k++) {
        std::vector<double> column;
        for (const auto& r : runs)
            if (r.size() == n) column.push_back(r[k]);
        out.push_back(median(column));
    }
    return out;
}

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

std::string own_path() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--parts") return parts_mode(argv[2], argv[3]);
    const std::string dir = bench::work_dir(argc, argv, "picture_bench");
    if (dir.empty()) return 1;
    int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    const std::string raw = dir + "/tran.bin.raw";
    {
        Session s;
        QuietSink sink;
        s.out.sink = &sink;
        std::unique_ptr<Plot> p = bench::make_transient(kPoints, kVectors);
        raw_write(s, raw, p.get(), false, true);
    }
    std::string self = own_path();
    std::string marvik = self.substr(0, self.rfind('/')) + "/marvik";
    std::string peer = std::string(MARVIK_SOURCE_DIR) + "/bench/peers/plot_peer.py";
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string ours_png = dir + "/ours.png", peer_png = dir + "/peer.png";

    // Warm the page cache and the libraries for both.
    int ours_status = 0, peer_status = 0;
    timed({marvik, raw, "-c", "plot v(1)", "-o", ours_png}, &ours_status);
    timed({python, peer, raw, "v(1)", peer_png}, &peer_status);
    if (ours_status != 0 || peer_status != 0) {
        std::printf("a program failed (marvik %d, peer %d): is python3-matplotlib installed?\n",
                    ours_status, peer_status);
        return 1;
    }
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < pairs; i++) {
        int a = 0, b = 0;
        double o = timed({marvik, raw, "-c", "plot v(1)", "-o", ours_png}, &a);
        double t = timed({python, peer, raw, "v(1)", peer_png}, &b);
        if (a != 0 || b != 0) continue;
        ours.push_back(o);
        theirs.push_back(t);
        ratios.push_back(t / o);
    }
    std::printf(
        "end to end, %d alternating pairs: load the 1,000,000-point binary rawfile "
        "(80 MB), plot v(1), write a PNG\n",
        pairs);
    std::printf("  marvik -o             median %7.1f ms   best %7.1f ms\n", median(ours),
                *std::min_element(ours.begin(), ours.end()));
    std::printf("  numpy + matplotlib    median %7.1f ms   best %7.1f ms\n", median(theirs),
                *std::min_element(theirs.begin(), theirs.end()));
    std::printf(
        "  ratio of the medians %.1f, median of the pair ratios %.1f (target at least 10)\n",
        median(theirs) / median(ours), median(ratios));

    std::vector<std::vector<double>> our_parts, peer_parts;
    std::vector<double> startup, writer;
    for (int i = 0; i < kPartRuns; i++) {
        int st = 0;
        startup.push_back(timed({marvik, "--version"}, &st));
        writer.push_back(timed({marvik, "-o", dir + "/probe.png", "-c", "version"}, &st));
        std::string text;
        if (run({self, "--parts", raw, ours_png}, &text) == 0) our_parts.push_back(numbers(text));
        if (run({python, peer, "--parts", raw, "v(1)", peer_png}, &text) == 0)
            peer_parts.push_back(numbers(text));
    }
    std::vector<double> m = part_medians(our_parts, 5);
    std::vector<double> p = part_medians(peer_parts, 4);
    std::printf("parts, medians of %d runs (ms)\n", kPartRuns);
    std::printf(
        "  marvik: start-up %.1f (process and libraries), picture writer %.1f (module, Qt and "
        "fonts, beside the load), Qt set-up %.1f, fonts %.1f, load %.1f, draw %.1f, "
        "encode %.1f (PNG and file)\n",
        median(startup), std::max(0.0, median(writer) - median(startup)), m[0], m[1], m[2], m[3],
        m[4]);
    std::printf(
        "  peer:   start-up %.1f (after the interpreter's own: imports), load %.1f, "
        "draw %.1f (figure set-up), encode %.1f (rendering and PNG)\n",
        p[0], p[1], p[2], p[3]);
    std::printf("files in %s\n", dir.c_str());
    return 0;
}
