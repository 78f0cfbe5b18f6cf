// Fourier speed: "fourier 1k v" from its command line to the finished listing, on a
// 1,000,000-point transient of ten periods, resampled on 100,000 points, 100 harmonics
// (target: under 1 s); then the same on the raw samples ("polydegree" 0, N = 1,000,000).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kRepeat = 3;

// Keeps the size of the last listing and echoes reports (a run should make none).
class ListingSink : public OutputSink {
  public:
    void report(OutKind, std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void message_box(std::string_view) override {}
    void show_listing(std::string_view text, bool) override { listing_size = text.size(); }
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::size_t listing_size = 0;
};

std::unique_ptr<Vector> real_vector(const std::string& name, Plot* plot) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data.resize(kPoints);
    v->plot = plot;
    return v;
}

// A transient plot: time 0 .. 10 ms, v a 1 kHz signal with its third and fifth harmonic.
void make_transient(Session& s) {
    auto plot = std::make_unique<Plot>();
    plot->title = "fourier bench";
    plot->analysis_name = "Transient Analysis";
    auto time = real_vector("time", plot.get());
    auto v = real_vector("v", plot.get());
    for (int i = 0; i < kPoints; i++) {
        const double t = 10e-3 * i / (kPoints - 1), w = 6.283185307179586 * 1e3 * t;
        time->real_data.edit()[i] = t;
        v->real_data.edit()[i] = std::sin(w) + 0.3 * std::sin(3 * w) + 0.1 * std::cos(5 * w);
    }
    plot->scale = time.get();
    plot->vectors.push_back(std::move(time));
    plot->vectors.push_back(std::move(v));
    s.vec.reloading = true;
    plot_register(s, std::move(plot));
    s.vec.reloading = false;
}

double best_ms(Session& s, const char* line) {
    double best = 1e300;
    for (int i = 0; i < kRepeat; i++) {
        const auto start = std::chrono::steady_clock::now();
        cp_evloop(s, line);
        const std::chrono::duration<double, std::milli> spent =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

}  // namespace

int main() {
    ListingSink sink;
    Session s;
    s.out.sink = &sink;
    make_transient(s);
    cp_evloop(s, "set nfreqs = 100");
    cp_evloop(s, "set fourgridsize = 100000");

    const double resampled = best_ms(s, "fourier 1k v");
    const std::size_t size = sink.listing_size;
    std::printf("fourier, %d points, fourgridsize 100000, nfreqs 100: %.1f ms (target 1000 ms)%s\n",
                kPoints, resampled, resampled < 1000.0 ? "" : "  OVER TARGET");

    cp_evloop(s, "set polydegree = 0");
    sink.listing_size = 0;
    const double raw = best_ms(s, "fourier 1k v");
    std::printf("fourier, %d raw samples (polydegree 0), nfreqs 100: %.1f ms\n", kPoints, raw);

    if (size == 0 || sink.listing_size == 0) {
        std::fprintf(stderr, "fourier_bench: no table was written\n");
        return 1;
    }
    return resampled < 1000.0 ? 0 : 1;
}
