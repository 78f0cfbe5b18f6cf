// The circuit as the analyses see it: numbered unknowns, elements with their matrix slots,
// models, and the state (charges and fluxes) that the transient integrates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/device.h"
#include "sim/netlist.h"
#include "sim/sparse.h"

namespace korva {

// A device quantity written as a result column ("@m1[id]"): the element by its number in
// Circuit::devs and the quantity's key.
struct DeviceQuantity {
    int dev = 0;
    std::string key;
    std::string name;       // "@m1[id]"
    const char* type = "";  // its vector type
};

struct Circuit {
    std::string title;
    std::vector<std::string> names;  // unknown number to output name: "v(out)", "i(v1)"
    std::vector<bool> is_voltage;    // per unknown: a node voltage (else a branch current)
    int num_nodes = 0;               // node unknowns are 1..num_nodes
    int num_user_nodes = 0;          // user nodes are 1..num_user_nodes; internal ones follow
    int size = 0;                    // all unknowns
    std::vector<std::unique_ptr<Element>> devs;
    // What the loops over every time step run, in element order: a compact linear stamp, or
    // the element (null element: its stamp) for loads; the charges the same way; the elements
    // with an accept column.
    struct LoadStep {
        Element* e = nullptr;
        LinearStamp lin;
    };
    std::vector<LoadStep> loading;
    std::vector<LinearStamp> linear_charges;
    std::vector<Element*> charged, accepting;
    std::vector<std::unique_ptr<ModelBase>> models;
    int num_states = 0;
    bool nonlinear = false;
    SimOptions options;
    // What the rawfile gets, in order: unknowns, and device quantities as -1 - their index.
    std::vector<int> outputs;
    std::vector<DeviceQuantity> quantities;
    std::vector<std::pair<int, double>> ic, nodeset;  // node unknowns and their voltages
    std::vector<int> owner;  // per unknown: the first element with an entry there (-1: none)
    std::unique_ptr<SparseSystem> sys;
    // How the last operating point was found: 0 plain Newton, 1 gmin stepping, 2 source stepping.
    int op_method = 0;
    // The netlist it was built from (which outlives it), for sweeps that build it again with
    // other parameter values or at another temperature.
    const Netlist* net = nullptr;
};

// Builds the circuit from the cards: numbers nodes and branches, resolves models and
// references, checks for floating nodes and loops of voltage sources and inductors, and
// registers the matrix entries. On failure sets *error ("Error: FILE:LINE: ...").
bool circuit_build(const Netlist& net, Circuit* out, std::string* error);

// Name, vector type and value at the solution x of the output entry k (of c.outputs).
const std::string& circuit_output_name(const Circuit& c, int k);
const char* circuit_output_type(const Circuit& c, int k);
double circuit_output_value(const Circuit& c, int k, const double* x);

// Adds every element's linearised stamp to c.sys->a and ctx.rhs.
void circuit_load(Circuit& c, LoadCtx& ctx);
// Sets ctx.q and ctx.dq of every charge and flux from the solution ctx.x.
void circuit_states(Circuit& c, LoadCtx& ctx);
// An accepted time point whose solution is ctx.x and states ctx.q.
void circuit_accept(Circuit& c, const LoadCtx& ctx);
// With uic: the elements' initial conditions into the solution x and the states q.
void circuit_uic(Circuit& c, double* x, double* q);
// Unknowns whose local truncation error steers the time step.
std::vector<bool> circuit_watched(const Circuit& c);
// Makes every element forget its last linearisation.
void circuit_reset(Circuit& c);
// Noise current sources of every element at the last linearisation, at frequency freq.
std::vector<NoiseSource> circuit_noise(const Circuit& c, double freq);
// The independent source of that name, or null.
IndepSource* circuit_source(Circuit& c, const std::string& name);
// Stamps the small-signal admittances at angular frequency omega into c.sys->za and the
// AC source values into rhs (interleaved complex, size 2 * (size + 1)).
void circuit_load_ac(Circuit& c, double omega, double* rhs);
// Breakpoints of the sources' waveforms in (0, tstop].
std::vector<double> source_breakpoints(const Circuit& c, double tstep, double tstop);

}  // namespace korva
