// Capacitor C: a charge C * v between two nodes (C times the multiplier m), integrated by the
// transient; open at DC.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Capacitor : Element {
    // Index of this element's charge in the state vector q; it stays -1 until capacitor_unknowns
    // reserves one.
    int pos = 0, neg = 0, st = -1;
    double c = 0.0;
    bool has_ic = false;
    double ic = 0.0;
    int s[4] = {};
};

}  // namespace

void read_value_ic(CardArgs& a, ElementCard& e) {
    e.value = a.value(a.need("value"));
    read_value_options(a, e, true);
}

std::unique_ptr<Element> capacitor_make(const ElementCard& e, BuildCtx& b) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(e.value > 0.0)) b.fail(e.at, "value of '" + e.name + "' must be positive");
    auto c = std::make_unique<Capacitor>();
    c->pos = b.node(e.nodes[0]), c->neg = b.node(e.nodes[1]);
    c->c = e.value * multiplier(e);
    c->has_ic = e.has_ic, c->ic = e.ic;
    return c;
}

void capacitor_unknowns(Element& e, BuildCtx& b) { as<Capacitor>(e).st = b.state(); }

void capacitor_pattern(Element& e, SparseSystem& s) {
    Capacitor& c = as<Capacitor>(e);
    pattern_g(s, c.s, c.pos, c.neg);
}

// Copies the slots and the state index, so it needs capacitor_pattern and capacitor_unknowns to
// have run first.
bool capacitor_linear(const Element& e, LinearStamp* out) {
    const Capacitor& c = as<Capacitor>(e);
    std::copy(c.s, c.s + 4, out->s);
    out->pos = c.pos, out->neg = c.neg, out->st = c.st, out->value = c.c;
    return true;
}

void capacitor_load(Element& e, LoadCtx& ctx) {
    LinearStamp l;
    capacitor_linear(e, &l);
    linear_load(l, ctx);
}

void capacitor_load_ac(const Element& e, AcCtx& ctx) {
    const Capacitor& c = as<Capacitor>(e);
    // The admittance is j omega C: 1 uF at omega = 1000 rad/s gives 1e-3 S.
    stamp_g_ac(ctx.z, c.s, ctx.omega * c.c, true);
}

void capacitor_states(const Element& e, LoadCtx& ctx) {
    const Capacitor& c = as<Capacitor>(e);
    ctx.q[c.st] = c.c * (ctx.x[c.pos] - ctx.x[c.neg]);
}

void capacitor_uic(const Element& e, double* x, double* q) {
    const Capacitor& c = as<Capacitor>(e);
    if (!c.has_ic) return;
    // The charge follows from ic alone, whatever the node voltages in x are.
    q[c.st] = c.c * c.ic;
    // The first row shows the voltage the capacitor starts with.
    if (c.pos) {
        // Builds on the value neg already holds: neg at 2 V with ic = 5 puts pos at 7 V.
        x[c.pos] = x[c.neg] + c.ic;
    } else if (c.neg) {
        // Here pos is ground, so 0 - x[neg] = ic.
        x[c.neg] = -c.ic;
    }
}

}  // namespace korva::dev
