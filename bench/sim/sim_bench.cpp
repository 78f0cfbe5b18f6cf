// Simulator speed: an RC ladder of 10,000 nodes (.op and a 1,000-point .ac), a 10,000-step
// transient of a 1,000-node RC ladder, a diode bridge rectifier over 100 cycles at 200
// points a cycle, and a PWL source of 160,000 points. Each figure is the best of three runs of
// reading, building and solving (the rawfile is not written), with the share spent in the sparse
// solver (KLU factor and solve).
#include <cstdio>
#include <string>

#include "../bench_timing.h"
#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"

namespace {

std::string rc_ladder(int nodes, const std::string& analysis) {
    std::string s = "rc ladder\nV1 n0 0 DC 1 AC 1 PULSE(0 1 0 1n 1n 1 2)\n";
    s.reserve(nodes * 40);
    for (int k = 1; k <= nodes; ++k) {
        std::string a = "n" + std::to_string(k - 1), b = "n" + std::to_string(k);
        s += "R" + std::to_string(k) + " " + a + " " + b + " 1k\n";
        s += "C" + std::to_string(k) + " " + b + " 0 1p\n";
    }
    return s + analysis + "\n.end\n";
}

const char kBridge[] =
    "diode bridge\n"
    "V1 a b SIN(0 10 50)\nRg b 0 1meg\n"
    "D1 a p dd\nD2 b p dd\nD3 0 a dd\nD4 0 b dd\n"
    "C1 p 0 100u\nRL p 0 500\n"
    ".model dd D IS=2.5n N=1.8 RS=0.05 CJO=20p TT=5u\n"
    ".tran 0.1m 2 0 0.1m\n.end\n";

// A source given as a table of 160,000 points, stepped onto every corner.
std::string long_pwl() {
    std::string s = "pwl table\nV1 a 0 PWL(";
    s.reserve(160000 * 16);
    for (int k = 0; k < 160000; ++k) s += std::to_string(k) + "u " + std::to_string(k % 7) + " ";
    return s + ")\nR1 a b 1k\nC1 b 0 1n\n.tran 1u 0.16\n.end\n";
}

struct Figure {
    double ms = 1e300;
    double solver_ms = 0;
    size_t points = 0;
};

Figure run(const std::string& text) {
    Figure best;
    for (int i = 0; i < 3; ++i) {
        double t0 = bench::now_ms();
        korva::Netlist net;
        std::string err;
        korva::Circuit c;
        if (!korva::netlist_parse_text(text, "bench.cir", false, &net, &err) ||
            !korva::circuit_build(net, &c, &err)) {
            std::fprintf(stderr, "sim_bench: %s\n", err.c_str());
            return best;
        }
        korva::RawPlot plot;
        const korva::AnalysisCard& a = net.analyses[0];
        bool ok = false;
        switch (a.kind) {
            case korva::AnalysisKind::Op:
                ok = korva::analysis_op(c, a, &plot, &err);
                break;
            case korva::AnalysisKind::Ac:
                ok = korva::analysis_ac(c, a, &plot, &err);
                break;
            case korva::AnalysisKind::Tran:
                ok = korva::analysis_tran(c, a, &plot, &err, nullptr);
                break;
            default:
                break;
        }
        if (!ok) {
            std::fprintf(stderr, "sim_bench: %s\n", err.c_str());
            return best;
        }
        double ms = bench::now_ms() - t0;
        if (ms < best.ms) best = {ms, c.sys->solver_seconds * 1e3, plot.points};
    }
    return best;
}

bool report(const char* what, const Figure& f, double target_ms) {
    std::printf("%-58s %8.1f ms (target %5.0f ms), %zu points, solver %4.1f %%%s\n", what, f.ms,
                target_ms, f.points, 100 * f.solver_ms / f.ms,
                f.ms <= target_ms ? "" : "  OVER TARGET");
    return f.ms <= target_ms;
}

}  // namespace

int main() {
    bool ok = true;
    ok &= report("RC ladder, 10,000 nodes, .op", run(rc_ladder(10000, ".op")), 50);
    ok &= report("RC ladder, 10,000 nodes, .ac lin 1000 points",
                 run(rc_ladder(10000, ".ac lin 1000 1k 1meg")), 2000);
    ok &= report("RC ladder, 1,000 nodes, .tran 10,000 steps",
                 run(rc_ladder(1000, ".tran 1n 10u 0 1n")), 2000);
    ok &= report("diode bridge rectifier, 100 cycles x 200 points", run(kBridge), 200);
    ok &= report("PWL source of 160,000 points, .tran over all of them", run(long_pwl()), 1000);
    return ok ? 0 : 1;
}
