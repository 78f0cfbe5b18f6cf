/*
 * Drives one simulation from the netlist file to the result file and turns the outcome into an
 * exit status. The netlist is read and checked, built into one circuit, and that same circuit is
 * handed to the analyses in turn. Their plots are collected in memory and written together at the
 * end. The first failing analysis stops the sequence, but points obtained up to then are still
 * written, with a failing status.
 */
#include "sim/simulate.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"
#include "sim/rawwrite.h"

namespace korva {
namespace {

// Percent of tstop on stderr, at most four lines a second and only once a run has lasted
// long enough for anybody to wait for it.
class ProgressLine {
  public:
    // last_ starts at construction, so a run shorter than 250 ms prints nothing. It also advances
    // when the percentage is unchanged, which limits how often the comparison is made. The
    // percentage is truncated: 0.999 shows as 99.
    void operator()(double fraction) {
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        int pct = static_cast<int>(fraction * 100.0);
        if (pct == shown_) return;
        shown_ = pct;
        std::fprintf(stderr, "korva32: transient analysis %d%%\n", pct);
        std::fflush(stderr);
    }

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    int shown_ = -1;
};

bool run_one(Circuit& c, const AnalysisCard& a, RawPlot* plot, std::string* error, bool progress) {
    switch (a.kind) {
        case AnalysisKind::Op:
            return analysis_op(c, a, plot, error);
        case AnalysisKind::Dc:
            return analysis_dc(c, a, plot, error);
        case AnalysisKind::Ac:
            return analysis_ac(c, a, plot, error);
        case AnalysisKind::Tran: {
            ProgressLine line;
            Progress p;
            // The lambda refers to the local line, which stays alive until analysis_tran returns.
            // Without progress p stays empty, and the transient tests for that before calling it.
            if (progress) p = [&line](double f) { line(f); };
            return analysis_tran(c, a, plot, error, p);
        }
    }
    return false;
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
    std::string result = req.result.empty() ? sim_default_result(req.circuit) : req.result;
    std::error_code ec;
    // Compares file identity, not spelling, so a link or another path to the circuit is caught.
    // When the result does not exist yet the call returns false, and the error code overload keeps
    // it from throwing.
    if (std::filesystem::equivalent(req.circuit, result, ec)) {
        std::fprintf(stderr, "Error: the result '%s' would overwrite the circuit\n",
                     result.c_str());
        return 1;
    }
    std::string error;
    Netlist net;
    if (!netlist_read(req.circuit, &net, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (const std::string& w : net.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    if (net.analyses.empty()) {
        std::fprintf(stderr, "Error: %s: no analysis ('.op', '.dc', '.ac' or '.tran')\n",
                     req.circuit.c_str());
        return 1;
    }
    if (net.elements.empty()) {
        std::fprintf(stderr, "Error: %s: the circuit has no elements\n", req.circuit.c_str());
        return 1;
    }
    Circuit circuit;
    if (!circuit_build(net, &circuit, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<RawPlot> plots;
    bool failed = false;
    for (const AnalysisCard& a : net.analyses) {
        RawPlot plot;
        bool ok = run_one(circuit, a, &plot, &error, req.progress);
        // Taken before ok is examined: a transient that breaks off has already filled its plot up
        // to the failure, and those points are kept.
        if (plot.points > 0) plots.push_back(std::move(plot));
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            failed = true;
            break;
        }
    }
    // With no points at all nothing is written, so an existing result file stays as it was.
    if (plots.empty()) return 1;
    if (!sim_write_rawfile(result, net.title, sim_date_now(), plots, req.binary, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The file was written, yet the status remains 1 so that scripts do not take a partial result
    // for a complete one.
    if (failed) {
        std::fprintf(stderr, "Warning: the results up to that point are written to '%s'\n",
                     result.c_str());
        return 1;
    }
    return 0;
}

}  // namespace korva
