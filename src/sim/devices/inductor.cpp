// Inductor L: a branch current whose flux (its own and its couplings') the transient
// integrates; a short at DC. With a multiplier m, m inductors in parallel: L / m.
#include "sim/devices/devices.h"

namespace korva::dev {

std::unique_ptr<Element> inductor_make(const ElementCard& e, BuildCtx& b) {
    // Written as a negated test so that a NaN value fails as well as zero and negative ones.
    if (!(e.value > 0.0)) b.fail(e.at, "value of '" + e.name + "' must be positive");
    auto l = std::make_unique<Inductor>();
    l->pos = b.node(e.nodes[0]), l->neg = b.node(e.nodes[1]);
    l->l = e.value / multiplier(e);  // m in parallel
    l->has_ic = e.has_ic, l->ic = e.ic;
    return l;
}

void inductor_unknowns(Element& e, BuildCtx& b) {
    Inductor& l = as<Inductor>(e);
    // Must run before coupling_link, which copies this branch index into the partner's mutual
    // list.
    l.br = b.branch(e, true);
    l.st = b.state();
}

void inductor_connect(const Element& e, Topology& t) {
    const Inductor& l = as<Inductor>(e);
    t.voltage(e, l.pos, l.neg);
}

void inductor_pattern(Element& e, SparseSystem& s) {
    Inductor& l = as<Inductor>(e);
    pattern_branch(s, l.s, l.pos, l.neg, l.br);
    l.s[4] = s.reg(l.br, l.br);
    // The couplings must be linked by now, since a term added later would have no slot of its own.
    for (Inductor::Mutual& mu : l.mutual) mu.slot = s.reg(l.br, mu.br);
}

void inductor_load(Element& e, LoadCtx& ctx) {
    Inductor& l = as<Inductor>(e);
    stamp_branch(ctx.a, l.s);
    if (!ctx.tran) return;  // a short at DC: v(a) - v(b) = 0
    double flux = l.l * ctx.x[l.br];
    // The branch row becomes v(pos) - v(neg) - ag0 * flux = hist, with the flux's current terms in
    // the matrix and only hist on the right. With l = 1e-3, ag0 = 1e6, a current of 0.002 and hist
    // = -1, the flux is 2e-6 and the voltage 2 - 1 = 1.
    ctx.a[l.s[4]] -= ctx.ag0 * l.l;
    for (const Inductor::Mutual& mu : l.mutual) {
        ctx.a[mu.slot] -= ctx.ag0 * mu.m;
        flux += mu.m * ctx.x[mu.br];
    }
    ctx.q[l.st] = flux;
    ctx.dq[l.st] = ctx.ag0 * flux + ctx.hist[l.st];
    ctx.rhs[l.br] += ctx.hist[l.st];
}

void inductor_load_ac(const Element& e, AcCtx& ctx) {
    const Inductor& l = as<Inductor>(e);
    stamp_branch_ac(ctx.z, l.s);
    // Entries are real and imaginary pairs, so + 1 puts -omega * l in the imaginary part.
    ctx.z[2 * l.s[4] + 1] -= ctx.omega * l.l;
    for (const Inductor::Mutual& mu : l.mutual) ctx.z[2 * mu.slot + 1] -= ctx.omega * mu.m;
}

void inductor_states(const Element& e, LoadCtx& ctx) {
    const Inductor& l = as<Inductor>(e);
    double flux = l.l * ctx.x[l.br];
    for (const Inductor::Mutual& mu : l.mutual) flux += mu.m * ctx.x[mu.br];
    ctx.q[l.st] = flux;
}

void inductor_uic(const Element& e, double* x, double*) {
    const Inductor& l = as<Inductor>(e);
    // Without IC= the entry in x keeps what it held.
    if (l.has_ic) x[l.br] = l.ic;
}

void inductor_truncation(const Element& e, std::vector<bool>& watched) {
    watched[as<Inductor>(e).br] = true;
}

}  // namespace korva::dev
