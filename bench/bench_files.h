// Data the benchmarks share: the transient plot of the rawfile benchmark (time and the sines
// v(1), v(2), ...), so that the picture benchmark draws from the very same file.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "vectors/vectors.h"

namespace bench {

inline std::unique_ptr<Plot> make_transient(int points, int vectors) {
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "Transient Analysis";
    for (int k = vectors - 1; k >= 0; k--) {  // list order is the reverse of storage
        auto v = std::make_unique<Vector>();
        v->name = k == 0 ? "time" : "v(" + std::to_string(k) + ")";
        v->type = k == 0 ? 1 : 3;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->length = points;
        v->real_data.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; i++) {
            v->real_data[i] = k == 0 ? i * 1e-9 : std::sin(i * 1e-3 * k) * k + 0.1 * k;
        }
        v->plot = p.get();
        p->vectors.push_back(std::move(v));
    }
    p->scale = p->vectors.back().get();
    return p;
}

}  // namespace bench
