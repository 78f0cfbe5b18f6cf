#include "sim/devices/mos_channel.h"

#include <algorithm>
#include <cmath>

namespace korva::dev {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCharge = 1.602176634e-19;
constexpr double kEpsSi = 11.7 * 8.8541878128e-12;

// A value with its slopes along vgs, vds and vbs: the equations below are written once and
// give the Jacobian of the current with it.
struct Dual {
    double v = 0.0, d[3] = {0.0, 0.0, 0.0};
    Dual() = default;
    Dual(double x) : v(x) {}  // NOLINT: constants mix freely with duals
    static Dual var(double x, int k) {
        Dual r(x);
        r.d[k] = 1.0;
        return r;
    }
    // The chain rule: f(this) with f' = slope.
    Dual chain(double fv, double slope) const {
        Dual r(fv);
        for (int k = 0; k < 3; ++k) r.d[k] = slope * d[k];
        return r;
    }
};

Dual operator+(const Dual& a, const Dual& b) {
    Dual r(a.v + b.v);
    for (int k = 0; k < 3; ++k) r.d[k] = a.d[k] + b.d[k];
    return r;
}
Dual operator-(const Dual& a, const Dual& b) {
    Dual r(a.v - b.v);
    for (int k = 0; k < 3; ++k) r.d[k] = a.d[k] - b.d[k];
    return r;
}
Dual operator*(const Dual& a, const Dual& b) {
    Dual r(a.v * b.v);
    for (int k = 0; k < 3; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
    return r;
}
Dual operator/(const Dual& a, const Dual& b) {
    Dual r(a.v / b.v);
    for (int k = 0; k < 3; ++k) r.d[k] = (a.d[k] * b.v - a.v * b.d[k]) / (b.v * b.v);
    return r;
}
Dual sqrt(const Dual& a) {
    double s = std::sqrt(a.v);
    return a.chain(s, s > 0 ? 0.5 / s : 0.0);
}
Dual exp(const Dual& a) {
    double e = std::exp(std::min(a.v, 700.0));
    return a.chain(e, e);
}
Dual pow(const Dual& a, double p) {
    double y = std::pow(a.v, p);
    return a.chain(y, a.v > 0 ? p * y / a.v : 0.0);
}
Dual max(const Dual& a, const Dual& b) { return a.v >= b.v ? a : b; }
Dual min(const Dual& a, const Dual& b) { return a.v <= b.v ? a : b; }

// sqrt(PHI - vbs) up to vbs = PHI / 2 and its tangent beyond, kept positive, as level 1 does,
// so a forward-biased bulk never takes the root of a negative number.
Dual bulk_root(double phi, const Dual& vbs) {
    if (vbs.v <= 0.5 * phi) return sqrt(Dual(phi) - vbs);
    double s0 = std::sqrt(0.5 * phi);
    Dual t = Dual(s0) - (vbs - Dual(0.5 * phi)) / Dual(2 * s0);
    return t.v > 1e-3 * s0 ? t : Dual(1e-3 * s0);
}

// Depletion width per root volt of the substrate (m / sqrt(V)); 0 without NSUB.
double depletion_factor(const MosChannelModel& m) {
    return m.nsub > 0 ? std::sqrt(2 * kEpsSi / (kCharge * m.nsub * 1e6)) : 0.0;
}

// The pinched-off channel's length, leff less dl, kept above the depletion width at the
// junction potential (xwb) by a smooth floor, so the saturated current stays finite.
Dual saturated_length(double leff, const Dual& dl, double xwb) {
    Dual l = Dual(leff) - dl;
    if (xwb <= 0) xwb = 0.05 * leff;
    if (l.v >= xwb) return l;
    return Dual(xwb) / (Dual(2.0) - l / Dual(xwb));
}

struct Terms {
    Dual id, vth, vdsat;
};

Terms level2(const MosChannelModel& m, double weff, double leff, double mult, const Dual& vgs,
             const Dual& vds, const Dual& vbs) {
    const double xd = depletion_factor(m);
    const Dual sarg = bulk_root(m.phi, vbs);
    const Dual barg = bulk_root(m.phi, vbs - vds);  // sqrt(PHI - vbs + vds)
    // Short channel: the source and drain depletion regions take part of the bulk charge.
    // dgammas is the slope of gammas along -vbs, for the weak-inversion slope factor.
    Dual gammas = m.gamma, dgammas = 0.0;
    if (m.xj > 0 && xd > 0) {
        Dual rs = sqrt(Dual(1.0) + Dual(2.0 * xd / m.xj) * sarg);
        Dual rd = sqrt(Dual(1.0) + Dual(2.0 * xd / m.xj) * barg);
        gammas = Dual(m.gamma) * (Dual(1.0) - Dual(m.xj / (2 * leff)) * (rs + rd - Dual(2.0)));
        dgammas =
            Dual(-m.gamma * xd / (4 * leff)) * (Dual(1.0) / (rs * sarg) + Dual(1.0) / (rd * barg));
        if (gammas.v < 0) gammas = 0.0, dgammas = 0.0;
    }
    // Narrow width: the depletion charge at the channel's edges.
    const double fnarrow =
        m.delta > 0 && m.cox > 0 ? m.delta * kPi * kEpsSi / (4 * m.cox * weff) : 0.0;
    const double eta = 1 + fnarrow;
    const double vfb = m.vto - m.gamma * std::sqrt(m.phi) - m.phi;
    const Dual phib = Dual(m.phi) - vbs;
    const Dual vbin = Dual(vfb + m.phi) + Dual(fnarrow) * phib;
    Terms r;
    r.vth = vbin + gammas * sarg;
    // Weak inversion below von = vth + n vt: the current at von falls off exponentially.
    Dual von = r.vth, xn = 1.0;
    if (m.nfs > 0 && m.cox > 0) {
        xn = Dual(1 + kCharge * m.nfs * 1e4 / m.cox) + gammas / (Dual(2.0) * sarg) +
             dgammas * sarg + Dual(fnarrow);
        von = r.vth + xn * Dual(m.vt);
    } else if (vgs.v <= r.vth.v) {
        r.vdsat = 0.0;
        return r;
    }
    const Dual vgsx = max(vgs, von);
    // Surface mobility falls with the field across the oxide beyond UCRIT.
    Dual ufact = 1.0;
    if (m.uexp > 0 && m.cox > 0) {
        Dual over = vgsx - von;
        if (over.v > 0) {
            ufact = pow(Dual(m.ucrit * 100 * kEpsSi / m.cox) / over, m.uexp);
            if (ufact.v > 1) ufact = 1.0;
        }
    }
    const Dual beta = Dual(m.kp * weff / leff * mult) * ufact;
    // Saturation where the current's slope along vds vanishes.
    const Dual vgb = (vgsx - vbin) / Dual(eta);
    if (gammas.v > 0) {
        Dual g2 = gammas / Dual(eta);
        Dual arg = Dual(1.0) + Dual(4.0) / (g2 * g2) * (vgb + phib);
        r.vdsat = vgb + Dual(0.5) * g2 * g2 * (Dual(1.0) - sqrt(max(arg, Dual(0.0))));
    } else {
        r.vdsat = vgb;
    }
    r.vdsat = max(r.vdsat, Dual(0.0));
    const Dual p0 = pow(max(phib, Dual(0.0)), 1.5);
    // Velocity saturation: the carriers reach VMAX at the drain before the channel pinches off.
    // With x = sqrt(vdsat + PHI - vbs) the condition "current = W Cox VMAX times the channel
    // charge at the drain" is a quartic in x; its root lies between the drain at the source
    // (x = sqrt(PHI - vbs)) and pinch-off.
    Dual us = 0.0;
    if (m.vmax > 0 && r.vdsat.v > 0 && phib.v > 0) {
        us = Dual(m.uo * 1e-4) * ufact;
        const Dual xv = Dual(m.vmax * leff) / us, g = vgsx - vbin;
        auto f = [&](const Dual& x) {
            Dual vd = x * x - phib;
            return (g - Dual(0.5 * eta) * vd) * vd - Dual(2.0 / 3.0) * gammas * (x * x * x - p0) -
                   xv * (g - Dual(eta) * vd - gammas * x);
        };
        auto slope = [&](double x) {
            double qn = g.v - eta * (x * x - phib.v) - gammas.v * x;
            return 2 * x * qn + xv.v * (2 * eta * x + gammas.v);
        };
        double lo = std::sqrt(phib.v), hi = std::sqrt(r.vdsat.v + phib.v), x = hi;
        for (int it = 0; it < 60 && hi - lo > 1e-15 * hi; ++it) {
            double fx = f(Dual(x)).v;
            (fx > 0 ? hi : lo) = x;
            double d = slope(x), next = d > 0 ? x - fx / d : lo;
            x = next > lo && next < hi ? next : 0.5 * (lo + hi);
        }
        // One more step in duals carries the root's slopes along the terminal voltages.
        Dual xs = Dual(x) - f(Dual(x)) / Dual(slope(x));
        xs.v = x;
        r.vdsat = max(xs * xs - phib, Dual(0.0));
    }
    const Dual vde = min(vds, r.vdsat);
    const Dual p15 = pow(max(phib + vde, Dual(0.0)), 1.5);
    Dual id = beta *
              ((vgsx - vbin - Dual(0.5 * eta) * vde) * vde - Dual(2.0 / 3.0) * gammas * (p15 - p0));
    // Channel-length modulation, in both regions: LAMBDA, or the depletion width of the
    // pinched-off part, which reaches back into the linear region.
    if (m.has_lambda) {
        id = id * Dual(leff) / saturated_length(leff, Dual(m.lambda * leff) * vds, 0.0);
    } else if (xd > 0 && us.v > 0) {
        // With velocity saturation, only beyond vdsat, the pinched-off part's length from the
        // field there.
        if (vds.v > r.vdsat.v) {
            const double xdv = xd / std::sqrt(m.neff);
            Dual xlv = Dual(m.vmax * xdv * 0.5) / us;
            Dual dl = Dual(xdv) * (sqrt(xlv * xlv + vds - r.vdsat) - xlv);
            id = id * Dual(leff) / saturated_length(leff, dl, xd * std::sqrt(m.pb));
        }
    } else if (xd > 0) {
        Dual a = (vds - r.vdsat) / Dual(4.0);
        Dual dl = Dual(xd) * sqrt(a + sqrt(Dual(1.0) + a * a));
        id = id * Dual(leff) / saturated_length(leff, dl, xd * std::sqrt(m.pb));
    }
    if (vgs.v < von.v) id = id * exp((vgs - von) / (xn * Dual(m.vt)));
    r.id = id;
    return r;
}

Terms level3(const MosChannelModel& m, double weff, double leff, double mult, const Dual& vgs,
             const Dual& vds, const Dual& vbs) {
    const double xd = depletion_factor(m);
    const Dual sarg = bulk_root(m.phi, vbs);
    // Short-channel factor of the bulk charge from the junction depth.
    Dual fs = 1.0;
    if (m.xj > 0 && xd > 0) {
        Dual wp = Dual(xd) * sarg;
        Dual x = wp / Dual(m.xj);
        Dual wc = Dual(m.xj) * (Dual(0.0631353) + Dual(0.8013292) * x - Dual(0.01110777) * x * x);
        Dual r = wp / (Dual(m.xj) + wp);
        Dual root = sqrt(max(Dual(1.0) - r * r, Dual(0.0)));
        fs = Dual(1.0) -
             Dual(m.xj / leff) * ((Dual(m.ld) + wc) / Dual(m.xj) * root - Dual(m.ld / m.xj));
    }
    const double fn = m.delta > 0 && m.cox > 0 ? m.delta * kPi * kEpsSi / (2 * m.cox * weff) : 0.0;
    const double sigma = m.cox > 0 ? m.eta * 8.15e-22 / (m.cox * leff * leff * leff) : 0.0;
    const double vfb = m.vto - m.gamma * std::sqrt(m.phi) - m.phi;
    const Dual phib = Dual(m.phi) - vbs;
    Terms r;
    r.vth = Dual(vfb + m.phi) - Dual(sigma) * vds + Dual(m.gamma) * fs * sarg + Dual(fn) * phib;
    const Dual fb = Dual(m.gamma) * fs / (Dual(4.0) * sarg) + Dual(fn);
    Dual von = r.vth, xn = 1.0;
    if (m.nfs > 0 && m.cox > 0) {
        xn = Dual(1 + kCharge * m.nfs * 1e4 / m.cox) + Dual(m.gamma) * fs / (Dual(2.0) * sarg) +
             Dual(0.5 * fn);
        von = r.vth + xn * Dual(m.vt);
    } else if (vgs.v <= r.vth.v) {
        return r;
    }
    const Dual vgsx = max(vgs, von);
    const Dual onfg = Dual(1.0) + Dual(m.theta) * (vgsx - r.vth);  // mobility modulation
    const Dual beta = Dual(m.kp * weff / leff * mult) / onfg;
    const Dual vsat = (vgsx - r.vth) / (Dual(1.0) + fb);
    // Velocity saturation: vc is the drain voltage that would drive the carriers at VMAX.
    Dual vc = 0.0;
    if (m.vmax > 0) {
        Dual us = Dual(m.uo * 1e-4) / onfg;
        vc = Dual(m.vmax * leff) / us;
        r.vdsat = vsat + vc - sqrt(vsat * vsat + vc * vc);
    } else {
        r.vdsat = vsat;
    }
    // The linear region's current at drain voltage v, and its slope along v.
    const Dual a = vgsx - r.vth, b = Dual(0.5) * (Dual(1.0) + fb);
    auto current = [&](const Dual& v) {
        Dual i = beta * (a - b * v) * v;
        return m.vmax > 0 ? i / (Dual(1.0) + v / vc) : i;
    };
    auto slope = [&](const Dual& v) {
        if (m.vmax <= 0) return beta * (a - Dual(2.0) * b * v);
        Dual f = Dual(1.0) + v / vc;
        return beta * ((a - Dual(2.0) * b * v) * f - (a - b * v) * v / vc) / (f * f);
    };
    const Dual vde = min(vds, r.vdsat);
    Dual id = current(vde);
    if (vds.v > r.vdsat.v && xd > 0) {
        Dual dl;
        if (m.vmax > 0) {
            // The field at the pinch-off point widens the saturated region less.
            Dual ep = current(r.vdsat) / (slope(r.vdsat) * Dual(leff));
            Dual h = Dual(0.5 * xd * xd) * ep;
            dl = sqrt(h * h + Dual(m.kappa * xd * xd) * (vds - r.vdsat)) - h;
        } else {
            dl = Dual(xd) * sqrt(Dual(m.kappa) * (vds - r.vdsat));
        }
        id = id * Dual(leff) / saturated_length(leff, dl, xd * std::sqrt(m.pb));
    }
    if (vgs.v < von.v) id = id * exp((vgs - von) / (xn * Dual(m.vt)));
    r.id = id;
    return r;
}

}  // namespace

MosChannelPoint mos_channel(const MosChannelModel& m, double weff, double leff, double mult,
                            double vgs, double vds, double vbs) {
    Dual g = Dual::var(vgs, 0), d = Dual::var(vds, 1), b = Dual::var(vbs, 2);
    Terms t =
        m.level == 3 ? level3(m, weff, leff, mult, g, d, b) : level2(m, weff, leff, mult, g, d, b);
    MosChannelPoint p;
    p.id = t.id.v, p.gm = t.id.d[0], p.gds = t.id.d[1], p.gmb = t.id.d[2];
    p.vth = t.vth.v, p.vdsat = std::max(t.vdsat.v, 0.0);
    return p;
}

}  // namespace korva::dev
