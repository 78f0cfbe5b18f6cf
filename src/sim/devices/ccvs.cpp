// Current-controlled voltage source H: v(pos) - v(neg) = transresistance times the current
// through a voltage source, through a branch current of its own. A multiplier m= (identical
// sources in parallel) is read and changes nothing.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Ccvs : Element {
    int pos = 0, neg = 0, br = 0, ctrl = 0;
    double r = 0.0;
    int s[5] = {};
};

}  // namespace

std::unique_ptr<Element> ccvs_make(const ElementCard& e, BuildCtx& b) {
    auto h = std::make_unique<Ccvs>();
    h->pos = b.node(e.nodes[0]), h->neg = b.node(e.nodes[1]);
    h->r = e.value;
    return h;
}

void ccvs_unknowns(Element& e, BuildCtx& b) { as<Ccvs>(e).br = b.branch(e, false); }

void ccvs_link(Element& e, const ElementCard& card, BuildCtx& b) {
    as<Ccvs>(e).ctrl = controlling_branch(e, card, b);
}

void ccvs_connect(const Element& e, Topology& t) {
    const Ccvs& h = as<Ccvs>(e);
    t.voltage(e, h.pos, h.neg);
}

void ccvs_pattern(Element& e, SparseSystem& s) {
    Ccvs& h = as<Ccvs>(e);
    pattern_branch(s, h.s, h.pos, h.neg, h.br);
    h.s[4] = s.reg(h.br, h.ctrl);
}

void ccvs_load(Element& e, LoadCtx& ctx) {
    Ccvs& h = as<Ccvs>(e);
    stamp_branch(ctx.a, h.s);
    ctx.a[h.s[4]] -= h.r;
}

void ccvs_load_ac(const Element& e, AcCtx& ctx) {
    const Ccvs& h = as<Ccvs>(e);
    stamp_branch_ac(ctx.z, h.s);
    ctx.z[2 * h.s[4]] -= h.r;
}

}  // namespace korva::dev
