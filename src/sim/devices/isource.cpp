// Independent current source I: its value flows from pos through the source into neg.
#include "sim/devices/devices.h"

namespace korva::dev {

std::unique_ptr<Element> isource_make(const ElementCard& e, BuildCtx& b) {
    auto i = std::make_unique<IndepSource>();
    i->pos = b.node(e.nodes[0]), i->neg = b.node(e.nodes[1]);
    i->current = true;
    i->src = e.src;
    return i;
}

void isource_load(Element& e, LoadCtx& ctx) {
    IndepSource& s = as<IndepSource>(e);
    double i =
        ctx.srcfact * source_value(s, ctx.tran || ctx.waveforms, ctx.time, ctx.tstep, ctx.tstop);
    ctx.rhs[s.pos] -= i;
    ctx.rhs[s.neg] += i;
}

// The value leaves the right-hand side at pos and enters it at neg.
void isource_sensitivity(const Element& e, const double*, const double* lambda, double* value,
                         double* slope) {
    const IndepSource& s = as<IndepSource>(e);
    *value = s.src.dc;
    *slope = lambda[s.neg] - lambda[s.pos];
}

void isource_load_ac(const Element& e, AcCtx& ctx) {
    const IndepSource& s = as<IndepSource>(e);
    double ph = s.src.ac_phase * M_PI / 180.0;
    double ir = s.src.ac_mag * std::cos(ph), ii = s.src.ac_mag * std::sin(ph);
    ctx.rhs[2 * s.pos] -= ir, ctx.rhs[2 * s.pos + 1] -= ii;
    ctx.rhs[2 * s.neg] += ir, ctx.rhs[2 * s.neg + 1] += ii;
}

}  // namespace korva::dev
