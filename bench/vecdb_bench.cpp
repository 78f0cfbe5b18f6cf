// Timings of the vector database operations that run on every command: the collection of
// temporaries before each command, and name lookups with their natural-order sort.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

// Fills sessions with many small permanent vectors and prints the average time of collecting
// temporaries and of looking up names among them. Each group of timings has its own session,
// because the number of plots and vectors is what it varies. Every timed step ends with vec_gc, so
// temporaries do not pile up from one call to the next, and the printed lookup figures include
// that collection.
std::unique_ptr<Vector> make_vector(const std::string& name, bool permanent, int length) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = static_cast<std::uint16_t>(FLAG_REAL | (permanent ? FLAG_PERMANENT : 0));
    v->real_data.assign(static_cast<std::size_t>(length), 0.5);
    return v;
}

// plots plots of vectors permanent vectors each, registered quietly.
void fill(Session& s, int plots, int vectors) {
    s.vec.reloading = true;
    for (int p = 0; p < plots; p++) {
        auto plot = std::make_unique<Plot>();
        plot->analysis_name = "Transient Analysis";
        for (int i = 0; i < vectors; i++) {
            auto v = make_vector("v(n" + std::to_string(i) + ")", true, 4);
            v->plot = plot.get();
            plot->vectors.push_back(std::move(v));
        }
        // The first vector serves as the scale, so vectors must be at least 1. The pointer stays
        // good when the plot is moved into the session.
        plot->scale = plot->vectors.front().get();
        plot_register(s, std::move(plot));
    }
}

// Yields the mean, not the best run: 2,000 calls taking 5,000 us in total give 2.5. calls must be
// above zero.
template <typename Fn>
double microseconds_per_call(int calls, Fn fn) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++) fn();
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

}  // namespace

int main() {
    // Declared ahead of both sessions, which keep a pointer to it, so it outlives them.
    NullSink sink;
    {
        Session s;
        s.out.sink = &sink;
        fill(s, 20, 500);
        double us = microseconds_per_call(2000, [&] { vec_gc(s); });
        std::printf("vec_gc, 20 plots x 500 vectors, nothing to free: %.2f us\n", us);
        // One call here is a whole batch: the figure covers creating 1,000 vectors, placing them
        // and collecting them, not a single vector.
        us = microseconds_per_call(200, [&] {
            for (int i = 0; i < 1000; i++) vec_new(s, make_vector("tmp", false, 4));
            vec_gc(s);
        });
        std::printf("1000 temporaries placed and collected among 10000 vectors: %.2f us\n", us);
    }
    {
        Session s;
        s.out.sink = &sink;
        fill(s, 1, 10000);
        double us = microseconds_per_call(50, [&] {
            vec_lookup(s, "all");
            vec_gc(s);
        });
        std::printf("vec_lookup(\"all\") of 10000 vectors, sorted: %.1f us\n", us);
        us = microseconds_per_call(2000, [&] {
            vec_lookup(s, "v(n0)");
            vec_gc(s);
        });
        std::printf("vec_lookup of the oldest of 10000 vectors: %.2f us\n", us);
        // fill only makes names of the form v(n...), so this name has no match among them.
        us = microseconds_per_call(2000, [&] {
            vec_lookup(s, "i(n5)");
            vec_gc(s);
        });
        std::printf("vec_lookup of a name found nowhere (3 forms, 2 plots): %.2f us\n", us);
    }
    return 0;
}
