// Independent voltage source V: a branch current that holds v(pos) - v(neg) at the source's
// value (DC, waveform, small-signal magnitude and phase).
#include "sim/devices/devices.h"

namespace korva::dev {

void read_source(CardArgs& a, ElementCard& e) { a.source(e); }

std::unique_ptr<Element> vsource_make(const ElementCard& e, BuildCtx& b) {
    auto v = std::make_unique<IndepSource>();
    v->pos = b.node(e.nodes[0]), v->neg = b.node(e.nodes[1]);
    v->src = e.src;
    return v;
}

void vsource_unknowns(Element& e, BuildCtx& b) { as<IndepSource>(e).br = b.branch(e, true); }

void vsource_connect(const Element& e, Topology& t) {
    const IndepSource& v = as<IndepSource>(e);
    t.voltage(e, v.pos, v.neg);
}

void vsource_pattern(Element& e, SparseSystem& s) {
    IndepSource& v = as<IndepSource>(e);
    pattern_branch(s, v.s, v.pos, v.neg, v.br);
}

void vsource_load(Element& e, LoadCtx& ctx) {
    IndepSource& v = as<IndepSource>(e);
    stamp_branch(ctx.a, v.s);
    ctx.rhs[v.br] +=
        ctx.srcfact * source_value(v, ctx.tran || ctx.waveforms, ctx.time, ctx.tstep, ctx.tstop);
}

// "i": the branch current, from the positive node through the source to the negative.
const char* vsource_quantity(const Element& e, const std::string& key, const double* x,
                             double* value) {
    if (key != "i") return nullptr;
    if (x) *value = x[as<IndepSource>(e).br];
    return "current";
}

// The value stands on the branch row's right-hand side.
void vsource_sensitivity(const Element& e, const double*, const double* lambda, double* value,
                         double* slope) {
    const IndepSource& v = as<IndepSource>(e);
    *value = v.src.dc;
    *slope = lambda[v.br];
}

void vsource_load_ac(const Element& e, AcCtx& ctx) {
    const IndepSource& v = as<IndepSource>(e);
    stamp_branch_ac(ctx.z, v.s);
    double ph = v.src.ac_phase * M_PI / 180.0;
    ctx.rhs[2 * v.br] += v.src.ac_mag * std::cos(ph);
    ctx.rhs[2 * v.br + 1] += v.src.ac_mag * std::sin(ph);
}

}  // namespace korva::dev
