// Current-controlled current source F: gain times the current through a voltage source flows
// from pos through the source into neg; a multiplier m= multiplies it.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Cccs : Element {
    int pos = 0, neg = 0, ctrl = 0;
    double gain = 0.0;
    int s[2] = {};
};

}  // namespace

void read_ref_value(CardArgs& a, ElementCard& e) {
    e.refs.push_back(a.local(a.need("controlling source")));
    e.value = a.value(a.need("value"));
    read_value_options(a, e, false);
}

// The branch of the voltage source a current-controlled source names.
int controlling_branch(const Element& e, const ElementCard& card, BuildCtx& b) {
    Element* v = b.find(card.refs[0], 'v');
    if (!v) b.fail(e.at, "unknown voltage source '" + card.refs[0] + "' in '" + e.name + "'");
    return as<IndepSource>(*v).br;
}

std::unique_ptr<Element> cccs_make(const ElementCard& e, BuildCtx& b) {
    auto f = std::make_unique<Cccs>();
    f->pos = b.node(e.nodes[0]), f->neg = b.node(e.nodes[1]);
    f->gain = e.value * multiplier(e);
    return f;
}

void cccs_link(Element& e, const ElementCard& card, BuildCtx& b) {
    as<Cccs>(e).ctrl = controlling_branch(e, card, b);
}

void cccs_pattern(Element& e, SparseSystem& s) {
    Cccs& f = as<Cccs>(e);
    f.s[0] = s.reg(f.pos, f.ctrl), f.s[1] = s.reg(f.neg, f.ctrl);
}

void cccs_load(Element& e, LoadCtx& ctx) {
    Cccs& f = as<Cccs>(e);
    ctx.a[f.s[0]] += f.gain, ctx.a[f.s[1]] -= f.gain;
}

void cccs_load_ac(const Element& e, AcCtx& ctx) {
    const Cccs& f = as<Cccs>(e);
    ctx.z[2 * f.s[0]] += f.gain, ctx.z[2 * f.s[1]] -= f.gain;
}

}  // namespace korva::dev
