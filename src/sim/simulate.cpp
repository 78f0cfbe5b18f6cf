#include "sim/simulate.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"
#include "sim/rawwrite.h"

namespace korva {
namespace {

// Percent done on stderr, at most four lines a second and only once a run has lasted long
// enough for anybody to wait for it.
class ProgressLine {
  public:
    explicit ProgressLine(const char* what) : what_(what) {}
    void operator()(double fraction) {
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        int pct = static_cast<int>(fraction * 100.0);
        if (pct == shown_) return;
        shown_ = pct;
        std::fprintf(stderr, "korva32: %s %d%%\n", what_, pct);
        std::fflush(stderr);
    }

  private:
    const char* what_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    int shown_ = -1;
};

const char* progress_name(AnalysisKind k) {
    switch (k) {
        case AnalysisKind::Dc:
            return "dc analysis";
        case AnalysisKind::Ac:
            return "ac analysis";
        case AnalysisKind::Tran:
            return "transient analysis";
        case AnalysisKind::Noise:
            return "noise analysis";
        default:
            return "operating point";
    }
}

bool run_one(Circuit& c, const AnalysisCard& a, RawPlot* plot, RawPlot* second, std::string* error,
             bool progress) {
    ProgressLine line(progress_name(a.kind));
    Progress p;
    if (progress) p = [&line](double f) { line(f); };
    return analysis_run(c, a, plot, second, error, p);
}

// Reads and builds the circuit; false with the message printed.
bool prepare(const SimRequest& req, const std::string& result, Netlist& net, Circuit& circuit) {
    std::string error;
    if (!netlist_read(req.circuit, &net, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    for (const std::string& w : net.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    // The result may be a link to, or another name of, a file the run reads.
    struct stat st {};
    if (stat(result.c_str(), &st) == 0) {
        FileId id{st.st_dev, st.st_ino};
        for (const FileId& in : net.inputs) {
            if (in == id) {
                std::fprintf(stderr, "Error: RESULT is an input of this run\n");
                return false;
            }
        }
    }
    if (net.analyses.empty()) {
        std::fprintf(stderr, "Error: %s: no analysis ('.op', '.dc', '.ac' or '.tran')\n",
                     req.circuit.c_str());
        return false;
    }
    if (net.elements.empty()) {
        std::fprintf(stderr, "Error: %s: the circuit has no elements\n", req.circuit.c_str());
        return false;
    }
    if (!circuit_build(net, &circuit, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// What running a circuit's analyses into a writer came to.
struct Outcome {
    bool written = false;      // a plot with points
    bool ok = true;            // every analysis ran to its end
    bool file_failed = false;  // the writer failed: nothing can be kept
    std::string error;         // the message when not ok
    std::vector<std::string> warnings;
    std::string report;  // .four tables, for standard output
};

// Runs every analysis of net on c into w, plot names followed by label and a "Step:" line
// when step is not empty.
Outcome run_analyses(Circuit& c, const Netlist& net, RawFileWriter& w, const std::string& label,
                     const std::string& step, bool progress) {
    Outcome o;
    for (const AnalysisCard& a : net.analyses) {
        RawPlot plot, second;
        plot.sink = &w;
        plot.label = label;
        plot.step = step;
        std::unique_ptr<FourierReport> four;
        if (a.kind == AnalysisKind::Tran && !net.fours.empty()) {
            four = std::make_unique<FourierReport>(net.fours, a.tstop);
            plot.watch = [&four](const RawPlot& p, const double* row) { four->add(p, row); };
        }
        try {
            o.ok = run_one(c, a, &plot, &second, &o.error, progress);
            if (o.ok && four) o.report += four->text();
        } catch (const std::bad_alloc&) {
            o.ok = false;
            o.error = "Error: not enough memory";
        }
        for (std::string& m : w.take_warnings()) o.warnings.push_back(std::move(m));
        // The plot begun last is ended: the second when there is one.
        RawPlot& last = second.points > 0 ? second : plot;
        if (plot.sink_failed || second.sink_failed || (last.points > 0 && !w.end_plot(last))) {
            o.file_failed = true;
            o.error = w.failure();
            return o;
        }
        o.written = o.written || plot.points > 0;
        if (!o.ok) break;
    }
    return o;
}

// A value as people write it on a card: 1k, 4.7u, 2meg.
std::string si_value(double v) {
    static const struct {
        double scale;
        const char* suffix;
    } kSuffixes[] = {{1e12, "t"}, {1e9, "g"},  {1e6, "meg"}, {1e3, "k"},   {1, ""},
                     {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"},  {1e-12, "p"}, {1e-15, "f"}};
    char buf[48];
    double a = std::fabs(v);
    for (const auto& s : kSuffixes) {
        if (a >= s.scale * (1 - 1e-12)) {
            std::snprintf(buf, sizeof buf, "%.6g%s", v / s.scale, s.suffix);
            return buf;
        }
    }
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The steps of the sweep in the order they are written: the first .step card slowest, the
// .mc runs fastest.
std::vector<StepPoint> sweep_points(const Netlist& net) {
    std::vector<StepPoint> points(1);
    for (const StepSpec& st : net.steps) {
        std::vector<StepPoint> next;
        next.reserve(points.size() * st.values.size());
        for (const StepPoint& p : points) {
            for (double v : st.values) {
                next.push_back(p);
                next.back().values.push_back(v);
            }
        }
        points = std::move(next);
    }
    if (net.mc_runs > 0) {
        std::vector<StepPoint> next;
        for (const StepPoint& p : points) {
            for (int r = 1; r <= net.mc_runs; ++r) {
                next.push_back(p);
                next.back().mc_run = r;
            }
        }
        points = std::move(next);
    }
    return points;
}

void step_texts(const Netlist& net, const StepPoint& p, std::string* label, std::string* line) {
    char buf[64];
    for (size_t k = 0; k < net.steps.size(); ++k) {
        *label += (k ? ", " : ": ") + net.steps[k].name + " = " + si_value(p.values[k]);
        std::snprintf(buf, sizeof buf, "%.12g", p.values[k]);
        *line += (k ? " " : "") + net.steps[k].name + "=" + buf;
    }
    if (p.mc_run > 0) {
        *label += (net.steps.empty() ? ": run = " : ", run = ") + std::to_string(p.mc_run);
        *line += (net.steps.empty() ? "run=" : " run=") + std::to_string(p.mc_run);
    }
}

// Cores this process may run on.
unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// One step of a sweep, run on a thread of its own into a part of the result.
struct StepRun {
    std::unique_ptr<RawFileWriter> part;
    Outcome outcome;
    bool done = false;
};

void run_step(const SimRequest& req, const std::string& result, const std::string& date,
              const Netlist& nominal, const StepPoint& point, const std::string& part_dir,
              StepRun& out) {
    Outcome& o = out.outcome;
    out.part = std::make_unique<RawFileWriter>(result, req.binary, nominal.title, date);
    try {
        Netlist net;
        Circuit c;
        if (!out.part->open_part(part_dir)) {
            o.ok = false, o.file_failed = true, o.error = out.part->failure();
            return;
        }
        if (!netlist_restep(nominal, point, &net, &o.error) || !circuit_build(net, &c, &o.error)) {
            o.ok = false;
            return;
        }
        analysis_select_outputs(c, net.saves, &o.warnings);
        std::string label, line;
        step_texts(nominal, point, &label, &line);
        std::vector<std::string> early = std::move(o.warnings);
        o = run_analyses(c, net, *out.part, label, line, false);
        o.warnings.insert(o.warnings.begin(), early.begin(), early.end());
    } catch (const std::bad_alloc&) {
        o.ok = false;
        o.error = "Error: not enough memory";
    }
}

// Runs the steps on every usable core, each with its own circuit and matrix, and appends
// their parts to w in step order as they come in.
Outcome run_sweep(const SimRequest& req, const std::string& result, const std::string& date,
                  const Netlist& net, RawFileWriter& w) {
    const std::vector<StepPoint> points = sweep_points(net);
    std::vector<StepRun> runs(points.size());
    std::mutex mu;
    std::condition_variable ready;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    const std::string part_dir = w.part_dir();
    unsigned threads = std::min<size_t>(req.threads ? req.threads : usable_cores(), points.size());
    // Finished steps wait, each in a file of its own, until the steps before them are
    // written: a few per thread at most, so a slow first step holds no unbounded files open.
    const size_t ahead = 4 * size_t{threads};
    size_t consumed = 0;  // steps appended to w; under mu
    auto worker = [&] {
        for (;;) {
            size_t i = next++;
            if (i >= points.size() || stop) return;
            {
                std::unique_lock<std::mutex> lock(mu);
                ready.wait(lock, [&] { return i < consumed + ahead || stop; });
            }
            if (stop) return;
            StepRun run;
            run_step(req, result, date, net, points[i], part_dir, run);
            std::lock_guard<std::mutex> lock(mu);
            runs[i] = std::move(run);
            runs[i].done = true;
            ready.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < threads; ++k) pool.emplace_back(worker);
    Outcome all;
    ProgressLine line("sweep");
    bool warned = false;
    for (size_t i = 0; i < points.size(); ++i) {
        std::unique_lock<std::mutex> lock(mu);
        ready.wait(lock, [&] { return runs[i].done; });
        StepRun run = std::move(runs[i]);
        consumed = i + 1;
        lock.unlock();
        ready.notify_all();
        const Outcome& o = run.outcome;
        for (const std::string& m : o.warnings) {
            // Every step shortens the same names: say it once.
            if (m.rfind("Warning: names and titles", 0) == 0 && std::exchange(warned, true))
                continue;
            std::fprintf(stderr, "%s\n", m.c_str());
        }
        std::fputs(o.report.c_str(), stdout);
        if (run.part && (o.written || !o.file_failed) && !w.append(*run.part)) {
            all.file_failed = true, all.ok = false, all.error = w.failure();
        }
        all.written = all.written || o.written;
        if (!o.ok && !all.file_failed) all.ok = false, all.error = o.error;
        all.file_failed = all.file_failed || o.file_failed;
        if (!all.ok) {
            stop = true;
            break;
        }
        if (req.progress) line(double(i + 1) / double(points.size()));
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
    }
    ready.notify_all();
    for (std::thread& t : pool) t.join();
    return all;
}

}  // namespace

// A dot counts as an extension just when it lies in the last path component and is not its first
// character: "a/b.cir" gives "a/b.raw", "a.d/b" gives "a.d/b.raw" and ".cir" gives ".cir.raw".
std::string sim_default_result(const std::string& circuit) {
    size_t slash = circuit.rfind('/');
    size_t dot = circuit.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1)) {
        return circuit + ".raw";
    }
    return circuit.substr(0, dot) + ".raw";
}

int sim_run(const SimRequest& req) {
    const std::string result = req.result.empty() ? sim_default_result(req.circuit) : req.result;
    Netlist net;
    Circuit circuit;
    try {
        if (!prepare(req, result, net, circuit)) return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Error: not enough memory\n");
        return 1;
    }
    const std::string date = sim_date_now();
    RawFileWriter writer(result, req.binary, net.title, date);
    if (!writer.open()) {
        std::fprintf(stderr, "%s\n", writer.failure().c_str());
        return 1;
    }
    Outcome o;
    if (net.steps.empty() && net.mc_runs == 0) {
        analysis_select_outputs(circuit, net.saves, &o.warnings);
        for (const std::string& m : o.warnings) std::fprintf(stderr, "%s\n", m.c_str());
        o = run_analyses(circuit, net, writer, "", "", req.progress);
        for (const std::string& m : o.warnings) std::fprintf(stderr, "%s\n", m.c_str());
        std::fputs(o.report.c_str(), stdout);
    } else {
        o = run_sweep(req, result, date, net, writer);
    }
    if (o.file_failed) {
        // The file itself failed: there is nothing to keep.
        std::fprintf(stderr, "%s\n", o.error.c_str());
        return 1;
    }
    if (!o.ok) std::fprintf(stderr, "%s\n", o.error.c_str());
    const bool written = o.written, failed = !o.ok;
    if (!written) return 1;
    if (!writer.commit()) {
        std::fprintf(stderr, "%s\n", writer.failure().c_str());
        return 1;
    }
    if (failed) {
        std::fprintf(stderr, "Warning: the results up to that point are written to '%s'\n",
                     result.c_str());
        return 1;
    }
    return 0;
}

}  // namespace korva
