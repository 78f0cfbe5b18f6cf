// Data the benchmarks share: the transient plot of the rawfile benchmark (time and the sines
// v(1), v(2), ...), so that the picture benchmark draws from the very same file; the noisy
// transient the window benchmarks draw; and the folder a benchmark writes its files in.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "vectors/vectors.h"

namespace bench {

// A transient of `points` points: time (1 ns steps) and v(1), v(2), ... whose i-th value
// is sample(k, i) for the k-th.
template <typename Sample>
std::unique_ptr<Plot> make_plot(int points, int vectors, Sample sample) {
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "Transient Analysis";
    for (int k = vectors - 1; k >= 0; k--) {  // list order is the reverse of storage
        auto v = std::make_unique<Vector>();
        v->name = k == 0 ? "time" : "v(" + std::to_string(k) + ")";
        v->type = k == 0 ? 1 : 3;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; i++) v->real_data.edit()[i] = k == 0 ? i * 1e-9 : sample(k, i);
        v->plot = p.get();
        p->vectors.push_back(std::move(v));
    }
    p->scale = p->vectors.back().get();
    return p;
}

// Smooth sines of growing frequency and amplitude.
inline std::unique_ptr<Plot> make_transient(int points, int vectors) {
    return make_plot(points, vectors,
                     [](int k, int i) { return std::sin(i * 1e-3 * k) * k + 0.1 * k; });
}

// Slow sines with a fast ripple on them: a line whose every pixel column has many points.
inline std::unique_ptr<Plot> make_noisy_transient(int points, int vectors) {
    return make_plot(points, vectors, [](int k, int i) {
        return std::sin(i * 1e-5 * k) * k + 0.05 * std::sin(i * 0.9);
    });
}

// A plot of many short vectors, as the signal browser lists them: time and v(x1.out), v(x2.out),
// ... of ten points each, from the file /bench/wide.raw.
inline std::unique_ptr<Plot> make_wide_plot(int vectors) {
    auto p = std::make_unique<Plot>();
    p->analysis_name = "Transient Analysis";
    p->title = "benchmark";
    p->source_file = "/bench/wide.raw";
    for (int i = 0; i < vectors; i++) {
        auto v = std::make_unique<Vector>();
        v->name = i == 0 ? "time" : "v(x" + std::to_string(i) + ".out)";
        v->type = i == 0 ? 1 : 3;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data.assign(10, 0.0);
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    return p;
}

// The folder given as the first argument, or a new one under $TMPDIR (or /tmp) named after
// the benchmark; "" when it cannot be made.
inline std::string work_dir(int argc, char** argv, const char* name) {
    if (argc > 1) return argv[1];
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "_XXXXXX";
    return mkdtemp(dir.data()) ? dir : "";
}

// The folder the running program lies in (where the other programs of the build are).
inline std::string own_folder(const char* argv0) {
    std::string self = argv0;
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace bench
