// Junction diode D: Shockley's equation with emission coefficient N, series resistance RS
// behind an internal node, reverse breakdown at BV, depletion charge (CJO, VJ, M, FC) and
// diffusion charge TT * id.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

// Electron charge, C.
constexpr double kCharge = 1.602176634e-19;

struct DiodeModel : ModelBase {
    double is = 1e-14, n = 1.0, rs = 0.0, cjo = 0.0, vj = 1.0, m = 0.5, tt = 0.0, bv = 0.0,
           ibv = 1e-3, fc = 0.5;
    bool has_bv = false;
};

struct Diode : Element {
    int anode = 0, cathode = 0;
    int inner = 0;  // the anode behind RS, or 0 without RS
    int st = -1;
    const DiodeModel* model = nullptr;
    double area = 1.0;
    // The junction voltage of the last iteration (for limiting) and the small-signal values
    // there (for .ac).
    double vd = 0.0, gd = 0.0, cap = 0.0, id = 0.0;
    int s[8] = {};
    int junction_anode() const { return inner ? inner : anode; }
};

struct DiodeEval {
    double id, gd, q, c;
};

DiodeEval diode_eval(const DiodeModel& m, double area, double vd) {
    double nvt = m.n * kVt;
    double is = m.is * area;
    DiodeEval r{};
    double e = std::exp(std::min(vd / nvt, 700.0));
    r.id = is * (e - 1);
    r.gd = is * e / nvt;
    if (m.has_bv) {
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
            double f1 = vj * (1 - std::pow(1 - fc, 1 - mm)) / (1 - mm);
            double f2 = std::pow(1 - fc, 1 + mm);
            double f3 = 1 - fc * (1 + mm);
            double v0 = fc * vj;
            qj = cj0 * (f1 + (f3 * (vd - v0) + mm / (2 * vj) * (vd * vd - v0 * v0)) / f2);
            cj = cj0 / f2 * (f3 + mm * vd / vj);
        }
    }
    r.q = m.tt * r.id + qj;
    r.c = m.tt * r.gd + cj;
    return r;
}

}  // namespace

void diode_read(CardArgs& a, ElementCard& e) {
    e.model = a.need("model");
    if (!a.done()) e.area = a.value(a.next());
    if (e.area <= 0) a.fail("area of '" + a.own() + "' must be positive");
}

std::unique_ptr<ModelBase> diode_model(const ModelCard& mc, BuildCtx& b) {
    auto m = std::make_unique<DiodeModel>();
    auto get = [&](const char* key, double* v) {
        auto it = mc.params.find(key);
        if (it != mc.params.end()) *v = it->second;
    };
    get("is", &m->is), get("n", &m->n), get("rs", &m->rs), get("cjo", &m->cjo);
    get("vj", &m->vj), get("m", &m->m), get("tt", &m->tt), get("ibv", &m->ibv);
    get("fc", &m->fc);
    m->has_bv = mc.params.count("bv") > 0;
    get("bv", &m->bv);
    auto bad = [&](bool cond, const char* what) {
        if (cond) b.fail(mc.at, std::string(what) + " in '.model " + mc.name + "'");
    };
    bad(!(m->is > 0), "IS must be positive");
    bad(!(m->n > 0), "N must be positive");
    bad(m->rs < 0 || m->cjo < 0 || m->tt < 0, "RS, CJO and TT must not be negative");
    bad(!(m->vj > 0), "VJ must be positive");
    bad(!(m->m > 0 && m->m < 1), "M must lie between 0 and 1");
    bad(!(m->fc >= 0 && m->fc < 1), "FC must lie in [0, 1)");
    bad(m->has_bv && !(m->bv > 0), "BV must be positive");
    return m;
}

std::unique_ptr<Element> diode_make(const ElementCard& e, BuildCtx& b) {
    auto d = std::make_unique<Diode>();
    d->anode = b.node(e.nodes[0]), d->cathode = b.node(e.nodes[1]);
    d->model = static_cast<const DiodeModel*>(b.model(e));
    d->area = e.area;
    b.nonlinear();
    return d;
}

void diode_inner(Element& e, BuildCtx& b) {
    Diode& d = as<Diode>(e);
    if (d.model->rs > 0) d.inner = b.internal();
}

void diode_unknowns(Element& e, BuildCtx& b) {
    Diode& d = as<Diode>(e);
    if (d.model->cjo > 0 || d.model->tt > 0) d.st = b.state();
}

void diode_connect(const Element& e, Topology& t) {
    const Diode& d = as<Diode>(e);
    t.dc(d.anode, d.cathode);
    if (d.inner) t.dc(d.anode, d.inner);
}

void diode_pattern(Element& e, SparseSystem& s) {
    Diode& d = as<Diode>(e);
    pattern_g(s, d.s, d.junction_anode(), d.cathode);
    if (d.inner) pattern_g(s, d.s + 4, d.anode, d.inner);
}

void diode_load(Element& e, LoadCtx& ctx) {
    Diode& d = as<Diode>(e);
    const DiodeModel& m = *d.model;
    const int an = d.junction_anode();
    double vd = ctx.x[an] - ctx.x[d.cathode];
    double nvt = m.n * kVt;
    if (ctx.init) {
        vd = d.vd;
    } else {
        double vcrit = nvt * std::log(nvt / (std::sqrt(2.0) * m.is * d.area));
        vd = pn_limit(vd, d.vd, nvt, vcrit, &ctx.limited);
        if (m.has_bv && vd < -m.bv + 10 * nvt) {
            double vr = -(vd + m.bv), vr_old = -(d.vd + m.bv);
            vd = -(pn_limit(vr, vr_old, nvt, vcrit, &ctx.limited) + m.bv);
        }
    }
    d.vd = vd;
    DiodeEval ev = diode_eval(m, d.area, vd);
    double id = ev.id + ctx.gmin * vd, gd = ev.gd + ctx.gmin;
    if (ctx.tran && d.st >= 0) {
        double ic = ctx.ag0 * ev.q + ctx.hist[d.st];
        ctx.q[d.st] = ev.q;
        ctx.dq[d.st] = ic;
        id += ic;
        gd += ctx.ag0 * ev.c;
    }
    d.gd = ev.gd + ctx.gmin;
    d.cap = ev.c;
    d.id = ev.id;
    stamp_g(ctx.a, d.s, gd);
    double ieq = id - gd * vd;
    ctx.rhs[an] -= ieq;
    ctx.rhs[d.cathode] += ieq;
    if (d.inner) stamp_g(ctx.a, d.s + 4, d.area / m.rs);
}

void diode_load_ac(const Element& e, AcCtx& ctx) {
    const Diode& d = as<Diode>(e);
    stamp_g_ac(ctx.z, d.s, d.gd, false);
    stamp_g_ac(ctx.z, d.s, ctx.omega * d.cap, true);
    if (d.inner) stamp_g_ac(ctx.z, d.s + 4, d.area / d.model->rs, false);
}

void diode_states(const Element& e, LoadCtx& ctx) {
    const Diode& d = as<Diode>(e);
    if (d.st < 0) return;
    ctx.q[d.st] = diode_eval(*d.model, d.area, ctx.x[d.junction_anode()] - ctx.x[d.cathode]).q;
}

void diode_reset(Element& e) { as<Diode>(e).vd = 0.0; }

void diode_noise(const Element& e, NoiseCtx& ctx) {
    const Diode& d = as<Diode>(e);
    constexpr double kBoltzmann = 1.380649e-23;
    ctx.out->push_back({d.junction_anode(), d.cathode, 2 * kCharge * std::fabs(d.id), "shot"});
    if (d.inner) {
        ctx.out->push_back(
            {d.anode, d.inner, 4 * kBoltzmann * ctx.temp * d.area / d.model->rs, "thermal"});
    }
}

}  // namespace korva::dev
