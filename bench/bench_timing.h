// Wall-clock timing shared by the benchmarks: the best of several runs, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The best of n runs of f, in milliseconds.
inline double best_of(int n, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < n; i++) {
        double t = now_ms();
        f();
        best = std::min(best, now_ms() - t);
    }
    return best;
}

// The best of n runs of f, each after an untimed run of prepare, in milliseconds.
inline double best_of(int n, const std::function<void()>& prepare, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < n; i++) {
        prepare();
        double t = now_ms();
        f();
        best = std::min(best, now_ms() - t);
    }
    return best;
}

}  // namespace bench
