// Feeds arbitrary bytes to the simulator's netlist reader as a circuit file (includes refused),
// then builds the circuit and, for small ones, solves the operating point, a three-point AC
// sweep, the deck's short .dc sweeps (sources, parameters, temperature) and its .sens cards,
// through every device's DC and small-signal loads (behavioural sources' expressions among
// them), and lists the sources' waveform corners of a short transient (a transient of a
// mutated deck may take seconds before it gives up, which the fuzzer would count as a hang).
// Every failure must come back as one message line beginning "Error: "; nothing may crash,
// hang or run away.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    korva::Netlist net;
    std::string error;
    if (!korva::netlist_parse_text(text, "fuzz.cir", false, &net, &error)) {
        if (error.rfind("Error: ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (net.elements.size() > 200) return 0;
    korva::Circuit c;
    if (!korva::circuit_build(net, &c, &error)) {
        if (error.rfind("Error: ", 0) != 0) std::abort();
        return 0;
    }
    // The corners of delayed, repeated and short waveforms, as a transient would step onto.
    std::vector<double> corners = korva::source_breakpoints(c, 1e-5, 1e-3);
    if (corners.empty() || corners.back() != 1e-3) std::abort();
    korva::AnalysisCard op;
    korva::RawPlot plot;
    if (!korva::analysis_op(c, op, &plot, &error)) {
        if (error.rfind("Error: ", 0) != 0) std::abort();
        return 0;
    }
    korva::AnalysisCard ac;
    ac.kind = korva::AnalysisKind::Ac;
    ac.sweep = korva::Sweep::Dec;
    ac.points = 1;
    ac.fstart = 1e3, ac.fstop = 1e5;
    korva::RawPlot ac_plot;
    if (!korva::analysis_ac(c, ac, &ac_plot, &error) && error.rfind("Error: ", 0) != 0)
        std::abort();
    for (const korva::AnalysisCard& a : net.analyses) {
        if (a.kind == korva::AnalysisKind::Sens) {
            korva::RawPlot sens_plot;
            if (!korva::analysis_sens(c, a, &sens_plot, &error) && error.rfind("Error: ", 0) != 0)
                std::abort();
            continue;
        }
        if (a.kind != korva::AnalysisKind::Dc) continue;
        size_t points = 1;
        for (const korva::DcSweepSpec& d : a.dc) points *= d.values.size();
        if (points > 40) continue;
        korva::RawPlot dc_plot;
        if (!korva::analysis_dc(c, a, &dc_plot, &error) && error.rfind("Error: ", 0) != 0)
            std::abort();
    }
    return 0;
}
