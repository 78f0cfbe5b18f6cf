// Simulator speed on transistor circuits, each beside gnucap on the same circuit in the same
// run: a chain of 50 CMOS inverters (100 level-1 MOSFETs with their charges) over a 1 us
// transient, and a Gummel-Poon common-emitter amplifier over a 10,000-point AC sweep. korva32
// is timed reading, building and solving in this process (best of three); gnucap as a program
// (best of three, its output to a pipe), which adds its start-up of a few milliseconds.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../bench_spawn.h"
#include "../bench_timing.h"
#include "sim/analysis.h"
#include "sim/circuit.h"
#include "sim/netlist.h"

namespace {

const char kMosModels[] =
    ".model nch NMOS LEVEL=1 VTO=0.8 KP=50u GAMMA=0.5 PHI=0.6 LAMBDA=0.02 TOX=25n CGSO=0.3n "
    "CGDO=0.3n CBD=15f CBS=15f PB=0.8\n"
    ".model pch PMOS LEVEL=1 VTO=-0.8 KP=20u GAMMA=0.5 PHI=0.6 LAMBDA=0.03 TOX=25n CGSO=0.3n "
    "CGDO=0.3n CBD=15f CBS=15f PB=0.8\n";

// The circuit without its analysis cards.
std::string cmos_chain(int stages) {
    std::string s = "cmos chain\nVDD vdd 0 5\nVIN n0 0 PULSE(0 5 10n 1n 1n 100n 200n)\n";
    for (int k = 0; k < stages; ++k) {
        std::string a = "n" + std::to_string(k), y = "n" + std::to_string(k + 1);
        s += "MP" + std::to_string(k) + " " + y + " " + a + " vdd vdd pch W=20u L=2u\n";
        s += "MN" + std::to_string(k) + " " + y + " " + a + " 0 0 nch W=10u L=2u\n";
    }
    return s + kMosModels;
}

const char kCeAmp[] =
    "ce amplifier\nVCC vcc 0 12\nVIN sig 0 DC 0 AC 1\nRS sig in 1k\nC1 in b 10u\nR1 vcc b 47k\n"
    "R2 b 0 10k\nRC vcc c 4.7k\nQ1 c b e 0 q2n\nRE e 0 1k\nCE e 0 100u\nC2 c out 10u\n"
    "RL out 0 10k\n"
    ".model q2n NPN IS=1e-14 BF=200 VAF=100 IKF=0.3 ISE=2e-14 NE=1.5 BR=3 VAR=20 IKR=0.1 "
    "ISC=1e-13 NC=2 RB=100 RBM=10 RE=0.5 RC=2 CJE=20p VJE=0.75 MJE=0.33 TF=0.4n CJC=8p "
    "VJC=0.75 MJC=0.33 XCJC=0.6 TR=50n CJS=2p VJS=0.75 MJS=0.5\n";

struct Figure {
    double ms = 1e300;
    size_t points = 0;
};

Figure run_korva(const std::string& text) {
    Figure best;
    for (int i = 0; i < 3; ++i) {
        double t0 = bench::now_ms();
        korva::Netlist net;
        std::string err;
        korva::Circuit c;
        if (!korva::netlist_parse_text(text, "bench.cir", false, &net, &err) ||
            !korva::circuit_build(net, &c, &err)) {
            std::fprintf(stderr, "device_bench: %s\n", err.c_str());
            return best;
        }
        korva::RawPlot plot;
        const korva::AnalysisCard& a = net.analyses[0];
        bool ok = a.kind == korva::AnalysisKind::Ac ? korva::analysis_ac(c, a, &plot, &err)
                                                    : korva::analysis_tran(c, a, &plot, &err, {});
        if (!ok) {
            std::fprintf(stderr, "device_bench: %s\n", err.c_str());
            return best;
        }
        double ms = bench::now_ms() - t0;
        if (ms < best.ms) best = {ms, plot.points};
    }
    return best;
}

// gnucap on the deck written to dir, best of three; negative when gnucap is not there.
double run_gnucap(const std::string& dir, const std::string& name, const std::string& deck) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << deck;
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        std::string out;
        double t0 = bench::now_ms();
        int rc = bench::run_program({"gnucap", "-b", path}, &out, true);
        double ms = bench::now_ms() - t0;
        if (rc != 0 || out.find("Gnucap") == std::string::npos) return -1;
        best = std::min(best, ms);
    }
    return best;
}

bool report(const char* what, const Figure& k, double gnucap_ms, double target_ms) {
    char peer[64] = "gnucap not found";
    if (gnucap_ms >= 0) std::snprintf(peer, sizeof peer, "gnucap %8.1f ms", gnucap_ms);
    bool ok = k.ms <= target_ms;
    std::printf("%-50s %8.1f ms (target %5.0f ms), %zu points; %s%s\n", what, k.ms, target_ms,
                k.points, peer, ok ? "" : "  OVER TARGET");
    return ok;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/korva_device_bench_XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 2;
    bool ok = true;

    std::string chain = cmos_chain(50);
    Figure k = run_korva(chain + ".tran 1n 1u\n");
    double g = run_gnucap(dir, "chain.cir", chain + ".print tran v(n50)\n.tran 1n 1u 0\n.end\n");
    // The target is gnucap's own time on the same transient.
    ok &= report("CMOS chain, 100 MOSFETs, 1 us transient", k, g, g >= 0 ? g : 1e300);

    k = run_korva(std::string(kCeAmp) + ".ac lin 10000 10 100meg\n");
    g = run_gnucap(dir, "ce.cir",
                   std::string(kCeAmp) + ".print ac vm(out)\n.op\n.ac lin 10000 10 100meg\n.end\n");
    ok &= report("BJT amplifier, 10,000-point AC", k, g, 200);

    std::remove((std::string(dir) + "/chain.cir").c_str());
    std::remove((std::string(dir) + "/ce.cir").c_str());
    rmdir(dir);
    return ok ? 0 : 1;
}
