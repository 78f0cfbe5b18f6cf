// The analyses' loops over the device table: loads, states, initial conditions and noise of
// every element through its kind's row.
#include "sim/circuit.h"

namespace korva {

// Runs the analyses' passes over the elements by calling the function pointers in their table
// rows. Load, states and accept walk the lists prepared in Circuit and call their columns
// untested, while the passes over devs skip a null column. Output entries below zero index the
// device quantities: -1 is quantity 0 and -2 is quantity 1.
const std::string& circuit_output_name(const Circuit& c, int k) {
    return k >= 0 ? c.names[k] : c.quantities[-1 - k].name;
}

const char* circuit_output_type(const Circuit& c, int k) {
    if (k < 0) return c.quantities[-1 - k].type;
    return c.is_voltage[k] ? "voltage" : "current";
}

// The quantity column is called without a null test, so a listed quantity must belong to a kind
// that has one.
double circuit_output_value(const Circuit& c, int k, const double* x) {
    if (k >= 0) return x[k];
    const DeviceQuantity& q = c.quantities[-1 - k];
    const Element& e = *c.devs[q.dev];
    double v = 0.0;
    e.row->quantity(e, q.key, x, &v);
    return v;
}

// Only adds to the matrix and right-hand side; whatever the caller leaves in them stays in the
// sum.
void circuit_load(Circuit& c, LoadCtx& ctx) {
    ctx.a = c.sys->a.data();
    ctx.gmin = c.options.gmin;
    for (const Circuit::LoadStep& l : c.loading) {
        if (l.e) {
            l.e->row->load(*l.e, ctx);
        } else {
            linear_load(l.lin, ctx);
        }
    }
    if (ctx.force) {
        // 1e10 S holds a node within a few pV of its value under milliamperes.
        constexpr double kHold = 1e10;
        for (const auto& [k, v] : *ctx.force) {
            ctx.a[c.sys->diag[k]] += kHold;
            ctx.rhs[k] += kHold * v;
        }
    }
    if (ctx.gmin_extra > 0) {
        // Starts at 1 to leave ground alone and stops at num_nodes, so branch equations get no
        // conductance.
        for (int k = 1; k <= c.num_nodes; ++k) ctx.a[c.sys->diag[k]] += ctx.gmin_extra;
    }
}

void circuit_states(Circuit& c, LoadCtx& ctx) {
    for (const LinearStamp& l : c.linear_charges)
        ctx.q[l.st] = l.value * (ctx.x[l.pos] - ctx.x[l.neg]);
    for (Element* e : c.charged) e->row->states(*e, ctx);
    // Runs after both loops above, since it needs every q filled in. Without history the
    // derivative is just ag0 * q.
    for (int k = 0; k < c.num_states; ++k)
        ctx.dq[k] = ctx.ag0 * ctx.q[k] + (ctx.hist ? ctx.hist[k] : 0.0);
}

void circuit_accept(Circuit& c, const LoadCtx& ctx) {
    for (Element* e : c.accepting) e->row->accept(*e, ctx);
}

void circuit_uic(Circuit& c, double* x, double* q) {
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (e->row->uic) e->row->uic(*e, x, q);
    }
}

std::vector<bool> circuit_watched(const Circuit& c) {
    // Node voltages are watched from the start; a truncation column can add branch currents.
    std::vector<bool> watched = c.is_voltage;
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (e->row->truncation) e->row->truncation(*e, watched);
    }
    return watched;
}

void circuit_reset(Circuit& c) {
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (e->row->reset) e->row->reset(*e);
    }
}

std::vector<NoiseSource> circuit_noise(const Circuit& c, double freq) {
    std::vector<NoiseSource> out;
    NoiseCtx ctx;
    ctx.freq = freq;
    ctx.out = &out;
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (e->row->noise) e->row->noise(*e, ctx);
    }
    return out;
}

IndepSource* circuit_source(Circuit& c, const std::string& name) {
    IndepSource* found = nullptr;
    for (const std::unique_ptr<Element>& e : c.devs) {
        // The cast relies on rows marked source making IndepSource elements.
        if (e->row->source && e->name == name) found = &as<IndepSource>(*e);
    }
    return found;
}

void circuit_load_ac(Circuit& c, double omega, double* rhs) {
    AcCtx ctx;
    ctx.omega = omega;
    ctx.z = c.sys->za.data();
    ctx.rhs = rhs;
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (e->row->load_ac) e->row->load_ac(*e, ctx);
    }
    // Clears both parts of ground's entry, where grounded terminals may have added values.
    rhs[0] = rhs[1] = 0.0;
}

}  // namespace korva
