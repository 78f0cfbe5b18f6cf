// MOSFET M. Level 1 (Shichman-Hodges): square law above threshold with channel-length
// modulation LAMBDA and the body effect GAMMA, PHI; levels 2 and 3, the short-channel models,
// in mos_channel.cpp. Drain and source swap roles when vds < 0.
// Series resistances RD, RS (or RSH times NRD, NRS) behind internal nodes, bulk junctions with
// their depletion charges (CBD, CBS or CJ, CJSW over AD, AS, PD, PS), overlap capacitances and
// Meyer's gate capacitances. KP, PHI, GAMMA and VTO follow from TOX, UO and NSUB when not given.
#include "sim/devices/devices.h"
#include "sim/devices/mos_channel.h"

namespace korva::dev {
namespace {

constexpr double kCharge = 1.602176634e-19;
constexpr double kBoltzmann = 1.380649e-23;
constexpr double kEps0 = 8.8541878128e-12;
constexpr double kEpsOx = 3.9 * kEps0;
constexpr double kEpsSi = 11.7 * kEps0;
constexpr double kNi = 1.45e16;  // intrinsic carriers of silicon, m^-3

struct MosModel : ModelBase {
    int level = 1;
    double polarity = 1.0;  // +1 NMOS, -1 PMOS
    double vto = 0.0, kp = 2e-5, lambda = 0.0, gamma = 0.0, phi = 0.6;
    double rd = 0.0, rs = 0.0, rsh = 0.0;
    double cbd = 0.0, cbs = 0.0, is = 1e-14, js = 0.0, pb = 0.8, cj = 0.0, mj = 0.5, cjsw = 0.0,
           mjsw = 0.5, fc = 0.5;
    double cgso = 0.0, cgdo = 0.0, cgbo = 0.0;
    double tox = 0.0, ld = 0.0, wd = 0.0, uo = 600.0, nsub = 0.0, nss = 0.0, tpg = 1.0;
    double kf = 0.0, af = 1.0;
    bool has_cbd = false, has_cbs = false;
    double cox = 0.0;         // gate oxide capacitance per area, F/m^2 (0 without TOX)
    double vt = kVt;          // thermal voltage at the circuit's temperature
    MosChannelModel channel;  // levels 2 and 3, at the circuit's temperature
};

// Unknown indices of the terminal block: external drain, gate, source, bulk, then the drain and
// source behind RD and RS (the same unknowns as drain and source without them).
enum Term { D = 0, G = 1, S = 2, B = 3, DP = 4, SP = 5 };

// Charges: gate-source, gate-drain, gate-bulk (Meyer plus overlap), bulk-drain, bulk-source.
enum Charge { QGS = 0, QGD = 1, QGB = 2, QBD = 3, QBS = 4 };

struct Mosfet : Element {
    int t[6] = {};
    const MosModel* model = nullptr;
    double mult = 1.0;
    double beta = 0.0;  // KP W / L, times the multiplier
    double weff = 0.0, leff = 0.0;
    double cox_total = 0.0;  // Cox W L of the channel
    double cgs_ov = 0.0, cgd_ov = 0.0, cgb_ov = 0.0;
    double gd = 0.0, gs = 0.0;      // conductances of RD and RS (0: none)
    double is_d = 0.0, is_s = 0.0;  // junction saturation currents
    double cbd0 = 0.0, cbdsw = 0.0, cbs0 = 0.0, cbssw = 0.0;
    bool off = false;
    int st = -1;  // first of the five charges, or -1 without capacitances
    // Terminal voltages of the last iteration (for limiting), in the polarity of an NMOS.
    double vgs = 0.0, vds = 0.0, vbs = 0.0;
    // Small-signal values at the last linearisation, and whether drain and source swapped.
    double gm = 0.0, gds = 0.0, gmb = 0.0, id = 0.0, gbd = 0.0, gbs = 0.0;
    double cap[5] = {};
    bool reverse = false;
    // Meyer's charges are integrated from the last accepted point: its voltages (in the
    // circuit's polarity), capacitances and charges.
    bool has_prev = false;
    double prev_v[3] = {}, prev_c[3] = {}, prev_q[3] = {};
    int slot[36] = {};
    int at(int r, int c) const { return slot[r * 6 + c]; }
};

struct MosEval {
    double id, gm, gds, gmb, vth, vdsat;
};

MosEval mos_eval(const MosModel& m, double beta, double vgs, double vds, double vbs) {
    MosEval r{};
    if (m.level != 1) return r;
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
    r.vth = m.polarity * m.vto + m.gamma * (sarg - std::sqrt(phi));
    double dvth_dvbs = m.gamma * dsarg;
    double vgst = vgs - r.vth;
    r.vdsat = std::max(vgst, 0.0);
    if (vgst <= 0) return r;
    double cl = 1 + m.lambda * vds;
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

// The channel of t at NMOS-polarity voltages with vds >= 0, at its model's level.
MosEval channel_eval(const Mosfet& t, double vgs, double vds, double vbs) {
    const MosModel& m = *t.model;
    if (m.level == 1) return mos_eval(m, t.beta, vgs, vds, vbs);
    MosChannelPoint p = mos_channel(m.channel, t.weff, t.leff, t.mult, vgs, vds, vbs);
    return {p.id, p.gm, p.gds, p.gmb, p.vth, p.vdsat};
}

// Meyer's gate capacitances (gate-source, gate-drain, gate-bulk) for vds >= 0: the channel's
// whole Cox W L to the bulk in accumulation, shifting to the source through depletion, 2/3 of
// it at the source in saturation, shared between source and drain in the linear region.
void meyer(double vgst, double vds, double vdsat, double phi, double cox, double* c) {
    c[0] = c[1] = c[2] = 0.0;
    if (vgst <= -phi) {
        c[2] = cox;
    } else if (vgst <= -0.5 * phi) {
        c[2] = -vgst * cox / phi;
    } else if (vgst <= 0) {
        c[2] = -vgst * cox / phi;
        c[0] = vgst * cox * 4.0 / (3.0 * phi) + 2.0 / 3.0 * cox;
    } else if (vds >= vdsat) {
        c[0] = 2.0 / 3.0 * cox;
    } else {
        double vddif = 2.0 * vdsat - vds, vddif1 = vdsat - vds;
        double vddif2 = vddif * vddif;
        c[1] = 2.0 / 3.0 * cox * (1.0 - vdsat * vdsat / vddif2);
        c[0] = 2.0 / 3.0 * cox * (1.0 - vddif1 * vddif1 / vddif2);
    }
}

// Depletion charge and capacitance of a bulk junction with a bottom (c0, MJ) and a sidewall
// (csw, MJSW) part, continued linearly in capacitance beyond FC * PB.
void junction_charge(const MosModel& m, double c0, double csw, double v, double* q, double* c) {
    double qb, cb, qs, cs;
    depletion(c0, m.pb, m.mj, m.fc, v, &qb, &cb);
    depletion(csw, m.pb, m.mjsw, m.fc, v, &qs, &cs);
    *q = qb + qs, *c = cb + cs;
}

// Adds the channel's linearisation (gm, gds, gmb from the effective drain to the effective
// source) through add(slot, value).
template <class Add>
void stamp_channel(const Mosfet& t, double gm, double gds, double gmb, Add add) {
    const int dr = t.reverse ? SP : DP, sr = t.reverse ? DP : SP;
    auto at = [&](int r, int c, double v) { add(t.at(r, c), v); };
    at(dr, G, gm), at(dr, dr, gds), at(dr, B, gmb), at(dr, sr, -(gm + gds + gmb));
    at(sr, G, -gm), at(sr, dr, -gds), at(sr, B, -gmb), at(sr, sr, gm + gds + gmb);
}

// Meyer's capacitances plus the overlaps, in the circuit's order gate-source, gate-drain,
// gate-bulk, from the channel's evaluation ev at vg, vd of the effective source and drain.
void gate_caps_from(const Mosfet& t, const MosEval& ev, double vg, double vd, bool rev, double* c) {
    double mc[3];
    meyer(vg - ev.vth, vd, ev.vdsat, t.model->phi, t.cox_total, mc);
    if (rev) std::swap(mc[0], mc[1]);
    c[0] = mc[0] + t.cgs_ov, c[1] = mc[1] + t.cgd_ov, c[2] = mc[2] + t.cgb_ov;
}

// The same at NMOS-polarity terminal voltages.
void gate_caps(const Mosfet& t, double vgs, double vds, double vbs, double* c) {
    bool rev = vds < 0;
    double vg = rev ? vgs - vds : vgs, vd = rev ? -vds : vds, vb = rev ? vbs - vds : vbs;
    gate_caps_from(t, channel_eval(t, vg, vd, vb), vg, vd, rev, c);
}

// The gate charges at NMOS-polarity voltages, c holding the capacitances there: from the last
// accepted point with the mean of its capacitances and these, as Meyer's capacitances have no
// charge function of their own; c becomes that mean.
void gate_charges(const Mosfet& t, double vgs, double vds, double vbs, double* q, double* c) {
    const double p = t.model->polarity;
    const double v[3] = {p * vgs, p * (vgs - vds), p * (vgs - vbs)};
    for (int k = 0; k < 3; ++k) {
        if (!t.has_prev) {
            q[k] = c[k] * v[k];
        } else {
            c[k] = 0.5 * (c[k] + t.prev_c[k]);
            q[k] = t.prev_q[k] + c[k] * (v[k] - t.prev_v[k]);
        }
    }
}

double param(const ModelCard& mc, const char* key, double fallback) {
    auto it = mc.params.find(key);
    return it != mc.params.end() ? it->second : fallback;
}

double instance(const ElementCard& e, const char* key, double fallback) {
    auto it = e.params.find(key);
    return it != e.params.end() ? it->second : fallback;
}

double silicon_gap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108); }

// The parameters at temperature t from their values at tnom (kelvin), by the published
// equations: KP by (t/tnom)^-1.5 (the mobility), PHI and PB with the gap of silicon and the
// thermal voltage, VTO through the built-in potential, the junction saturation currents by
// exp(Eg(tnom)/Vt(tnom) - Eg(t)/Vt(t)) and the junction capacitances with PB.
void at_temperature(MosModel& m, double t, double tnom) {
    m.vt = kBoltzmann * t / kCharge;
    if (t == tnom) return;
    const double ratio = t / tnom, vtnom = kBoltzmann * tnom / kCharge;
    const double eg = silicon_gap(t), eg1 = silicon_gap(tnom);
    auto potential = [&](double v) {
        return v * ratio - 3 * m.vt * std::log(ratio) - eg1 * ratio + eg;
    };
    const double phi = potential(m.phi);
    const double vbi = m.vto - m.polarity * m.gamma * std::sqrt(m.phi) + 0.5 * (eg1 - eg) +
                       m.polarity * 0.5 * (phi - m.phi);
    m.vto = vbi + m.polarity * m.gamma * std::sqrt(phi);
    m.phi = phi;
    m.kp *= std::pow(ratio, -1.5);
    const double fis = std::exp(eg1 / vtnom - eg / m.vt);
    m.is *= fis, m.js *= fis;
    const double pb = potential(m.pb);
    const double fc = 1 + m.mj * (4e-4 * (t - tnom) - (pb - m.pb) / m.pb);
    const double fsw = 1 + m.mjsw * (4e-4 * (t - tnom) - (pb - m.pb) / m.pb);
    m.cbd *= fc, m.cbs *= fc, m.cj *= fc, m.cjsw *= fsw;
    m.pb = pb;
}

}  // namespace

void mosfet_read(CardArgs& a, ElementCard& e) {
    static const char* const kKeys[] = {"w", "l", "ad", "as", "pd", "ps", "nrd", "nrs", "m"};
    e.model = a.need("model");
    while (!a.done()) {
        std::string key = a.next();
        if (key == "off") {
            e.off = true;
            continue;
        }
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known) a.fail("unknown parameter '" + key + "' in '" + a.own() + "'");
        double v = a.keyval(key);
        bool positive = key == "w" || key == "l" || key == "m";
        if (positive ? v <= 0 : v < 0) {
            a.fail("'" + key + "' of '" + a.own() + "' must be " +
                   (positive ? "positive" : "not negative"));
        }
        if (key == "w") {
            e.w = v;
        } else if (key == "l") {
            e.l = v;
        } else {
            e.params[key] = v;
        }
    }
}

std::unique_ptr<ModelBase> mosfet_model(const ModelCard& mc, BuildCtx& b) {
    auto m = std::make_unique<MosModel>();
    MosModel& o = *m;
    o.polarity = mc.kind == "pmos" ? -1.0 : 1.0;
    auto has = [&](const char* key) { return mc.params.count(key) > 0; };
    o.level = static_cast<int>(param(mc, "level", 1.0));
    o.lambda = param(mc, "lambda", 0.0);
    o.rd = param(mc, "rd", 0.0), o.rs = param(mc, "rs", 0.0), o.rsh = param(mc, "rsh", 0.0);
    o.has_cbd = has("cbd"), o.has_cbs = has("cbs");
    o.cbd = param(mc, "cbd", 0.0), o.cbs = param(mc, "cbs", 0.0);
    o.is = param(mc, "is", 1e-14), o.js = param(mc, "js", 0.0), o.pb = param(mc, "pb", 0.8);
    o.cj = param(mc, "cj", 0.0), o.mj = param(mc, "mj", 0.5);
    o.cjsw = param(mc, "cjsw", 0.0), o.mjsw = param(mc, "mjsw", 0.5), o.fc = param(mc, "fc", 0.5);
    o.cgso = param(mc, "cgso", 0.0), o.cgdo = param(mc, "cgdo", 0.0);
    o.cgbo = param(mc, "cgbo", 0.0);
    // The short-channel levels always have an oxide: 0.1 um unless given.
    o.tox = param(mc, "tox", o.level > 1 ? 1e-7 : 0.0), o.ld = param(mc, "ld", 0.0),
    o.wd = param(mc, "wd", 0.0);
    o.uo = param(mc, "uo", param(mc, "u0", 600.0));
    o.nsub = param(mc, "nsub", 0.0), o.nss = param(mc, "nss", 0.0), o.tpg = param(mc, "tpg", 1.0);
    o.kf = param(mc, "kf", 0.0), o.af = param(mc, "af", 1.0);
    auto bad = [&](bool cond, const char* what) {
        if (cond) b.fail(mc.at, std::string(what) + " in '.model " + mc.name + "'");
    };
    bad(o.tox < 0 || o.uo < 0 || o.nsub < 0, "TOX, UO and NSUB must not be negative");
    bad(o.rd < 0 || o.rs < 0 || o.rsh < 0 || o.cbd < 0 || o.cbs < 0 || o.cj < 0 || o.cjsw < 0 ||
            o.cgso < 0 || o.cgdo < 0 || o.cgbo < 0 || o.is < 0 || o.js < 0,
        "resistances, capacitances and saturation currents must not be negative");
    bad(!(o.pb > 0), "PB must be positive");
    bad(!(o.mj > 0 && o.mj < 1) || !(o.mjsw > 0 && o.mjsw < 1),
        "MJ and MJSW must lie between 0 and 1");
    bad(!(o.fc >= 0 && o.fc < 1), "FC must lie in [0, 1)");
    o.cox = o.tox > 0 ? kEpsOx / o.tox : 0.0;
    o.kp = param(mc, "kp", o.cox > 0 ? o.uo * 1e-4 * o.cox : 2e-5);
    o.phi = param(mc, "phi", o.nsub > 0 ? 2 * kVt * std::log(o.nsub * 1e6 / kNi) : 0.6);
    o.gamma = param(
        mc, "gamma",
        o.nsub > 0 && o.cox > 0 ? std::sqrt(2 * kEpsSi * kCharge * o.nsub * 1e6) / o.cox : 0.0);
    o.vto = param(mc, "vto", 0.0);
    if (!has("vto") && o.nsub > 0 && o.cox > 0) {
        // Threshold from the flat-band voltage: the gate's work function (TPG: +1 gate of the
        // opposite type to the substrate, -1 the same, 0 aluminium) against the substrate's
        // Fermi level, less the surface state charge NSS (cm^-2).
        const double t = 300.15;
        const double eg = 1.16 - 7.02e-4 * t * t / (t + 1108);
        double fermis = o.polarity * 0.5 * o.phi;
        double wkfng = 3.2;
        if (o.tpg != 0) wkfng = 3.25 + 0.5 * eg - o.polarity * o.tpg * 0.5 * eg;
        double wkfngs = wkfng - (3.25 + 0.5 * eg + fermis);
        double vfb = wkfngs - o.nss * 1e4 * kCharge / o.cox;
        o.vto = vfb + o.polarity * (o.gamma * std::sqrt(o.phi) + o.phi);
    }
    if (!(o.kp > 0) || !(o.phi > 0) || o.gamma < 0 || o.lambda < 0) {
        b.fail(mc.at, "KP and PHI must be positive, GAMMA and LAMBDA not negative, in '.model " +
                          mc.name + "'");
    }
    const double kp_nom = o.kp;
    at_temperature(o, b.options().temp + 273.15, param(mc, "tnom", b.options().tnom) + 273.15);
    if (o.level > 1) {
        MosChannelModel& c = o.channel;
        c.level = o.level;
        c.vto = o.polarity * o.vto, c.kp = o.kp, c.gamma = o.gamma, c.phi = o.phi;
        c.lambda = o.lambda, c.has_lambda = has("lambda");
        c.cox = o.cox, c.nsub = o.nsub, c.ld = o.ld, c.pb = o.pb, c.vt = o.vt;
        c.nfs = param(mc, "nfs", 0.0), c.xj = param(mc, "xj", 0.0);
        c.delta = param(mc, "delta", 0.0);
        c.ucrit = param(mc, "ucrit", 1e4), c.uexp = param(mc, "uexp", 0.0);
        c.neff = param(mc, "neff", 1.0);
        c.theta = param(mc, "theta", 0.0), c.eta = param(mc, "eta", 0.0);
        c.kappa = param(mc, "kappa", 0.2), c.vmax = param(mc, "vmax", 0.0);
        c.uo = o.uo * o.kp / kp_nom;  // the mobility follows KP with temperature
        bad(c.nfs < 0 || c.xj < 0 || c.delta < 0 || c.ucrit <= 0 || c.uexp < 0 || c.theta < 0 ||
                c.eta < 0 || c.kappa < 0 || c.vmax < 0 || !(c.neff > 0),
            "NFS, XJ, DELTA, UEXP, THETA, ETA, KAPPA and VMAX must not be negative, UCRIT and "
            "NEFF positive,");
    }
    return m;
}

std::unique_ptr<Element> mosfet_make(const ElementCard& e, BuildCtx& b) {
    auto t = std::make_unique<Mosfet>();
    for (int k = 0; k < 4; ++k) t->t[k] = b.node(e.nodes[k]);
    t->t[DP] = t->t[D], t->t[SP] = t->t[S];
    t->model = static_cast<const MosModel*>(b.model(e));
    const MosModel& m = *t->model;
    double w = e.w > 0 ? e.w : 100e-6, l = e.l > 0 ? e.l : 100e-6;
    double weff = w - 2 * m.wd, leff = l - 2 * m.ld;
    if (!(weff > 0) || !(leff > 0))
        b.fail(e.at, "effective channel width or length of '" + e.name + "' is not positive");
    const double mult = instance(e, "m", 1.0);
    t->mult = mult;
    t->beta = m.kp * weff / leff * mult;
    t->weff = weff, t->leff = leff;
    t->cox_total = m.cox * weff * leff * mult;
    t->cgs_ov = m.cgso * weff * mult, t->cgd_ov = m.cgdo * weff * mult;
    t->cgb_ov = m.cgbo * leff * mult;
    double rd = m.rd > 0 ? m.rd : m.rsh * instance(e, "nrd", 1.0);
    double rs = m.rs > 0 ? m.rs : m.rsh * instance(e, "nrs", 1.0);
    t->gd = rd > 0 ? mult / rd : 0.0;
    t->gs = rs > 0 ? mult / rs : 0.0;
    double ad = instance(e, "ad", 0.0), as_ = instance(e, "as", 0.0);
    double pd = instance(e, "pd", 0.0), ps = instance(e, "ps", 0.0);
    t->is_d = (m.js > 0 && ad > 0 ? m.js * ad : m.is) * mult;
    t->is_s = (m.js > 0 && as_ > 0 ? m.js * as_ : m.is) * mult;
    t->cbd0 = (m.has_cbd ? m.cbd : m.cj * ad) * mult, t->cbdsw = m.cjsw * pd * mult;
    t->cbs0 = (m.has_cbs ? m.cbs : m.cj * as_) * mult, t->cbssw = m.cjsw * ps * mult;
    t->off = e.off;
    b.nonlinear();
    return t;
}

void mosfet_inner(Element& e, BuildCtx& b) {
    Mosfet& t = as<Mosfet>(e);
    if (t.gd > 0) t.t[DP] = b.internal();
    if (t.gs > 0) t.t[SP] = b.internal();
}

void mosfet_unknowns(Element& e, BuildCtx& b) {
    Mosfet& t = as<Mosfet>(e);
    bool caps = t.cox_total > 0 || t.cgs_ov > 0 || t.cgd_ov > 0 || t.cgb_ov > 0 || t.cbd0 > 0 ||
                t.cbdsw > 0 || t.cbs0 > 0 || t.cbssw > 0;
    if (!caps) return;
    t.st = b.state();
    for (int k = 1; k < 5; ++k) b.state();
}

void mosfet_connect(const Element& e, Topology& top) {
    const Mosfet& t = as<Mosfet>(e);
    top.dc(t.t[DP], t.t[SP]);
    top.dc(t.t[D], t.t[DP]);
    top.dc(t.t[S], t.t[SP]);
}

void mosfet_pattern(Element& e, SparseSystem& s) {
    Mosfet& t = as<Mosfet>(e);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) t.slot[r * 6 + c] = s.reg(t.t[r], t.t[c]);
}

void mosfet_load(Element& e, LoadCtx& ctx) {
    Mosfet& t = as<Mosfet>(e);
    const MosModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    const int dp = t.t[DP], sp = t.t[SP];
    double vgs = p * (x[t.t[G]] - x[sp]), vds = p * (x[dp] - x[sp]);
    double vbs = p * (x[t.t[B]] - x[sp]);
    if (ctx.init) {
        vgs = t.off ? 0.0 : t.vgs, vds = t.off ? 0.0 : t.vds, vbs = t.vbs;
    } else {
        vgs = fet_limit(vgs, t.vgs, &ctx.limited);
        vds = fet_limit(vds, t.vds, &ctx.limited);
        vbs = fet_limit(vbs, t.vbs, &ctx.limited);
    }
    t.vgs = vgs, t.vds = vds, t.vbs = vbs;
    auto add = [&](int slot, double v) { ctx.a[slot] += v; };

    // The channel, from the effective drain (the higher of drain and source) to the source.
    t.reverse = vds < 0;
    double vg = t.reverse ? vgs - vds : vgs, vd = t.reverse ? -vds : vds;
    double vb = t.reverse ? vbs - vds : vbs;
    MosEval ev = channel_eval(t, vg, vd, vb);
    t.gm = ev.gm, t.gds = ev.gds + ctx.gmin, t.gmb = ev.gmb, t.id = ev.id;
    double gds = ev.gds + ctx.gmin;
    double ieq = p * (ev.id + ctx.gmin * vd - ev.gm * vg - gds * vd - ev.gmb * vb);
    stamp_channel(t, ev.gm, gds, ev.gmb, add);
    ctx.rhs[t.reverse ? sp : dp] -= ieq;
    ctx.rhs[t.reverse ? dp : sp] += ieq;

    // Bulk junctions, bulk to drain and bulk to source, with gmin across each.
    const double vbd = vbs - vds;
    auto junction = [&](double v, double is, int other, double* g) {
        double ex = std::exp(std::min(v / m.vt, 700.0));
        double i = is * (ex - 1) + ctx.gmin * v;
        *g = is * ex / m.vt + ctx.gmin;
        stamp_pair(t, B, other, *g, add);
        double jeq = p * (i - *g * v);
        ctx.rhs[t.t[B]] -= jeq;
        ctx.rhs[t.t[other]] += jeq;
    };
    junction(vbd, t.is_d, DP, &t.gbd);
    junction(vbs, t.is_s, SP, &t.gbs);

    if (t.gd > 0) stamp_pair(t, D, DP, t.gd, add);
    if (t.gs > 0) stamp_pair(t, S, SP, t.gs, add);

    if (t.st < 0) return;
    double qg[3], cg[3];
    gate_caps_from(t, ev, vg, vd, t.reverse, t.cap);
    cg[0] = t.cap[0], cg[1] = t.cap[1], cg[2] = t.cap[2];
    gate_charges(t, vgs, vds, vbs, qg, cg);
    double qbd, cbd, qbs, cbs;
    junction_charge(m, t.cbd0, t.cbdsw, vbd, &qbd, &cbd);
    junction_charge(m, t.cbs0, t.cbssw, vbs, &qbs, &cbs);
    t.cap[QBD] = cbd, t.cap[QBS] = cbs;
    if (!ctx.tran) return;
    stamp_charge(t, ctx, G, SP, QGS, qg[0], cg[0], p * vgs);
    stamp_charge(t, ctx, G, DP, QGD, qg[1], cg[1], p * (vgs - vds));
    stamp_charge(t, ctx, G, B, QGB, qg[2], cg[2], p * (vgs - vbs));
    stamp_charge(t, ctx, B, DP, QBD, p * qbd, cbd, p * vbd);
    stamp_charge(t, ctx, B, SP, QBS, p * qbs, cbs, p * vbs);
}

void mosfet_load_ac(const Element& e, AcCtx& ctx) {
    const Mosfet& t = as<Mosfet>(e);
    auto re = [&](int slot, double v) { ctx.z[2 * slot] += v; };
    auto im = [&](int slot, double v) { ctx.z[2 * slot + 1] += v; };
    stamp_channel(t, t.gm, t.gds, t.gmb, re);
    stamp_pair(t, B, DP, t.gbd, re);
    stamp_pair(t, B, SP, t.gbs, re);
    if (t.gd > 0) stamp_pair(t, D, DP, t.gd, re);
    if (t.gs > 0) stamp_pair(t, S, SP, t.gs, re);
    if (t.st < 0) return;
    const double w = ctx.omega;
    stamp_pair(t, G, SP, w * t.cap[QGS], im);
    stamp_pair(t, G, DP, w * t.cap[QGD], im);
    stamp_pair(t, G, B, w * t.cap[QGB], im);
    stamp_pair(t, B, DP, w * t.cap[QBD], im);
    stamp_pair(t, B, SP, w * t.cap[QBS], im);
}

void mosfet_states(const Element& e, LoadCtx& ctx) {
    const Mosfet& t = as<Mosfet>(e);
    if (t.st < 0) return;
    const MosModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    const int sp = t.t[SP];
    double vgs = p * (x[t.t[G]] - x[sp]), vds = p * (x[t.t[DP]] - x[sp]);
    double vbs = p * (x[t.t[B]] - x[sp]);
    double qg[3], cg[3];
    gate_caps(t, vgs, vds, vbs, cg);
    gate_charges(t, vgs, vds, vbs, qg, cg);
    for (int k = 0; k < 3; ++k) ctx.q[t.st + k] = qg[k];
    double q, c;
    junction_charge(m, t.cbd0, t.cbdsw, vbs - vds, &q, &c);
    ctx.q[t.st + QBD] = p * q;
    junction_charge(m, t.cbs0, t.cbssw, vbs, &q, &c);
    ctx.q[t.st + QBS] = p * q;
}

void mosfet_accept(Element& e, const LoadCtx& ctx) {
    Mosfet& t = as<Mosfet>(e);
    if (t.st < 0) return;
    const double p = t.model->polarity;
    const double* x = ctx.x;
    const int sp = t.t[SP];
    double vgs = p * (x[t.t[G]] - x[sp]), vds = p * (x[t.t[DP]] - x[sp]);
    double vbs = p * (x[t.t[B]] - x[sp]);
    gate_caps(t, vgs, vds, vbs, t.prev_c);
    t.prev_v[0] = p * vgs, t.prev_v[1] = p * (vgs - vds), t.prev_v[2] = p * (vgs - vbs);
    for (int k = 0; k < 3; ++k) t.prev_q[k] = ctx.q[t.st + k];
    t.has_prev = true;
}

// "id": the channel current into the drain (no junction or charging currents); "gm": the
// channel's transconductance; "vgs", "vds": terminal voltages.
const char* mosfet_quantity(const Element& e, const std::string& key, const double* x,
                            double* value) {
    const Mosfet& t = as<Mosfet>(e);
    const bool channel = key == "id" || key == "gm";
    if (!channel && key != "vgs" && key != "vds") return nullptr;
    const char* type = key == "id" ? "current" : key == "gm" ? "notype" : "voltage";
    if (!x) return type;
    if (!channel) {
        *value = x[t.t[key == "vgs" ? G : D]] - x[t.t[S]];
        return type;
    }
    const double p = t.model->polarity;
    const int dp = t.t[DP], sp = t.t[SP];
    double vgs = p * (x[t.t[G]] - x[sp]), vds = p * (x[dp] - x[sp]), vbs = p * (x[t.t[B]] - x[sp]);
    const bool reverse = vds < 0;
    MosEval ev =
        channel_eval(t, reverse ? vgs - vds : vgs, reverse ? -vds : vds, reverse ? vbs - vds : vbs);
    *value = key == "gm" ? ev.gm : p * (reverse ? -ev.id : ev.id);
    return type;
}

void mosfet_reset(Element& e) {
    Mosfet& t = as<Mosfet>(e);
    t.vgs = t.vds = t.vbs = 0.0;
    t.has_prev = false;
}

void mosfet_noise(const Element& e, NoiseCtx& ctx) {
    // Channel thermal noise of a saturated long channel, 4kT (2/3) gm, and flicker noise
    // KF Id^AF / (Cox Leff^2 f), Cox Leff^2 being Cox W L times L / W.
    const Mosfet& t = as<Mosfet>(e);
    const MosModel& m = *t.model;
    const int dr = t.t[t.reverse ? SP : DP], sr = t.t[t.reverse ? DP : SP];
    ctx.out->push_back(
        {dr, sr, 4 * kBoltzmann * ctx.temp * (2.0 / 3.0) * std::fabs(t.gm), "thermal"});
    if (m.kf > 0 && t.cox_total > 0 && ctx.freq > 0) {
        double leff2 = t.cox_total / (m.cox * t.beta / m.kp);  // Leff^2 from W L and W / L
        double psd = m.kf * std::pow(std::fabs(t.id), m.af) / (m.cox * leff2 * ctx.freq);
        ctx.out->push_back({dr, sr, psd, "flicker"});
    }
    if (t.gd > 0)
        ctx.out->push_back({t.t[D], t.t[DP], 4 * kBoltzmann * ctx.temp * t.gd, "thermal"});
    if (t.gs > 0)
        ctx.out->push_back({t.t[S], t.t[SP], 4 * kBoltzmann * ctx.temp * t.gs, "thermal"});
}

}  // namespace korva::dev
