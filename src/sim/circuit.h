// The circuit as the analyses see it: numbered unknowns, elements with their matrix slots,
// models, and the state (charges and fluxes) that the transient integrates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/netlist.h"
#include "sim/sparse.h"

namespace korva {

// Thermal voltage kT/q at 27 degrees Celsius, the temperature every device is evaluated at.
constexpr double kVt = 1.380649e-23 * 300.15 / 1.602176634e-19;

struct Model {
    std::string name;
    char kind = 'd';  // 'd', 'n' (NMOS) or 'p' (PMOS)
    // Diode
    double is = 1e-14, n = 1.0, rs = 0.0, cjo = 0.0, vj = 1.0, m = 0.5, tt = 0.0, bv = 0.0,
           ibv = 1e-3, fc = 0.5;
    bool has_bv = false;
    // MOSFET level 1
    double vto = 0.0, kp = 2e-5, lambda = 0.0, gamma = 0.0, phi = 0.6;
};

struct Dev {
    char type = 0;
    std::string name;
    Origin at;
    int a = 0, b = 0, c = 0, d = 0;  // unknown numbers of the terminals (0 is ground)
    int br = 0;                      // branch current unknown (V, L, E, H)
    int ctrl = 0;                    // controlling source's branch (F, H)
    int inner = 0;                   // diode: internal anode behind RS
    double value = 0.0;
    bool has_ic = false;
    double ic = 0.0;
    SourceSpec src;
    bool swept = false;  // a .dc sweep sets this source's value
    double sweep_value = 0.0;
    const Model* model = nullptr;
    double area = 1.0, w_over_l = 1.0;
    struct Mutual {
        int br;  // the other inductor's branch
        double m;
        int slot;
    };
    std::vector<Mutual> mutual;
    int st = -1;     // state number (charge or flux)
    int s[16] = {};  // matrix slots
    // Junction voltages of the last Newton iteration (for limiting) and the small-signal
    // values at the last linearisation (for .ac).
    double v1 = 0.0, v2 = 0.0, v3 = 0.0;
    double g1 = 0.0, g2 = 0.0, g3 = 0.0, cap = 0.0;
    bool reverse = false;
};

struct Circuit {
    std::string title;
    std::vector<std::string> names;  // unknown number to output name: "v(out)", "i(v1)"
    std::vector<bool> is_voltage;    // per unknown: a node voltage (else a branch current)
    int num_nodes = 0;               // node unknowns are 1..num_nodes
    int num_user_nodes = 0;          // user nodes are 1..num_user_nodes; internal ones follow
    int size = 0;                    // all unknowns
    std::vector<Dev> devs;
    std::vector<std::unique_ptr<Model>> models;
    int num_states = 0;
    bool nonlinear = false;
    SimOptions options;
    std::vector<int> outputs;  // unknowns written to the rawfile, in order
    std::unique_ptr<SparseSystem> sys;
    // How the last operating point was found: 0 plain Newton, 1 gmin stepping, 2 source stepping.
    int op_method = 0;
};

// Builds the circuit from the cards: numbers nodes and branches, resolves models and
// references, checks for floating nodes and loops of voltage sources and inductors, and
// registers the matrix entries. On failure sets *error ("Error: FILE:LINE: ...").
bool circuit_build(const Netlist& net, Circuit* out, std::string* error);

// How loads linearise: at a DC point, or at a time point with the integration coefficients.
struct LoadCtx {
    bool tran = false;
    const double* x = nullptr;  // the iterate, index 0 (ground) is 0
    double* rhs = nullptr;
    double srcfact = 1.0;
    double time = 0.0;
    double tstep = 0.0, tstop = 0.0;  // source defaults
    double ag0 = 0.0;                 // dq/dt = ag0 * q + hist
    const double* hist = nullptr;
    double* q = nullptr;   // charges and fluxes at this iterate
    double* dq = nullptr;  // their derivatives
    double gmin_extra = 0.0;
    bool init = false;     // first iteration: junctions start from their initial voltages
    bool limited = false;  // set by a device that limited its junction voltages
};

// Adds every element's linearised stamp to c.sys->a and ctx.rhs.
void circuit_load(Circuit& c, LoadCtx& ctx);
// Sets ctx.q and ctx.dq of every charge and flux from the solution ctx.x.
void circuit_states(Circuit& c, LoadCtx& ctx);
// Stamps the small-signal admittances at angular frequency omega into c.sys->za and the
// AC source values into rhs (interleaved complex, size 2 * (size + 1)).
void circuit_load_ac(Circuit& c, double omega, double* rhs);
// The value of an independent source at time t (DC value when tran is false).
double source_value(const Dev& d, bool tran, double t, double tstep, double tstop);
// Breakpoints of the sources' waveforms in (0, tstop].
std::vector<double> source_breakpoints(const Circuit& c, double tstep, double tstop);

}  // namespace korva
