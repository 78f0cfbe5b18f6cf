// Plot speed: the plot command from its command line to the finished picture in memory
// (QPainter surface, 1049 x 787), for 1,000,000 and 10,000,000 points, in the classic and in
// the modern style; then the terminal
// program end to end (load a 1,000,000-point binary rawfile of 10 vectors, plot one vector,
// write a PNG) against a Python peer that loads the same file with numpy and draws the same
// vector with matplotlib, both measured in this run.
//
// usage: plot_bench [DIR]   (DIR for the rawfile and pictures; default a fresh folder in /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
using bench::now_ms;

namespace {

constexpr int kRepeat = 5;

double plot_in_memory(int points, bool modern = false) {
    return bench::line_in_memory(bench::make_noisy_transient(points, 2), "plot v(1)", modern,
                                 kRepeat);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = bench::work_dir(argc, argv, "plot_bench");
    if (dir.empty()) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);

    std::printf("plot command to picture in memory (1049 x 787, best of %d)\n", kRepeat);
    double m1 = plot_in_memory(1000000);
    std::printf("  1,000,000 points   %8.1f ms   (target under 50 ms)\n", m1);
    double m10 = plot_in_memory(10000000);
    std::printf("  10,000,000 points  %8.1f ms   (target under 400 ms)\n", m10);
    std::printf("the same in the modern style (anti-aliased, legend placed, best of %d)\n",
                kRepeat);
    double n1 = plot_in_memory(1000000, true);
    std::printf("  1,000,000 points   %8.1f ms   (target under 60 ms)\n", n1);
    double n10 = plot_in_memory(10000000, true);
    std::printf("  10,000,000 points  %8.1f ms   (target under 450 ms)\n", n10);

    std::string raw = dir + "/big.raw";
    {
        Session s;
        bench::StderrSink sink;
        s.out.sink = &sink;
        std::unique_ptr<Plot> p = bench::make_noisy_transient(1000000, 10);
        raw_write(s, raw, p.get(), false, true);
    }
    std::string marvik = bench::own_folder(argv[0]) + "/marvik";
    std::string peer = std::string(MARVIK_SOURCE_DIR) + "/bench/peers/plot_peer.py";
    std::string ours_png = dir + "/ours.png", peer_png = dir + "/peer.png";
    // Debian's interpreter, which has numpy and matplotlib, before any other on the path.
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    int ours_status = 0, peer_status = 0;
    double ours = best_of(3, [&] {
        ours_status =
            bench::run_program({marvik, raw, "-c", "plot v(1)", "-o", ours_png}, nullptr, true);
    });
    double theirs = best_of(3, [&] {
        peer_status = bench::run_program({python, peer, raw, "v(1)", peer_png}, nullptr, true);
    });
    std::printf(
        "end to end: load the 1,000,000-point binary rawfile (80 MB), plot v(1), write a PNG\n");
    std::printf("  marvik -o            %8.1f ms%s\n", ours, ours_status == 0 ? "" : "  (failed)");
    std::printf("  numpy + matplotlib   %8.1f ms%s\n", theirs,
                peer_status == 0 ? "" : "  (failed)");
    if (ours_status == 0 && peer_status == 0)
        std::printf("  ratio %.1f (target at least 5)\n", theirs / ours);
    std::printf("files in %s\n", dir.c_str());
    return 0;
}
