// The signal browser's tree on a file of 10,000 vectors: filling it from the database, and
// filtering it as one types (a prefix of a name growing letter by letter, then a pattern).
// Best of several runs, in ms.
//
// usage: gui_signal_tree_bench
#include <cstdio>
#include <memory>
#include <string>

#include "bench_files.h"
#include "bench_timing.h"
#include "frontend/records/signal_tree.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

constexpr int kVectors = 10'000;
constexpr int kRepeat = 5;

}  // namespace

int main() {
    Session s;
    plot_register(s, bench::make_wide_plot(kVectors));
    SignalTree tree;
    const double build = bench::best_of(kRepeat, [&] { tree = signal_tree_build(s); });
    int left = 0;
    const double typing = bench::best_of(kRepeat, [&] {
        const std::string word = "x123";
        for (std::size_t n = 1; n <= word.size(); n++)
            left = signal_tree_filter(tree, word.substr(0, n)).vectors;
    });
    int by_pattern = 0;
    const double pattern =
        bench::best_of(kRepeat, [&] { by_pattern = signal_tree_filter(tree, "v(x*7.*)").vectors; });
    std::printf("vectors %d\n", kVectors);
    std::printf("fill the tree:              %.3f ms\n", build);
    std::printf("filter, 4 letters typed:    %.3f ms (%.3f ms a letter; %d left)\n", typing,
                typing / 4, left);
    std::printf("filter by a pattern:        %.3f ms (%d left)\n", pattern, by_pattern);
    std::printf("fill and filter:            %.3f ms\n", build + pattern);
    return 0;
}
