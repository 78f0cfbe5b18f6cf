// Cursor and read-out speed on a graph of 10,000,000 points (two curves): the read-out of
// "Lock to plot" per mouse move and the cursor table a drag recomputes per move. Worst of many
// moves across the graph, in ms.
//
// usage: gui_cursor_bench
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "frontend/records/cursors.h"
#include "frontend/records/lock_to_plot.h"
#include "session.h"

namespace {

constexpr int kPoints = 10'000'000;
constexpr int kMoves = 200;

std::unique_ptr<Vector> real_vector(const std::string& name, int type) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = type;
    v->flags = FLAG_REAL;
    v->real_data.resize(kPoints);
    return v;
}

Graph make_graph() {
    auto time = real_vector("time", 1);
    for (int i = 0; i < kPoints; i++) time->real_data.edit()[i] = i * 1e-9;
    std::shared_ptr<const Vector> scale(std::move(time));
    Graph g;
    for (int k = 0; k < 2; k++) {
        CurveNode c;
        c.vector = real_vector(k ? "v(in)" : "v(out)", 3);
        for (int i = 0; i < kPoints; i++)
            c.vector->real_data.edit()[i] = std::sin(i * 1e-5 + k) * (1 + 0.1 * k);
        c.scale = scale;
        g.curves.push_front(std::move(c));
    }
    return g;
}

}  // namespace

int main() {
    const Graph g = make_graph();
    const double end = (kPoints - 1) * 1e-9;
    const ShownGraph shown{0, end, -1.2, 1.2, ViewportBounds{100, 80, 900, 680}, GridType::Linear};
    Session s;
    double worst_lock = 0, worst_table = 0, sink = 0;
    for (int m = 0; m < kMoves; m++) {
        const double x = end * (m + 0.5) / kMoves;
        double t = bench::now_ms();
        std::optional<LockedPoint> p = lock_to_plot(g, shown, DataPoint{x, 0.3});
        worst_lock = std::max(worst_lock, bench::now_ms() - t);
        if (p) sink += p->point.y;
        t = bench::now_ms();
        CursorText text = cursor_text(cursor_table(s, g, CursorPair{end / 3, x}));
        worst_table = std::max(worst_table, bench::now_ms() - t);
        sink += static_cast<double>(text.rows.size());
    }
    std::printf("points %d, curves 2, moves %d\n", kPoints, kMoves);
    std::printf("lock to plot per move:     worst %.4f ms\n", worst_lock);
    std::printf("cursor table per drag move: worst %.4f ms\n", worst_table);
    std::printf("(checksum %g)\n", sink);
    return 0;
}
