// Timings of the measurements on 10,000,000 points: max, min, avg, rms, integ and deriv through
// "let" set against the same arithmetic as a plain loop, meas of a crossing, and how soon a
// print of that many points starts showing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

constexpr std::size_t kPoints = 10'000'000;

// Keeps the last report, and times the pieces of a listing.
class BenchSink : public OutputSink {
  public:
    void report(OutKind, std::string_view text) override { last = std::string(text); }
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void listing_begin(bool) override { first_piece_ms = -1; }
    void listing_part(std::string_view text) override {
        if (first_piece_ms < 0) first_piece_ms = bench::now_ms();
        bytes += text.size();
        largest = std::max(largest, text.size());
    }
    void listing_end() override {}
    std::string last;
    double first_piece_ms = -1;
    std::size_t bytes = 0, largest = 0;
};

void add_real(Session& s, const std::string& name, std::vector<double> values) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data = std::move(values);
    vec_new(s, std::move(v));
}

struct Case {
    const char* function;
    // The same arithmetic as a plain loop; yields a value to compare (or the last one).
    double (*plain)(const std::vector<double>& t, const std::vector<double>& y);
};

double plain_max(const std::vector<double>&, const std::vector<double>& y) {
    double m = y[0];
    for (std::size_t i = 1; i < y.size(); i++) m = std::max(m, y[i]);
    return m;
}

double plain_min(const std::vector<double>&, const std::vector<double>& y) {
    double m = y[0];
    for (std::size_t i = 1; i < y.size(); i++) m = std::min(m, y[i]);
    return m;
}

double plain_avg(const std::vector<double>& t, const std::vector<double>& y) {
    double sum = 0.0;
    for (std::size_t i = 1; i < y.size(); i++) sum += (t[i] - t[i - 1]) * (y[i] + y[i - 1]) * 0.5;
    return sum / (t.back() - t.front());
}

double plain_rms(const std::vector<double>& t, const std::vector<double>& y) {
    double sum = 0.0;
    for (std::size_t i = 1; i < y.size(); i++)
        sum += (t[i] - t[i - 1]) * (y[i] * y[i] + y[i - 1] * y[i - 1]) * 0.5;
    return std::sqrt(sum / (t.back() - t.front()));
}

// The integ and deriv loops make a new result array each time, as let does; with reuse set
// they write into one they already have (the memory-bandwidth floor alone).
bool reuse = false;
std::vector<double> reused;

std::vector<double>& result_array(std::size_t n) {
    if (!reuse) reused = std::vector<double>(n);
    return reused;
}

double plain_integ(const std::vector<double>& t, const std::vector<double>& y) {
    std::vector<double>& out = result_array(y.size());
    double acc = 0.0;
    for (std::size_t i = 1; i < y.size(); i++) {
        acc += 0.5 * (t[i] - t[i - 1]) * (y[i] + y[i - 1]);
        out[i] = acc;
    }
    return out.back();
}

double plain_deriv(const std::vector<double>& t, const std::vector<double>& y) {
    const std::size_t n = y.size();
    std::vector<double>& out = result_array(n);
    out[0] = (y[1] - y[0]) / (t[1] - t[0]);
    for (std::size_t i = 1; i + 1 < n; i++) out[i] = (y[i + 1] - y[i - 1]) / (t[i + 1] - t[i - 1]);
    out[n - 1] = (y[n - 1] - y[n - 2]) / (t[n - 1] - t[n - 2]);
    return out[n / 2];
}

}  // namespace

int main() {
    Session s;
    BenchSink sink;
    s.out.sink = &sink;
    cp_evloop(s, "set curplot = new");
    std::vector<double> t(kPoints), y(kPoints);
    for (std::size_t i = 0; i < kPoints; i++) {
        t[i] = 1e-9 * static_cast<double>(i) * (1.0 + 1e-9 * static_cast<double>(i % 7));
        y[i] = std::sin(1e-6 * static_cast<double>(i)) + 1e-3 * static_cast<double>(i % 13);
    }
    std::sort(t.begin(), t.end());
    add_real(s, "time", t);  // the first vector of the new plot becomes its scale
    add_real(s, "y", y);
    const Vector* vy = vec_lookup(s, "y");
    const Vector* vt = vec_lookup(s, "time");
    if (!vy || !vt || s.vec.current_plot->scale != vt) {
        std::printf("could not set up the input vectors\n");
        return 1;
    }
    const Case cases[] = {
        {"max", plain_max}, {"min", plain_min},     {"avg", plain_avg},
        {"rms", plain_rms}, {"integ", plain_integ}, {"deriv", plain_deriv},
    };
    for (const Case& c : cases) {
        const std::string line = std::string("let r = ") + c.function + "(y)";
        const Vector* r = nullptr;
        const double engine = bench::best_of(5, [&] {
            cp_evloop(s, line);
            r = vec_lookup(s, "r");
        });
        double want = 0.0;
        const double plain = bench::best_of(5, [&] { want = c.plain(t, y); });
        double got = 0.0;
        if (r && r->length() > 0) {
            const std::string f = c.function;
            got = f == "integ"   ? r->real_data.back()
                  : f == "deriv" ? r->real_data[kPoints / 2]
                                 : r->real_data[0];
        }
        const bool same = std::fabs(got - want) <= 1e-9 * (1.0 + std::fabs(want));
        reuse = true;
        const double floor = bench::best_of(5, [&] { c.plain(t, y); });
        reuse = false;
        std::printf(
            "%-18s engine %7.2f ms, plain loop %7.2f ms, ratio %.2f (target 1.5); plain loop "
            "into a reused array %7.2f ms%s%s\n",
            line.c_str(), engine, plain, engine / plain, floor, same ? "" : "  RESULTS DIFFER",
            r ? "" : sink.last.c_str());
    }

    // A crossing near the end, so the whole signal is searched.
    const double level = y[kPoints - 100] + 1e-6;
    char when[128];
    std::snprintf(when, sizeof when, "meas tc when y=%.17g cross=last", level);
    const double crossing = bench::best_of(5, [&] { cp_evloop(s, when); });
    std::printf("%-40s %7.2f ms (target 50)\n", "meas tc when y=LEVEL cross=last", crossing);
    const double delay = bench::best_of(
        5, [&] { cp_evloop(s, "meas td trig y val=0.5 rise=1 targ y val=0.5 fall=last"); });
    std::printf("%-40s %7.2f ms (target 50)\n", "meas td trig ... targ ... fall=last", delay);
    for (const char* line : {"meas t1 when y=0.5 rise=1", "meas t2 when y=0.5 fall=last",
                             "meas t3 trig at=0 targ y val=0.5 fall=last"}) {
        const double ms = bench::best_of(5, [&] { cp_evloop(s, line); });
        std::printf("%-40s %7.2f ms\n", line, ms);
    }
    const double window = bench::best_of(5, [&] { cp_evloop(s, "meas w rms y from=1u to=5m"); });
    std::printf("%-40s %7.2f ms\n", "meas w rms y from=1u to=5m", window);

    // print of the whole vector: the first piece reaches the sink at once, none is large.
    const double start = bench::now_ms();
    sink.bytes = 0;
    cp_evloop(s, "print y");
    const double total = bench::now_ms() - start;
    std::printf(
        "print y (10,000,000 rows): first piece after %.2f ms, all %.0f ms, %zu MB shown, "
        "largest piece %zu bytes\n",
        sink.first_piece_ms - start, total, sink.bytes >> 20, sink.largest);
    return 0;
}
