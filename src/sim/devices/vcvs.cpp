// Voltage-controlled voltage source E: v(pos) - v(neg) = gain * (v(cp) - v(cn)), through a
// branch current. A multiplier m= puts identical sources in parallel, which changes no
// voltage: it is read and has no effect.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Vcvs : Element {
    int pos = 0, neg = 0, cp = 0, cn = 0, br = 0;
    double gain = 0.0;
    int s[6] = {};
};

// The controlling nodes and the gain; or VALUE= and an expression, which makes the card a
// behavioural source (of a voltage for E, a current for G). kind is 'e' or 'g'.
void read_controlled(CardArgs& a, ElementCard& e, char kind) {
    if (!a.done() && a.peek() == "value") {
        a.next();
        if (!a.done() && a.peek() == "=") {
            read_behavioural(a, e, kind);
            return;
        }
        e.nodes.push_back(a.node("value"));  // a node of that name
    }
    while (e.nodes.size() < 4) {
        const std::string& n = a.need("node");
        if (n == "(" || n == ")" || n == "=") a.fail("missing node in '" + a.own() + "'");
        e.nodes.push_back(a.node(n));
    }
    read_value(a, e);
}

}  // namespace

void vcvs_read(CardArgs& a, ElementCard& e) { read_controlled(a, e, 'e'); }
void vccs_read(CardArgs& a, ElementCard& e) { read_controlled(a, e, 'g'); }

std::unique_ptr<Element> vcvs_make(const ElementCard& e, BuildCtx& b) {
    auto v = std::make_unique<Vcvs>();
    v->pos = b.node(e.nodes[0]), v->neg = b.node(e.nodes[1]);
    v->cp = b.node(e.nodes[2]), v->cn = b.node(e.nodes[3]);
    v->gain = e.value;
    return v;
}

void vcvs_unknowns(Element& e, BuildCtx& b) { as<Vcvs>(e).br = b.branch(e, false); }

void vcvs_connect(const Element& e, Topology& t) {
    const Vcvs& v = as<Vcvs>(e);
    t.voltage(e, v.pos, v.neg);
}

void vcvs_pattern(Element& e, SparseSystem& s) {
    Vcvs& v = as<Vcvs>(e);
    pattern_branch(s, v.s, v.pos, v.neg, v.br);
    v.s[4] = s.reg(v.br, v.cp), v.s[5] = s.reg(v.br, v.cn);
}

void vcvs_load(Element& e, LoadCtx& ctx) {
    Vcvs& v = as<Vcvs>(e);
    stamp_branch(ctx.a, v.s);
    ctx.a[v.s[4]] -= v.gain, ctx.a[v.s[5]] += v.gain;
}

void vcvs_load_ac(const Element& e, AcCtx& ctx) {
    const Vcvs& v = as<Vcvs>(e);
    stamp_branch_ac(ctx.z, v.s);
    ctx.z[2 * v.s[4]] -= v.gain, ctx.z[2 * v.s[5]] += v.gain;
}

}  // namespace korva::dev
