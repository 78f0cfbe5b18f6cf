// Loads whose cost grows with what is already loaded: rawfiles of many one-point plots (each
// new plot needs a free short name and a place in the plot list) and scripts of many unclosed
// blocks (each line shows the nesting depth). The time per item must stay flat as the count
// doubles.
#include <cstdio>
#include <string>

#include "bench_timing.h"
#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

std::string one_point_plots(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text +=
            "Plotname: Transient Analysis\nFlags: real\nNo. Variables: 1\nNo. Points: 1\n"
            "Variables:\n\t0\ttime\ttime\nValues:\n0\t" +
            std::to_string(i) + "\n";
    return text;
}

double load_ms(int plots) {
    const std::string path = "/tmp/load_scaling_bench_plots.raw";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return -1.0;
    const std::string text = one_point_plots(plots);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    const double ms = bench::best_of(3, [&] {
        NullSink sink;
        Session s;
        s.out.sink = &sink;
        s.vec.reloading = true;
        db_load_file(s, path);
    });
    std::remove(path.c_str());
    return ms;
}

double unclosed_ms(int lines) {
    return bench::best_of(3, [&] {
        NullSink sink;
        Session s;
        s.out.sink = &sink;
        for (int i = 0; i < lines; ++i) cp_evloop(s, "if 1");
    });
}

}  // namespace

int main() {
    for (int n : {20000, 40000, 80000}) {
        const double ms = load_ms(n);
        std::printf("rawfile of %6d one-point plots   %8.1f ms  %6.2f ms per 1000\n", n, ms,
                    ms * 1000.0 / n);
    }
    for (int n : {40000, 80000, 160000}) {
        const double ms = unclosed_ms(n);
        std::printf("script of %6d unclosed if lines %8.1f ms  %6.2f ms per 1000\n", n, ms,
                    ms * 1000.0 / n);
    }
    return 0;
}
