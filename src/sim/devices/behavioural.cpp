// Behavioural source B: a voltage (V=) or a current (I=) given by an expression of node
// voltages, source currents and time. Newton sees its linearisation: the value at the iterate
// and its partial derivatives, which .ac keeps from the operating point.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Behavioural : Element {
    int pos = 0, neg = 0;
    int br = 0;  // the branch current of a V= source
    bool current = false;
    std::shared_ptr<const Expr> expr;
    std::vector<int> col;  // per input: its unknown (0 for ground), or -1 for time
    std::vector<double> in, grad, work;
    // I=: rows pos and neg of each input's column; V=: the branch's four slots, then the
    // branch row of each input's column.
    std::vector<int> s;
};

}  // namespace

void behavioural_read(CardArgs& a, ElementCard& e) {
    const std::string& kind = a.need("V= or I=");
    if (kind != "v" && kind != "i") a.fail("'" + a.own() + "' needs V= or I=, not '" + kind + "'");
    read_behavioural(a, e, kind[0]);
}

void read_behavioural(CardArgs& a, ElementCard& e, char kind) {
    if (a.done() || a.peek() != "=") {
        std::string key = kind == 'e' || kind == 'g' ? "value" : std::string(1, kind);
        a.fail("missing '=' after '" + key + "' in '" + a.own() + "'");
    }
    a.next();
    e.expr_kind = kind == 'e' ? 'v' : kind == 'g' ? 'i' : kind;
    e.type = 'b';
    e.expr = a.expression(a.need("expression"));
    // The nodes it reads count as mentioned by the card, so messages about them name it.
    for (const ExprInput& in : e.expr->inputs) {
        if (in.kind == 'v') e.nodes.push_back(in.name);
    }
}

std::unique_ptr<Element> behavioural_make(const ElementCard& e, BuildCtx& b) {
    auto d = std::make_unique<Behavioural>();
    d->pos = b.node(e.nodes[0]), d->neg = b.node(e.nodes[1]);
    d->current = e.expr_kind == 'i';
    d->expr = e.expr;
    const size_t n = e.expr->inputs.size();
    d->col.assign(n, -1);
    d->in.assign(n, 0.0), d->grad.assign(n, 0.0);
    for (size_t k = 0; k < n; ++k) {
        const ExprInput& in = e.expr->inputs[k];
        if (in.kind == 'v') d->col[k] = b.node(in.name);
        if (in.kind != 't') b.nonlinear();
    }
    return d;
}

void behavioural_unknowns(Element& e, BuildCtx& b) {
    Behavioural& d = as<Behavioural>(e);
    if (!d.current) d.br = b.branch(e, true);
}

void behavioural_link(Element& e, const ElementCard& card, BuildCtx& b) {
    Behavioural& d = as<Behavioural>(e);
    for (size_t k = 0; k < d.col.size(); ++k) {
        const ExprInput& in = card.expr->inputs[k];
        if (in.kind != 'i') continue;
        Element* v = b.find(in.name, 'v');
        if (!v) b.fail(e.at, "unknown voltage source '" + in.name + "' in '" + e.name + "'");
        d.col[k] = as<IndepSource>(*v).br;
    }
}

void behavioural_connect(const Element& e, Topology& t) {
    const Behavioural& d = as<Behavioural>(e);
    if (!d.current) t.voltage(e, d.pos, d.neg);
}

void behavioural_pattern(Element& e, SparseSystem& s) {
    Behavioural& d = as<Behavioural>(e);
    const size_t n = d.col.size();
    d.s.assign(d.current ? 2 * n : 4 + n, 0);
    if (!d.current) pattern_branch(s, d.s.data(), d.pos, d.neg, d.br);
    for (size_t k = 0; k < n; ++k) {
        if (d.col[k] < 0) continue;
        if (d.current) {
            d.s[2 * k] = s.reg(d.pos, d.col[k]), d.s[2 * k + 1] = s.reg(d.neg, d.col[k]);
        } else {
            d.s[4 + k] = s.reg(d.br, d.col[k]);
        }
    }
}

void behavioural_load(Element& e, LoadCtx& ctx) {
    Behavioural& d = as<Behavioural>(e);
    const size_t n = d.col.size();
    for (size_t k = 0; k < n; ++k) d.in[k] = d.col[k] < 0 ? ctx.time : ctx.x[d.col[k]];
    double f = expr_eval(*d.expr, d.in.data(), d.grad.data(), d.work);
    // The value at the iterate less its linear part, which goes into the matrix.
    double rest = f;
    for (size_t k = 0; k < n; ++k) {
        // A slope that is not finite (sqrt at 0) is taken as flat: the value still holds.
        if (d.col[k] < 0 || !std::isfinite(d.grad[k])) d.grad[k] = 0.0;
        rest -= d.grad[k] * d.in[k];
    }
    if (d.current) {
        for (size_t k = 0; k < n; ++k) {
            ctx.a[d.s[2 * k]] += d.grad[k], ctx.a[d.s[2 * k + 1]] -= d.grad[k];
        }
        ctx.rhs[d.pos] -= rest;
        ctx.rhs[d.neg] += rest;
    } else {
        stamp_branch(ctx.a, d.s.data());
        for (size_t k = 0; k < n; ++k) ctx.a[d.s[4 + k]] -= d.grad[k];
        ctx.rhs[d.br] += rest;
    }
}

void behavioural_load_ac(const Element& e, AcCtx& ctx) {
    const Behavioural& d = as<Behavioural>(e);
    const size_t n = d.col.size();
    if (d.current) {
        for (size_t k = 0; k < n; ++k) {
            ctx.z[2 * d.s[2 * k]] += d.grad[k], ctx.z[2 * d.s[2 * k + 1]] -= d.grad[k];
        }
    } else {
        stamp_branch_ac(ctx.z, d.s.data());
        for (size_t k = 0; k < n; ++k) ctx.z[2 * d.s[4 + k]] -= d.grad[k];
    }
}

}  // namespace korva::dev
