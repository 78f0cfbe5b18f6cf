#include "sim/newton.h"

#include <cmath>

namespace korva {

std::string unknown_name(const Circuit& c, int k) {
    if (k <= 0 || k > c.size) return "an unknown";
    const std::string& n = c.names[k];
    // A node is named with an element on it, so the user knows where to look.
    std::string of;
    if (k < static_cast<int>(c.owner.size()) && c.owner[k] >= 0)
        of = " of '" + c.devs[c.owner[k]]->name + "'";
    if (k <= c.num_user_nodes) return "node '" + n.substr(2, n.size() - 3) + "'" + of;
    if (k <= c.num_nodes) return "an internal node" + of;
    if (n.size() > 3) return "the current of '" + n.substr(2, n.size() - 3) + "'";
    return "an unknown";
}

// The solve turns rhs into the complete new iterate, not a correction, so it is compared with x
// and then swapped in. The first iteration never counts as converged and two in a row must, so a
// nonlinear circuit needs maxit of at least 3.
NewtonResult newton_solve(Circuit& c, LoadCtx& ctx, std::vector<double>& x, int maxit, bool init) {
    SparseSystem& S = *c.sys;
    std::vector<double> rhs(x.size());
    const SimOptions& o = c.options;
    // Converged when two successive updates are within tolerance: the second, taken where
    // Newton converges quadratically, leaves an error far below the tolerance itself.
    int within = 0;
    for (int it = 0; it < maxit; ++it) {
        S.clear();
        std::fill(rhs.begin(), rhs.end(), 0.0);
        ctx.x = x.data();
        ctx.rhs = rhs.data();
        ctx.limited = false;
        ctx.init = init && it == 0;
        circuit_load(c, ctx);
        int col = 0;
        if (!S.factor(&col)) return {SolveStatus::Singular, col};
        S.solve(rhs.data());
        bool finite = true;
        for (double v : rhs) finite = finite && std::isfinite(v);
        // Tested before the swap, so x keeps its last finite iterate.
        if (!finite) return {SolveStatus::NoConvergence, 0};
        if (!c.nonlinear) {
            x.swap(rhs);
            return {};
        }
        bool converged = it > 0 && !ctx.limited && !ctx.init;
        for (size_t k = 1; converged && k < x.size(); ++k) {
            // With the default options a node near 5 V may move by 5 mV + 1 uV.
            double tol = o.reltol * std::max(std::fabs(rhs[k]), std::fabs(x[k])) +
                         (c.is_voltage[k] ? o.vntol : o.abstol);
            converged = std::fabs(rhs[k] - x[k]) <= tol;
        }
        x.swap(rhs);
        within = converged ? within + 1 : 0;
        if (within >= 2) return {};
    }
    return {SolveStatus::NoConvergence, 0};
}

NewtonResult newton_op(Circuit& c, LoadCtx& ctx, std::vector<double>& x, bool from_scratch) {
    const int maxit = c.options.itl1;
    if (from_scratch && !c.nodeset.empty() && c.nonlinear) {
        // .nodeset: a first solution with those nodes held, from which the free one starts.
        const auto* held = ctx.force;
        ctx.force = &c.nodeset;
        newton_solve(c, ctx, x, maxit, true);
        ctx.force = held;
        from_scratch = false;
    }
    std::vector<double> start = x;
    ctx.gmin_extra = 0.0;
    ctx.srcfact = 1.0;
    c.op_method = 0;
    NewtonResult r = newton_solve(c, ctx, x, maxit, from_scratch);
    if (r.status != SolveStatus::NoConvergence || !c.nonlinear) return r;
    c.op_method = 1;

    // gmin stepping: a conductance from every node to ground makes the problem nearly linear;
    // it is taken away a decade at a time, each solution starting the next.
    x = start;
    bool ok = true;
    for (double g = 1e-2; g >= c.options.gmin * 0.99 && ok; g /= 10) {
        ctx.gmin_extra = g;
        ok = newton_solve(c, ctx, x, maxit, false).status == SolveStatus::Ok;
    }
    ctx.gmin_extra = 0.0;
    if (ok && newton_solve(c, ctx, x, maxit, false).status == SolveStatus::Ok) return {};
    c.op_method = 2;

    // Source stepping: the independent sources ramp up from zero, the step shrinking on failure.
    std::fill(x.begin(), x.end(), 0.0);
    circuit_reset(c);
    double done = 0.0, step = 0.1;
    std::vector<double> good = x;
    ctx.srcfact = 0.0;
    if (newton_solve(c, ctx, x, maxit, true).status != SolveStatus::Ok) {
        ctx.srcfact = 1.0;
        return {SolveStatus::NoConvergence, 0};
    }
    good = x;
    while (done < 1.0) {
        double next = std::min(1.0, done + step);
        ctx.srcfact = next;
        if (newton_solve(c, ctx, x, maxit, false).status == SolveStatus::Ok) {
            done = next;
            good = x;
            step = std::min(step * 2, 0.25);
        } else {
            x = good;
            step /= 4;
            if (step < 1e-6) {
                ctx.srcfact = 1.0;
                return {SolveStatus::NoConvergence, 0};
            }
        }
    }
    ctx.srcfact = 1.0;
    return {};
}

}  // namespace korva
