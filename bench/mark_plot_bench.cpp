// Point and comb plots of long curves: the plot command from its line to the finished picture
// in memory (QPainter surface, 1049 x 787), 3,000,000 points, against the same curve drawn as
// lines. A mark is drawn once per pixel it covers, so the marks cost about what the lines do.
//
// usage: mark_plot_bench
#include <QGuiApplication>
#include <cstdio>

#include "bench_files.h"
#include "bench_picture.h"

namespace {

constexpr int kPoints = 3000000;
constexpr int kRepeat = 3;

double draw(const char* line) {
    return bench::line_in_memory(bench::make_noisy_transient(kPoints, 2), line, false, kRepeat);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);
    (void)argc;
    std::printf("3,000,000 points to a picture in memory (1049 x 787, best of %d)\n", kRepeat);
    std::printf("  lines        %8.1f ms\n", draw("plot v(1)"));
    std::printf("  pointplot    %8.1f ms   (target under 300 ms)\n", draw("plot v(1) pointplot"));
    std::printf("  combplot     %8.1f ms   (target under 300 ms)\n", draw("plot v(1) combplot"));
    return 0;
}
