// Chart speed: the plot command drawing a complex response of 1,000,000 points on the polar
// and on the Smith chart into a picture in memory (QPainter surface, 1049 x 787), classic and
// modern style; then the terminal program end to end (load a binary rawfile of that response,
// draw it on the polar chart, write a PNG) against the matplotlib peer drawing the same data
// (bench/peers/plot_styles_peer.py polar), both measured in this run.
//
// usage: chart_plot_bench [DIR]   (DIR for the rawfile and pictures; default a fresh folder)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/device.h"
#include "interp/interp.h"
#include "pictures/painter_surface.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

extern char** environ;

#include "bench_files.h"
#include "bench_picture.h"
#include "bench_sink.h"
#include "bench_spawn.h"
#include "bench_timing.h"

using bench::best_of;

namespace {

constexpr int kRepeat = 5;

// An AC sweep of `points` points from 10 Hz to 10 MHz: v(1) a resonant low pass (a loop that
// reaches magnitude 2), v(2) a reflection coefficient on the circle of resistance 0.4.
std::unique_ptr<Plot> make_sweep(int points) {
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "AC Analysis";
    std::vector<std::unique_ptr<Vector>> vs;
    for (const char* name : {"frequency", "v(1)", "v(2)"}) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->type = v->name == "frequency" ? 2 : 3;
        v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
        v->complex_data.resize(static_cast<std::size_t>(points));
        v->plot = p.get();
        vs.push_back(std::move(v));
    }
    for (int i = 0; i < points; i++) {
        double f = std::pow(10.0, 1 + 6.0 * i / (points - 1)), x = f / 1e4;
        double a = 1 - x * x, b = x / 2, d = a * a + b * b;
        double zr = 0.4, zi = (x - 1 / x) / 2, nr = zr - 1, dr = zr + 1, e = dr * dr + zi * zi;
        vs[0]->complex_data.edit()[i] = {f, 0};
        vs[1]->complex_data.edit()[i] = {a / d, -b / d};
        vs[2]->complex_data.edit()[i] = {(nr * dr + zi * zi) / e, (zi * dr - nr * zi) / e};
    }
    for (int k = 2; k >= 0; k--) p->vectors.push_back(std::move(vs[k]));  // reverse of storage
    p->scale = p->vectors.back().get();
    return p;
}

double chart_in_memory(int points, const char* line, bool modern) {
    return bench::line_in_memory(make_sweep(points), line, modern, kRepeat);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = bench::work_dir(argc, argv, "chart_plot_bench");
    if (dir.empty()) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);

    const int n = 1000000;
    std::printf("charts of a 1,000,000-point sweep to a picture in memory (best of %d)\n", kRepeat);
    for (bool modern : {false, true}) {
        std::printf("  %-8s polar %8.1f ms   smith %8.1f ms\n", modern ? "modern" : "classic",
                    chart_in_memory(n, "plot v(1) polar", modern),
                    chart_in_memory(n, "plot v(2) smith", modern));
    }

    std::string raw = dir + "/sweep.raw";
    {
        Session s;
        bench::StderrSink sink;
        s.out.sink = &sink;
        std::unique_ptr<Plot> p = make_sweep(n);
        raw_write(s, raw, p.get(), false, true);
    }
    std::string marvik = bench::own_folder(argv[0]) + "/marvik";
    std::string peer = std::string(MARVIK_SOURCE_DIR) + "/bench/peers/plot_styles_peer.py";
    std::string ours_png = dir + "/ours.png", peer_png = dir + "/peer.png";
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    int ours_status = 0, peer_status = 0;
    double ours = best_of(3, [&] {
        ours_status = bench::run_program(
            {marvik, raw, "-c", "set graphstyle = modern", "-c", "plot v(1) polar", "-o", ours_png},
            nullptr, true);
    });
    double theirs = best_of(3, [&] {
        peer_status = bench::run_program(
            {python, peer, raw, "polar", "AC Analysis", "v(1)", peer_png}, nullptr, true);
    });
    std::printf(
        "end to end: load the 1,000,000-point complex rawfile (48 MB), draw v(1) on the "
        "polar chart, write a PNG\n");
    std::printf("  marvik -o (modern)   %8.1f ms%s\n", ours, ours_status == 0 ? "" : "  (failed)");
    std::printf("  numpy + matplotlib   %8.1f ms%s\n", theirs,
                peer_status == 0 ? "" : "  (failed)");
    if (ours_status == 0 && peer_status == 0) std::printf("  ratio %.1f\n", theirs / ours);
    std::printf("files in %s\n", dir.c_str());
    return 0;
}
