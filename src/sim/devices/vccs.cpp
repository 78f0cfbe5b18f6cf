// Voltage-controlled current source G: gm * (v(cp) - v(cn)) flows from pos through the source
// into neg; a multiplier m= multiplies it.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Vccs : Element {
    int pos = 0, neg = 0, cp = 0, cn = 0;
    double gm = 0.0;
    int s[4] = {};
};

}  // namespace

std::unique_ptr<Element> vccs_make(const ElementCard& e, BuildCtx& b) {
    auto g = std::make_unique<Vccs>();
    g->pos = b.node(e.nodes[0]), g->neg = b.node(e.nodes[1]);
    g->cp = b.node(e.nodes[2]), g->cn = b.node(e.nodes[3]);
    g->gm = e.value * multiplier(e);
    return g;
}

void vccs_pattern(Element& e, SparseSystem& s) {
    Vccs& g = as<Vccs>(e);
    g.s[0] = s.reg(g.pos, g.cp), g.s[1] = s.reg(g.pos, g.cn);
    g.s[2] = s.reg(g.neg, g.cp), g.s[3] = s.reg(g.neg, g.cn);
}

void vccs_load(Element& e, LoadCtx& ctx) {
    Vccs& g = as<Vccs>(e);
    stamp_g(ctx.a, g.s, g.gm);
}

void vccs_load_ac(const Element& e, AcCtx& ctx) {
    const Vccs& g = as<Vccs>(e);
    stamp_g_ac(ctx.z, g.s, g.gm, false);
}

}  // namespace korva::dev
