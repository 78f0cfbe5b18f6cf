#include "sim/simulate.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <new>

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
        default:
            return "operating point";
    }
}

bool run_one(Circuit& c, const AnalysisCard& a, RawPlot* plot, std::string* error, bool progress) {
    ProgressLine line(progress_name(a.kind));
    Progress p;
    if (progress) p = [&line](double f) { line(f); };
    switch (a.kind) {
        case AnalysisKind::Op:
            return analysis_op(c, a, plot, error);
        case AnalysisKind::Dc:
            return analysis_dc(c, a, plot, error, p);
        case AnalysisKind::Ac:
            return analysis_ac(c, a, plot, error, p);
        case AnalysisKind::Tran:
            return analysis_tran(c, a, plot, error, p);
    }
    return false;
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

void print_warnings(RawFileWriter& writer) {
    for (const std::string& w : writer.take_warnings()) std::fprintf(stderr, "%s\n", w.c_str());
}

}  // namespace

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
    RawFileWriter writer(result, req.binary, net.title, sim_date_now());
    if (!writer.open()) {
        std::fprintf(stderr, "%s\n", writer.failure().c_str());
        return 1;
    }
    bool failed = false, written = false;
    std::string error;
    for (const AnalysisCard& a : net.analyses) {
        RawPlot plot;
        plot.sink = &writer;
        bool ok = false;
        try {
            ok = run_one(circuit, a, &plot, &error, req.progress);
        } catch (const std::bad_alloc&) {
            error = "Error: not enough memory";
        }
        print_warnings(writer);
        if (plot.sink_failed) {
            // The file itself failed: there is nothing to keep.
            std::fprintf(stderr, "%s\n", writer.failure().c_str());
            return 1;
        }
        if (plot.points > 0) {
            if (!writer.end_plot(plot)) {
                std::fprintf(stderr, "%s\n", writer.failure().c_str());
                return 1;
            }
            written = true;
        }
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            failed = true;
            break;
        }
    }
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
