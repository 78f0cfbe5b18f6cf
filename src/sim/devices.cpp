// Element stamps: every element adds its linearised currents to the nodal equations.
#include <algorithm>
#include <cmath>

#include "sim/circuit.h"

namespace korva {
namespace {

// Turns elements into matrix and right-hand-side entries, so that solving the linear system gives
// the next Newton iterate. circuit_load walks the devices, stamps the linear ones directly and
// hands inductors, diodes and MOSFETs to helpers, the last two being replaced by their tangent at
// the present voltages. Dev keeps those voltages, which the next load limits its step against, and
// the small-signal values that circuit_load_ac reads, so a load at the operating point has to come
// first. The stamps only add, so the caller clears the arrays beforehand. Charges and fluxes leave
// through ctx.q and ctx.dq, which circuit_states can also fill from a finished solution.
void stamp_g(double* A, const int* s, double g) {
    A[s[0]] += g, A[s[1]] -= g, A[s[2]] -= g, A[s[3]] += g;
}

// Couples a branch current to its two terminals: one pair of entries adds the current to the node
// equations, the other puts the terminal voltage into the branch's own equation. The calling case
// then supplies what that voltage must equal, in the same row or on the right-hand side.
void stamp_branch(double* A, const int* s) {
    A[s[0]] += 1.0, A[s[1]] -= 1.0, A[s[2]] += 1.0, A[s[3]] -= 1.0;
}

// Limits the step of a junction voltage so the exponential cannot overflow from one Newton
// iteration to the next: beyond the critical voltage the new value moves logarithmically.
double pn_limit(double vnew, double vold, double vt, double vcrit, bool* limited) {
    // Small steps pass unchanged even above vcrit, so the limiter falls silent near convergence
    // and does not disturb the final iterate.
    if (vnew > vcrit && std::fabs(vnew - vold) > 2 * vt) {
        if (vold > 0) {
            // With vt = 0.02586, a step from 0.6 to 1.0 gives arg = 16.5 and a limited voltage of
            // about 0.672. A downward step of more than 2 * vt makes arg negative, where the
            // logarithm is undefined, so vcrit is taken instead.
            double arg = 1 + (vnew - vold) / vt;
            vnew = arg > 0 ? vold + vt * std::log(arg) : vcrit;
        } else {
            // With no forward voltage to start from, the logarithm is taken of vnew itself: 1.0
            // becomes about 0.095 at vt = 0.02586.
            vnew = vt * std::log(vnew / vt);
        }
        *limited = true;
    }
    return vnew;
}

// gd is the derivative of id with respect to vd, and c that of q. Newton relies on these pairs
// matching, so a change to one formula needs the same change in its partner.
struct DiodeEval {
    double id, gd, q, c;
};

DiodeEval diode_eval(const Model& m, double area, double vd) {
    double nvt = m.n * kVt;
    double is = m.is * area;
    DiodeEval r{};
    // The exponent is capped at 700 because exp overflows a double slightly above 709.
    double e = std::exp(std::min(vd / nvt, 700.0));
    r.id = is * (e - 1);
    r.gd = is * e / nvt;
    if (m.has_bv) {
        // Breakdown mirrors the forward exponential around -bv: the current grows negative as vd
        // falls below it, while the conductance term stays positive.
        double eb = std::exp(std::min(-(m.bv + vd) / nvt, 700.0));
        r.id -= is * eb;
        r.gd += is * eb / nvt;
    }
    // Depletion charge, continued as a parabola beyond FC * VJ where the formula would blow up.
    double cj0 = m.cjo * area, vj = m.vj, mm = m.m, fc = m.fc;
    double qj = 0, cj = 0;
    if (cj0 > 0) {
        if (vd < fc * vj) {
            double arg = 1 - vd / vj;
            double sarg = std::pow(arg, -mm);
            qj = cj0 * vj * (1 - arg * sarg) / (1 - mm);
            cj = cj0 * sarg;
        } else {
            // The constants make charge and capacitance continuous at v0. With fc = 0.5, vj = 1
            // and mm = 0.5, both branches give cj = 1.414 * cj0 there; a jump would upset both
            // Newton and the charge integration.
            double f1 = vj * (1 - std::pow(1 - fc, 1 - mm)) / (1 - mm);
            double f2 = std::pow(1 - fc, 1 + mm);
            double f3 = 1 - fc * (1 + mm);
            double v0 = fc * vj;
            qj = cj0 * (f1 + (f3 * (vd - v0) + mm / (2 * vj) * (vd * vd - v0 * v0)) / f2);
            cj = cj0 / f2 * (f3 + mm * vd / vj);
        }
    }
    // Diffusion charge is proportional to the current, so its capacitance is the same factor times
    // gd.
    r.q = m.tt * r.id + qj;
    r.c = m.tt * r.gd + cj;
    return r;
}

// Replaces the diode by a conductance and a current source that match its curve at the limited
// voltage vd, not at the voltage in ctx.x. With a series resistance the junction starts at the
// internal node and the resistor is stamped separately through slots 4 to 7.
void load_diode(Dev& d, LoadCtx& ctx, double* A, double gmin) {
    const Model& m = *d.model;
    int an = d.inner ? d.inner : d.a;
    double vd = ctx.x[an] - ctx.x[d.b];
    double nvt = m.n * kVt;
    if (ctx.init) {
        vd = d.v1;
    } else {
        double vcrit = nvt * std::log(nvt / (std::sqrt(2.0) * m.is * d.area));
        vd = pn_limit(vd, d.v1, nvt, vcrit, &ctx.limited);
        // Close to breakdown the same limiter runs on the mirrored voltage -(vd + bv), which turns
        // the reverse exponential into a forward one. The old voltage is mirrored too, so both are
        // compared on the same side.
        if (m.has_bv && vd < -m.bv + 10 * nvt) {
            double vr = -(vd + m.bv), vr_old = -(d.v1 + m.bv);
            vd = -(pn_limit(vr, vr_old, nvt, vcrit, &ctx.limited) + m.bv);
        }
    }
    d.v1 = vd;
    DiodeEval e = diode_eval(m, d.area, vd);
    double id = e.id + gmin * vd, gd = e.gd + gmin;
    // In a transient the charge current ag0 * q + hist joins the junction current, and its
    // derivative ag0 * c joins the conductance.
    if (ctx.tran && d.st >= 0) {
        double ic = ctx.ag0 * e.q + ctx.hist[d.st];
        ctx.q[d.st] = e.q;
        ctx.dq[d.st] = ic;
        id += ic;
        gd += ctx.ag0 * e.c;
    }
    // Kept without the ag0 term, since the AC load adds the capacitance itself as omega * cap.
    d.g1 = e.gd + gmin;
    d.cap = e.c;
    stamp_g(A, d.s, gd);
    // The tangent at vd is gd * v + ieq. The matrix holds the first part, so the constant part
    // moves to the right-hand side with its sign reversed.
    double ieq = id - gd * vd;
    ctx.rhs[an] -= ieq;
    ctx.rhs[d.b] += ieq;
    if (d.inner) stamp_g(A, d.s + 4, d.area / m.rs);
}

struct MosEval {
    double id, gm, gds, gmb;
};

// Expects voltages already normalised by load_mos: polarity removed and vds not negative. Below
// threshold everything returned is zero, and only the gmin added by the caller still links drain
// and source.
MosEval mos_eval(const Model& m, double wl, double vgs, double vds, double vbs) {
    MosEval r{};
    double phi = m.phi;
    // sqrt(PHI - vbs) up to vbs = PHI / 2; beyond, its tangent, kept positive, so that a
    // forward-biased bulk cannot take the root of a negative number.
    double sarg = 0.0, dsarg = 0.0;
    if (vbs <= 0.5 * phi) {
        sarg = std::sqrt(phi - vbs);
        dsarg = -0.5 / sarg;
    } else {
        double s0 = std::sqrt(0.5 * phi);
        sarg = std::max(s0 - (vbs - 0.5 * phi) / (2 * s0), 1e-3 * s0);
        dsarg = sarg > 1e-3 * s0 ? -0.5 / s0 : 0.0;
    }
    double sign = m.kind == 'n' ? 1.0 : -1.0;
    // PMOS voltages arrive negated, so the sign on vto has to match: a PMOS vto of -0.7 becomes a
    // threshold of 0.7 before the body effect.
    double vth = sign * m.vto + m.gamma * (sarg - std::sqrt(phi));
    double dvth_dvbs = m.gamma * dsarg;
    double vgst = vgs - vth;
    if (vgst <= 0) return r;
    double beta = m.kp * wl;
    double cl = 1 + m.lambda * vds;
    // Both regions give 0.5 * beta * vgst * vgst * cl at vds = vgst, and their derivatives agree
    // there too, so iterates can cross the boundary without a jump.
    if (vds >= vgst) {
        r.id = 0.5 * beta * vgst * vgst * cl;
        r.gm = beta * vgst * cl;
        r.gds = 0.5 * beta * vgst * vgst * m.lambda;
    } else {
        r.id = beta * vds * (vgst - 0.5 * vds) * cl;
        r.gm = beta * vds * cl;
        r.gds = beta * (vgst - vds) * cl + beta * m.lambda * vds * (vgst - 0.5 * vds);
    }
    r.gmb = -r.gm * dvth_dvbs;
    return r;
}

// Keeps a MOSFET's gate and drain voltages from leaping across the curve in one iteration.
double fet_limit(double vnew, double vold, bool* limited) {
    // The allowed step grows with the old voltage: from 0 it is 0.5, from 3 it is 1.5, so a
    // request for 10 after 3 yields 4.5.
    double step = std::max(0.5, 0.5 * std::fabs(vold));
    if (vnew > vold + step) {
        *limited = true;
        return vold + step;
    }
    if (vnew < vold - step) {
        *limited = true;
        return vold - step;
    }
    return vnew;
}

// Stamps the channel between drain and source only; the gate and bulk rows receive nothing.
// Voltages are saved in v1 to v3 before any drain and source swap, so the next limiting compares
// like with like even if the direction changes.
void load_mos(Dev& d, LoadCtx& ctx, double* A, double gmin) {
    const Model& m = *d.model;
    double p = m.kind == 'n' ? 1.0 : -1.0;
    const double* x = ctx.x;
    double vgs = p * (x[d.b] - x[d.c]), vds = p * (x[d.a] - x[d.c]), vbs = p * (x[d.d] - x[d.c]);
    if (ctx.init) {
        vgs = d.v1, vds = d.v2, vbs = d.v3;
    } else {
        vgs = fet_limit(vgs, d.v1, &ctx.limited);
        vds = fet_limit(vds, d.v2, &ctx.limited);
        vbs = fet_limit(vbs, d.v3, &ctx.limited);
    }
    d.v1 = vgs, d.v2 = vds, d.v3 = vbs;
    // Drain and source swap roles when vds is negative; 0..3 index drain, gate, source, bulk.
    bool rev = vds < 0;
    int D = rev ? 2 : 0, S = rev ? 0 : 2;
    // After a swap, voltages are measured from the terminal acting as source: vgs = 1 and vds = -2
    // become vg = 3 and vd = 2.
    double vg = rev ? vgs - vds : vgs, vd = rev ? -vds : vds, vb = rev ? vbs - vds : vbs;
    MosEval e = mos_eval(m, d.w_over_l, vg, vd, vb);
    d.reverse = rev;
    d.g1 = e.gm, d.g2 = e.gds + gmin, d.g3 = e.gmb;
    double gds = e.gds + gmin;
    // Only this constant term carries the polarity p. In the conductances it would appear twice,
    // once for voltage and once for current, and cancel.
    double ieq = p * (e.id + gmin * vd - e.gm * vg - gds * vd - e.gmb * vb);
    auto add = [&](int r, int c, double v) { A[d.s[r * 4 + c]] += v; };
    add(D, 1, e.gm), add(D, D, gds), add(D, 3, e.gmb), add(D, S, -(e.gm + gds + e.gmb));
    add(S, 1, -e.gm), add(S, D, -gds), add(S, 3, -e.gmb), add(S, S, e.gm + gds + e.gmb);
    int nodes[4] = {d.a, d.b, d.c, d.d};
    ctx.rhs[nodes[D]] -= ieq;
    ctx.rhs[nodes[S]] += ieq;
}

void load_inductor(const Dev& d, LoadCtx& ctx, double* A) {
    stamp_branch(A, d.s);
    if (!ctx.tran) return;  // a short at DC: v(a) - v(b) = 0
    // The branch equation is v(a) - v(b) = ag0 * flux + hist. The flux is linear in the unknown
    // currents, so its coefficients go into the matrix and only hist goes to the right-hand side.
    double flux = d.value * ctx.x[d.br];
    A[d.s[4]] -= ctx.ag0 * d.value;
    for (const Dev::Mutual& mu : d.mutual) {
        A[mu.slot] -= ctx.ag0 * mu.m;
        flux += mu.m * ctx.x[mu.br];
    }
    ctx.q[d.st] = flux;
    ctx.dq[d.st] = ctx.ag0 * flux + ctx.hist[d.st];
    ctx.rhs[d.br] += ctx.hist[d.st];
}

}  // namespace

void circuit_load(Circuit& c, LoadCtx& ctx) {
    double* A = c.sys->a.data();
    const double gmin = c.options.gmin;
    for (Dev& d : c.devs) {
        switch (d.type) {
            case 'r':
                stamp_g(A, d.s, 1.0 / d.value);
                break;
            case 'c':
                // At DC a capacitor stamps nothing and is an open circuit.
                if (ctx.tran) {
                    double v = ctx.x[d.a] - ctx.x[d.b];
                    double q = d.value * v;
                    double i = ctx.ag0 * q + ctx.hist[d.st];
                    ctx.q[d.st] = q;
                    ctx.dq[d.st] = i;
                    stamp_g(A, d.s, ctx.ag0 * d.value);
                    ctx.rhs[d.a] -= ctx.hist[d.st];
                    ctx.rhs[d.b] += ctx.hist[d.st];
                }
                break;
            case 'l':
                load_inductor(d, ctx, A);
                break;
            case 'v':
                stamp_branch(A, d.s);
                // srcfact scales the independent sources only, so the whole excitation can be
                // ramped while controlled sources keep their gain.
                ctx.rhs[d.br] +=
                    ctx.srcfact * source_value(d, ctx.tran, ctx.time, ctx.tstep, ctx.tstop);
                break;
            case 'i': {
                double i = ctx.srcfact * source_value(d, ctx.tran, ctx.time, ctx.tstep, ctx.tstop);
                // Positive current flows from a through the source to b, so it leaves node a and
                // enters node b.
                ctx.rhs[d.a] -= i;
                ctx.rhs[d.b] += i;
                break;
            }
            case 'e':
                stamp_branch(A, d.s);
                A[d.s[4]] -= d.value, A[d.s[5]] += d.value;
                break;
            case 'g':
                A[d.s[0]] += d.value, A[d.s[1]] -= d.value, A[d.s[2]] -= d.value,
                    A[d.s[3]] += d.value;
                break;
            case 'f':
                A[d.s[0]] += d.value, A[d.s[1]] -= d.value;
                break;
            case 'h':
                stamp_branch(A, d.s);
                A[d.s[4]] -= d.value;
                break;
            case 'd':
                load_diode(d, ctx, A, gmin);
                break;
            case 'm':
                load_mos(d, ctx, A, gmin);
                break;
            default:
                break;
        }
    }
    // The extra conductance to ground goes on node rows only; on a branch row it would alter a
    // voltage equation.
    if (ctx.gmin_extra > 0) {
        for (int k = 1; k <= c.num_nodes; ++k) A[c.sys->diag[k]] += ctx.gmin_extra;
    }
}

// Uses the charge formulas of circuit_load but takes diode voltages straight from ctx.x, without
// limiting. A null hist counts as zero.
void circuit_states(Circuit& c, LoadCtx& ctx) {
    const double* x = ctx.x;
    for (Dev& d : c.devs) {
        if (d.st < 0) continue;
        double q = 0.0;
        if (d.type == 'c') {
            q = d.value * (x[d.a] - x[d.b]);
        } else if (d.type == 'l') {
            q = d.value * x[d.br];
            for (const Dev::Mutual& mu : d.mutual) q += mu.m * x[mu.br];
        } else if (d.type == 'd') {
            int an = d.inner ? d.inner : d.a;
            q = diode_eval(*d.model, d.area, x[an] - x[d.b]).q;
        }
        ctx.q[d.st] = q;
        ctx.dq[d.st] = ctx.ag0 * q + (ctx.hist ? ctx.hist[d.st] : 0.0);
    }
}

void circuit_load_ac(Circuit& c, double omega, double* rhs) {
    double* Z = c.sys->za.data();
    // Complex entries are interleaved: slot 5 has its real part at index 10 and its imaginary part
    // at 11.
    auto re = [&](int slot, double v) { Z[2 * slot] += v; };
    auto im = [&](int slot, double v) { Z[2 * slot + 1] += v; };
    auto g4 = [&](const int* s, double g, bool imag) {
        int part = imag ? 1 : 0;
        Z[2 * s[0] + part] += g, Z[2 * s[1] + part] -= g;
        Z[2 * s[2] + part] -= g, Z[2 * s[3] + part] += g;
    };
    for (Dev& d : c.devs) {
        switch (d.type) {
            case 'r':
                g4(d.s, 1.0 / d.value, false);
                break;
            case 'c':
                g4(d.s, omega * d.value, true);
                break;
            case 'l':
                re(d.s[0], 1), re(d.s[1], -1), re(d.s[2], 1), re(d.s[3], -1);
                // The branch equation becomes v(a) - v(b) - j * omega * L * i = 0, with coupled
                // currents entering the same way.
                im(d.s[4], -omega * d.value);
                for (const Dev::Mutual& mu : d.mutual) im(mu.slot, -omega * mu.m);
                break;
            case 'v': {
                re(d.s[0], 1), re(d.s[1], -1), re(d.s[2], 1), re(d.s[3], -1);
                double ph = d.src.ac_phase * M_PI / 180.0;
                rhs[2 * d.br] += d.src.ac_mag * std::cos(ph);
                rhs[2 * d.br + 1] += d.src.ac_mag * std::sin(ph);
                break;
            }
            case 'i': {
                double ph = d.src.ac_phase * M_PI / 180.0;
                double ir = d.src.ac_mag * std::cos(ph), ii = d.src.ac_mag * std::sin(ph);
                rhs[2 * d.a] -= ir, rhs[2 * d.a + 1] -= ii;
                rhs[2 * d.b] += ir, rhs[2 * d.b + 1] += ii;
                break;
            }
            case 'e':
                re(d.s[0], 1), re(d.s[1], -1), re(d.s[2], 1), re(d.s[3], -1);
                re(d.s[4], -d.value), re(d.s[5], d.value);
                break;
            case 'g':
                re(d.s[0], d.value), re(d.s[1], -d.value), re(d.s[2], -d.value),
                    re(d.s[3], d.value);
                break;
            case 'f':
                re(d.s[0], d.value), re(d.s[1], -d.value);
                break;
            case 'h':
                re(d.s[0], 1), re(d.s[1], -1), re(d.s[2], 1), re(d.s[3], -1);
                re(d.s[4], -d.value);
                break;
            case 'd':
                g4(d.s, d.g1, false);
                g4(d.s, omega * d.cap, true);
                if (d.inner) g4(d.s + 4, d.area / d.model->rs, false);
                break;
            case 'm': {
                // The swap recorded at the operating point is reused, because g1 to g3 were
                // computed for that orientation.
                int D = d.reverse ? 2 : 0, S = d.reverse ? 0 : 2;
                auto add = [&](int r, int col, double v) { re(d.s[r * 4 + col], v); };
                double gm = d.g1, gds = d.g2, gmb = d.g3;
                add(D, 1, gm), add(D, D, gds), add(D, 3, gmb), add(D, S, -(gm + gds + gmb));
                add(S, 1, -gm), add(S, D, -gds), add(S, 3, -gmb), add(S, S, gm + gds + gmb);
                break;
            }
            default:
                break;
        }
    }
    // Sources tied to ground have added to entry 0, which must stay zero as the reference.
    rhs[0] = rhs[1] = 0.0;
}

}  // namespace korva
