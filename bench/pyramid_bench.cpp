// Curves read from the min/max pyramid against the walk over every point, on 10,000,000-point
// noise, steps and sines: every random view drawn both ways must give the same trace (the
// recording surface's primitives, classic and modern style); the time of each way, of making
// the pyramid, and of the full walk where it stays (log axes, polar and Smith charts).
//
// usage: pyramid_bench [POINTS] [VIEWS]   (default 10,000,000 points, 30 views per curve)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_sink.h"
#include "bench_timing.h"
#include "graphics/device.h"
#include "graphics/graph_state.h"
#include "graphics/recording_surface.h"
#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"
#include "vectors/minmax_pyramid.h"
#include "vectors/vectors.h"

using bench::now_ms;

namespace {

// Noise in [-1, 1) from the point's number alone.
double noise(int i) {
    // The number is hashed rather than drawn from a generator, so a point gets the same value
    // whatever order the points are made in. Unsigned arithmetic wraps, which the multiplications
    // rely on.
    std::uint64_t z = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The shift leaves 53 bits, which a double holds exactly, and the divisor is 2^52, so the
    // quotient lies in [0, 2) before 1 is taken off. Point 0 hashes to 0 and gives -1.
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
}

// One session serves every run, so the style and the flag set for one line stay in force until
// they are changed. The session holds plain pointers to the sink and the surface, which must stay
// at their addresses; the destructor detaches the surface because members declared after the
// session are destroyed before it.
struct Bench {
    Session s;
    bench::StderrSink sink;
    RecordingSurface surface;

    explicit Bench(int points) {
        s.out.sink = &sink;
        vxg_set_surface(s, &surface);
        plot_register(s, bench::make_plot(points, 4, [](int k, int i) {
                          if (k == 1) return noise(i);
                          // A square wave on a slow staircase: the integer division flips between
                          // 0 and 1 every 977 points, and the floor adds 0.1 every 250,000. Point
                          // 977 gives 1.0, point 250,000 gives 1.1.
                          if (k == 2) return std::floor(i / 250000.0) * 0.1 + (i / 977 % 2);
                          return std::sin(i * 2e-6);
                      }));
    }
    ~Bench() { vxg_set_surface(s, nullptr); }

    // The line's trace and its time in milliseconds.
    std::vector<std::string> run(const std::string& line, bool pyramid, double* ms) {
        s.gr.curve_pyramid = pyramid;
        // Without this the trace would still hold the primitives of the run before, and the
        // comparison in main would fail.
        surface.clear();
        const double t = now_ms();
        cp_evloop(s, line);
        *ms = now_ms() - t;
        // Returned as a copy, so that main can keep one trace while the next run clears the
        // surface. The copy is made after the time is taken.
        return surface.primitives;
    }
};

void set_style(Session& s, const char* style) {
    Variable v;
    v.type = VAR_STRING;
    v.name = "graphstyle";
    v.string = style;
    cp_vset(s, "graphstyle", v);
}

}  // namespace

int main(int argc, char** argv) {
    const int points = argc > 1 ? std::atoi(argv[1]) : 10000000;
    const int views = argc > 2 ? std::atoi(argv[2]) : 30;
    Bench b(points);
    // For 10,000,000 points this is 0.01, the x range around which the views are placed.
    const double span = points * 1e-9;
    std::printf("%d points, %d random views per curve and style\n", points, views);

    {
        const Vector* v = vec_find_in_plot(b.s, "v(1)", b.s.vec.current_plot);
        double t = now_ms();
        MinMaxPyramid p(v->real_data.data(), static_cast<std::size_t>(points));
        t = now_ms() - t;
        double o = now_ms();
        const ScaleOrder order =
            vec_scale_order(v->plot->scale->real_data.data(), static_cast<std::size_t>(points));
        o = now_ms() - o;
        std::printf(
            "pyramid made in %.1f ms (%zu levels, %.1f MB, %.3f of the values), scale "
            "order in %.1f ms (%s)\n",
            t, p.levels(), p.bytes() / 1e6, p.bytes() / (8.0 * points), o,
            order == ScaleOrder::Rising ? "rising" : "not rising");
    }

    // The fixed seed repeats the same views from run to run. All curves and styles share the one
    // sequence, so an added or removed draw changes every view after it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int same = 0, total = 0;
    for (const char* style : {"classic", "modern"}) {
        set_style(b.s, style);
        for (const char* name : {"v(1)", "v(2)", "v(3)"}) {
            std::vector<double> walk_ms, pyramid_ms;
            for (int k = 0; k < views; k++) {
                std::string line = std::string("plot ") + name;
                // View 0 has no limits and shows the whole curve.
                if (k > 0) {
                    // Widths spread evenly over four decades: a draw of 0 gives the whole span,
                    // 0.5 a hundredth of it, and near 1 about a ten-thousandth.
                    const double width = span * std::pow(10.0, -4.0 * unit(rng));
                    // The centre falls between -0.1 and 1.1 of the span, so some views hang over
                    // an end of the data and narrow ones can miss it altogether.
                    const double x0 = -0.1 * span + 1.2 * span * unit(rng) - width / 2;
                    char limits[120];
                    std::snprintf(limits, sizeof limits, " xl %.9g %.9g", x0, x0 + width);
                    line += limits;
                    if (unit(rng) < 0.5) {
                        std::snprintf(limits, sizeof limits, " yl %.4g %.4g", -1.5 * unit(rng),
                                      1.5 * unit(rng));
                        line += limits;
                    }
                }
                double a = 0, c = 0;
                const std::vector<std::string> every = b.run(line, false, &a);
                const std::vector<std::string> read = b.run(line, true, &c);
                total++;
                // The traces must match string for string, with no tolerance.
                if (read == every)
                    same++;
                else
                    std::printf("  DIFFERENT: %s, %s\n", style, line.c_str());
                walk_ms.push_back(a);
                pyramid_ms.push_back(c);
            }
            std::sort(walk_ms.begin(), walk_ms.end());
            std::sort(pyramid_ms.begin(), pyramid_ms.end());
            std::printf(
                "  %-7s %s: walk median %7.2f ms (max %7.2f), pyramid median %6.2f ms "
                "(max %6.2f)\n",
                style, name, walk_ms[walk_ms.size() / 2], walk_ms.back(),
                pyramid_ms[pyramid_ms.size() / 2], pyramid_ms.back());
        }
    }
    std::printf("identical traces: %d of %d views\n", same, total);

    // The loop above ends in the modern style.
    set_style(b.s, "classic");
    std::printf("the full walk where it stays (plot command to trace, best of 3)\n");
    for (const char* line :
         {"plot v(1)", "plot v(1) xlog", "plot v(1) ylog", "plot v(3) polar", "plot v(3) smith"}) {
        double best = 1e300;
        for (int k = 0; k < 3; k++) {
            double ms = 0;
            b.run(line, true, &ms);
            best = std::min(best, ms);
        }
        std::printf("  %-18s %8.1f ms\n", line, best);
    }
    // Only a differing trace makes the exit status 1; the times never do.
    return same == total ? 0 : 1;
}
