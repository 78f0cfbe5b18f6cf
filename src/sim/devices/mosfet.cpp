// MOSFET M, level 1 (Shichman-Hodges): square law above threshold with channel-length
// modulation LAMBDA and the body effect GAMMA, PHI; drain and source swap roles when vds < 0.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct MosModel : ModelBase {
    double polarity = 1.0;  // +1 NMOS, -1 PMOS
    double vto = 0.0, kp = 2e-5, lambda = 0.0, gamma = 0.0, phi = 0.6;
};

struct Mosfet : Element {
    int d = 0, g = 0, s = 0, b = 0;
    const MosModel* model = nullptr;
    double w_over_l = 1.0;
    // Terminal voltages of the last iteration (for limiting), in the polarity of an NMOS.
    double vgs = 0.0, vds = 0.0, vbs = 0.0;
    // Small-signal values at the last linearisation, and whether drain and source swapped.
    double gm = 0.0, gds = 0.0, gmb = 0.0, id = 0.0;
    bool reverse = false;
    int slot[16] = {};  // (row, column) over drain, gate, source, bulk
};

struct MosEval {
    double id, gm, gds, gmb;
};

MosEval mos_eval(const MosModel& m, double wl, double vgs, double vds, double vbs) {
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
    double vth = m.polarity * m.vto + m.gamma * (sarg - std::sqrt(phi));
    double dvth_dvbs = m.gamma * dsarg;
    double vgst = vgs - vth;
    if (vgst <= 0) return r;
    double beta = m.kp * wl;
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

// Adds the channel's linearisation (gm, gds, gmb from the effective drain D to source S) to
// the four-terminal block; value(slot, v) adds v at a slot.
template <class Add>
void stamp_channel(const Mosfet& t, double gm, double gds, double gmb, Add add) {
    const int D = t.reverse ? 2 : 0, S = t.reverse ? 0 : 2;
    auto at = [&](int r, int c, double v) { add(t.slot[r * 4 + c], v); };
    at(D, 1, gm), at(D, D, gds), at(D, 3, gmb), at(D, S, -(gm + gds + gmb));
    at(S, 1, -gm), at(S, D, -gds), at(S, 3, -gmb), at(S, S, gm + gds + gmb);
}

}  // namespace

void mosfet_read(CardArgs& a, ElementCard& e) {
    e.model = a.need("model");
    while (!a.done()) {
        std::string key = a.next();
        if (key != "w" && key != "l")
            a.fail("unknown parameter '" + key + "' in '" + a.own() + "'");
        double v = a.keyval(key);
        if (v <= 0) a.fail("'" + key + "' of '" + a.own() + "' must be positive");
        (key == "w" ? e.w : e.l) = v;
    }
}

std::unique_ptr<ModelBase> mosfet_model(const ModelCard& mc, BuildCtx& b) {
    auto m = std::make_unique<MosModel>();
    m->polarity = mc.kind == "pmos" ? -1.0 : 1.0;
    auto get = [&](const char* key, double* v) {
        auto it = mc.params.find(key);
        if (it != mc.params.end()) *v = it->second;
    };
    get("vto", &m->vto), get("kp", &m->kp), get("lambda", &m->lambda);
    get("gamma", &m->gamma), get("phi", &m->phi);
    if (!(m->kp > 0) || !(m->phi > 0) || m->gamma < 0 || m->lambda < 0) {
        b.fail(mc.at, "KP and PHI must be positive, GAMMA and LAMBDA not negative, in '.model " +
                          mc.name + "'");
    }
    return m;
}

std::unique_ptr<Element> mosfet_make(const ElementCard& e, BuildCtx& b) {
    auto t = std::make_unique<Mosfet>();
    t->d = b.node(e.nodes[0]), t->g = b.node(e.nodes[1]);
    t->s = b.node(e.nodes[2]), t->b = b.node(e.nodes[3]);
    t->model = static_cast<const MosModel*>(b.model(e));
    double w = e.w > 0 ? e.w : 100e-6, l = e.l > 0 ? e.l : 100e-6;
    t->w_over_l = w / l;
    b.nonlinear();
    return t;
}

void mosfet_connect(const Element& e, Topology& t) {
    const Mosfet& m = as<Mosfet>(e);
    t.dc(m.d, m.s);
}

void mosfet_pattern(Element& e, SparseSystem& s) {
    Mosfet& m = as<Mosfet>(e);
    const int t[4] = {m.d, m.g, m.s, m.b};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.slot[r * 4 + c] = s.reg(t[r], t[c]);
}

void mosfet_load(Element& e, LoadCtx& ctx) {
    Mosfet& t = as<Mosfet>(e);
    const MosModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    double vgs = p * (x[t.g] - x[t.s]), vds = p * (x[t.d] - x[t.s]), vbs = p * (x[t.b] - x[t.s]);
    if (ctx.init) {
        vgs = t.vgs, vds = t.vds, vbs = t.vbs;
    } else {
        vgs = fet_limit(vgs, t.vgs, &ctx.limited);
        vds = fet_limit(vds, t.vds, &ctx.limited);
        vbs = fet_limit(vbs, t.vbs, &ctx.limited);
    }
    t.vgs = vgs, t.vds = vds, t.vbs = vbs;
    t.reverse = vds < 0;
    double vg = t.reverse ? vgs - vds : vgs, vd = t.reverse ? -vds : vds;
    double vb = t.reverse ? vbs - vds : vbs;
    MosEval ev = mos_eval(m, t.w_over_l, vg, vd, vb);
    t.gm = ev.gm, t.gds = ev.gds + ctx.gmin, t.gmb = ev.gmb, t.id = ev.id;
    double gds = ev.gds + ctx.gmin;
    double ieq = p * (ev.id + ctx.gmin * vd - ev.gm * vg - gds * vd - ev.gmb * vb);
    stamp_channel(t, ev.gm, gds, ev.gmb, [&](int slot, double v) { ctx.a[slot] += v; });
    const int nodes[4] = {t.d, t.g, t.s, t.b};
    ctx.rhs[nodes[t.reverse ? 2 : 0]] -= ieq;
    ctx.rhs[nodes[t.reverse ? 0 : 2]] += ieq;
}

void mosfet_load_ac(const Element& e, AcCtx& ctx) {
    const Mosfet& t = as<Mosfet>(e);
    stamp_channel(t, t.gm, t.gds, t.gmb, [&](int slot, double v) { ctx.z[2 * slot] += v; });
}

void mosfet_reset(Element& e) {
    Mosfet& t = as<Mosfet>(e);
    t.vgs = t.vds = t.vbs = 0.0;
}

void mosfet_noise(const Element& e, NoiseCtx& ctx) {
    // Channel thermal noise of a saturated long channel: 4kT (2/3) gm.
    const Mosfet& t = as<Mosfet>(e);
    constexpr double kBoltzmann = 1.380649e-23;
    const int D = t.reverse ? t.s : t.d, S = t.reverse ? t.d : t.s;
    ctx.out->push_back(
        {D, S, 4 * kBoltzmann * ctx.temp * (2.0 / 3.0) * std::fabs(t.gm), "thermal"});
}

}  // namespace korva::dev
