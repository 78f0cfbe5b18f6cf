// Timings of the expression engine: parsing a long expression, and whole-vector arithmetic
// through "let" on 10,000,000 points set against the same arithmetic as a plain loop (the
// memory-bandwidth limit), with the peak memory the let needs beyond its inputs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/vectors.h"

namespace {

// Keeps the last report, so a benchmark can show why a command failed.
class LastReportSink : public OutputSink {
  public:
    void report(OutKind, std::string_view text) override { last = std::string(text); }
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::string last;
};

constexpr std::size_t kPoints = 10'000'000;

void add_real(Session& s, const std::string& name, std::size_t n, double base) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        v->real_data.edit()[i] = base + 0.001 * static_cast<double>(i);
    vec_new(s, std::move(v));
}

void add_complex(Session& s, const std::string& name, std::size_t n) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
    v->complex_data.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        v->complex_data.edit()[i] = {1.0 + 0.001 * static_cast<double>(i), 0.5};
    vec_new(s, std::move(v));
}

// Peak resident memory of the process so far, in bytes (Linux VmHWM).
long long peak_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// CPU time of this thread in microseconds: on a shared machine, time spent waiting for a
// processor does not count against the parser.
double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Best of several runs, in milliseconds.
double best_ms(int runs, const std::function<void()>& fn) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        fn();
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

std::string long_expression() {
    std::string text;
    const char* pieces[] = {"a*2+b", "-(c/3)^2",      "+mag(a,b)", "*db(b+1k)",
                            "-a[2]", "+(a>b)&(b<=c)", "+v(1)*1e-3"};
    for (int i = 0; text.size() < 500; ++i) text += pieces[i % 7];
    return text;
}

void bench_parse(Session& s, LastReportSink& sink) {
    add_real(s, "a", 16, 1.0);
    add_real(s, "b", 16, 2.0);
    add_real(s, "c", 16, 3.0);
    add_real(s, "v(1)", 16, 4.0);
    const std::string text = long_expression();
    ParseNodePtr check = parse_expressions_text(s, text, true);
    if (!check) {
        std::printf("parse failed: %s", sink.last.c_str());
        return;
    }
    // The machine is shared: the best of several batches is the figure that counts.
    constexpr int kBatches = 10;
    constexpr int kCalls = 2000;
    double best_us = 1e300;
    for (int batch = 0; batch < kBatches; ++batch) {
        double total_us = 0;
        for (int i = 0; i < kCalls; ++i) {
            const double start = thread_cpu_us();
            ParseNodePtr roots = parse_expressions_text(s, text, true);
            total_us += thread_cpu_us() - start;
            roots.reset();
            vec_gc(s);
        }
        best_us = std::min(best_us, total_us / kCalls);
    }
    std::printf(
        "parse %zu-character expression: %.2f us of CPU per call, best of %d batches "
        "(target < 50 us)\n",
        text.size(), best_us, kBatches);
}

struct LetCase {
    const char* line;                                 // run through cp_evloop
    const char* result;                               // the vector it stores
    std::function<void(std::vector<double>&)> plain;  // the same arithmetic as a plain loop
};

void bench_let(Session& s, LastReportSink& sink, const LetCase& c, int runs) {
    Vector* stored = nullptr;
    const double engine = best_ms(runs, [&] {
        sink.last.clear();
        cp_evloop(s, c.line);
        stored = vec_lookup(s, c.result);
    });
    if (!stored || stored->length() != static_cast<int>(kPoints)) {
        std::printf("%s: failed (%s)\n", c.line, sink.last.c_str());
        return;
    }
    std::vector<double> out;
    const double plain = best_ms(runs, [&] {
        // Like the let, the loop makes a new result array each time and drops the old one.
        out = std::vector<double>();
        out = std::vector<double>(kPoints);
        c.plain(out);
    });
    // The same loop writing into an array it already has: the memory-bandwidth floor alone.
    const double reused = best_ms(runs, [&] { c.plain(out); });
    bool same = true;
    for (std::size_t i = 0; i < kPoints && same; i += kPoints / 97)
        same = std::abs(out[i] - stored->real_data[i]) <= 1e-9 * (1 + std::abs(out[i]));
    std::printf(
        "%-26s engine %8.2f ms, plain loop %8.2f ms, ratio %.2f (target 1.5); "
        "plain loop into a reused array %8.2f ms%s\n",
        c.line, engine, plain, engine / plain, reused, same ? "" : "  RESULTS DIFFER");
}

}  // namespace

// With the argument "parse", only the parser is timed.
int main(int argc, char** argv) {
    LastReportSink sink;
    {
        Session s;
        s.out.sink = &sink;
        bench_parse(s, sink);
    }
    if (argc > 1 && std::string(argv[1]) == "parse") return 0;

    Session s;
    s.out.sink = &sink;
    cp_evloop(s, "set noglob");  // "*" in an expression is no file pattern
    cp_evloop(s, "set curplot = new");
    add_real(s, "a", kPoints, 1.0);
    add_real(s, "b", kPoints, 2.0);
    add_complex(s, "c", kPoints);
    const Vector* va = vec_lookup(s, "a");
    const Vector* vb = vec_lookup(s, "b");
    const Vector* vc = vec_lookup(s, "c");
    if (!va || !vb || !vc) {
        std::printf("could not set up the input vectors\n");
        return 1;
    }
    const std::vector<double>& a = va->real_data;
    const std::vector<double>& b = vb->real_data;
    const std::vector<Complex>& z = vc->complex_data;

    // Peak memory of one let beyond the inputs, in result-sized arrays.
    vec_gc(s);
    const long long before = peak_bytes();
    cp_evloop(s, "let y = a * 2 + b");
    const long long after = peak_bytes();
    std::printf(
        "peak memory of let y = a * 2 + b beyond its inputs: %.2f result arrays "
        "(target at most 3)\n",
        static_cast<double>(after - before) / (sizeof(double) * kPoints));

    const LetCase cases[] = {
        {"let y = a * 2 + b", "y",
         [&](std::vector<double>& out) {
             for (std::size_t i = 0; i < kPoints; ++i) out[i] = a[i] * 2 + b[i];
         }},
        {"let y = mag(c) + db(c)", "y",
         [&](std::vector<double>& out) {
             for (std::size_t i = 0; i < kPoints; ++i) {
                 const double m = std::sqrt(z[i].re * z[i].re + z[i].im * z[i].im);
                 out[i] = m + 20.0 * std::log10(m);
             }
         }},
    };
    for (const LetCase& c : cases) bench_let(s, sink, c, 5);
    return 0;
}
