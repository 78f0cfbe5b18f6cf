// Helpers of the simulator tests: run a circuit given as text, read results by vector name.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"

namespace korva::test {

struct SimOut {
    bool ok = false;
    std::string error;
    std::vector<RawPlot> plots;
    std::vector<std::string> warnings;  // of the reader and of the .save entries
};

// Reads, builds and runs every analysis of the circuit text, as the program does.
inline SimOut simulate(const std::string& text) {
    SimOut out;
    Netlist net;
    if (!netlist_parse_text(text, "test.cir", false, &net, &out.error)) return out;
    out.warnings = net.warnings;
    Circuit c;
    if (!circuit_build(net, &c, &out.error)) return out;
    analysis_select_outputs(c, net.saves, &out.warnings);
    for (const AnalysisCard& a : net.analyses) {
        RawPlot p, second;
        bool ok = analysis_run(c, a, &p, &second, &out.error);
        out.plots.push_back(std::move(p));
        if (second.points > 0) out.plots.push_back(std::move(second));
        if (!ok) return out;
    }
    out.ok = true;
    return out;
}

// The match is exact, case included, and the first hit wins. An unknown name fails the test
// without stopping it, and the caller then reads column 0.
inline size_t column(const RawPlot& p, const std::string& name) {
    for (size_t k = 0; k < p.vars.size(); ++k) {
        if (p.vars[k].name == name) return k;
    }
    ADD_FAILURE() << "no vector " << name << " in " << p.name;
    return 0;
}

// Values lie point by point: with 3 vectors, column 1 of point 2 is at 2 * 3 + 1 = 7. The point
// must be below p.points.
inline double real_at(const RawPlot& p, size_t point, const std::string& name) {
    return p.data[point * p.vars.size() + column(p, name)];
}

inline std::vector<double> real_vec(const RawPlot& p, const std::string& name) {
    std::vector<double> v(p.points);
    // Looked up once, outside the loop, so an unknown name reports one failure rather than one per
    // point.
    size_t k = column(p, name);
    for (size_t j = 0; j < p.points; ++j) v[j] = p.data[j * p.vars.size() + k];
    return v;
}

inline std::complex<double> complex_at(const RawPlot& p, size_t point, const std::string& name) {
    // Each value takes two doubles, real then imaginary, so slot 7 starts at index 14.
    size_t i = 2 * (point * p.vars.size() + column(p, name));
    return {p.data[i], p.data[i + 1]};
}

}  // namespace korva::test
