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
    double jsw = 0.0, cjsw = 0.0, vjsw = 1.0, mjsw = 0.33, kf = 0.0, af = 1.0;
    double eg = 1.11, xti = 3.0;
    double vt = kVt;  // thermal voltage at the circuit's temperature
    bool has_bv = false;
};

struct Diode : Element {
    int anode = 0, cathode = 0;
    int inner = 0;  // the anode behind RS, or 0 without RS
    int st = -1;
    const DiodeModel* model = nullptr;
    double area = 1.0;
    double pj = 0.0;  // junction perimeter, for the sidewall current and charge
    bool off = false;
    // The junction voltage of the last iteration (for limiting) and the small-signal values
    // there (for .ac).
    double vd = 0.0, gd = 0.0, cap = 0.0, id = 0.0;
    int s[8] = {};
    int junction_anode() const { return inner ? inner : anode; }
};

struct DiodeEval {
    double id, gd, q, c;
};

// Shockley's equation with the bottom saturation current IS * area and the sidewall current
// JSW * PJ, reverse breakdown, the bottom (CJO, VJ, M) and sidewall (CJSW, VJSW, MJSW)
// depletion charges and the diffusion charge TT * id.
DiodeEval diode_eval(const DiodeModel& m, double area, double pj, double vd) {
    double nvt = m.n * m.vt;
    double is = m.is * area + m.jsw * pj;
    DiodeEval r{};
    double e = std::exp(std::min(vd / nvt, 700.0));
    r.id = is * (e - 1);
    r.gd = is * e / nvt;
    if (m.has_bv) {
        double eb = std::exp(std::min(-(m.bv + vd) / nvt, 700.0));
        r.id -= is * eb;
        r.gd += is * eb / nvt;
    }
    double qj, cj, qs, cs;
    depletion(m.cjo * area, m.vj, m.m, m.fc, vd, &qj, &cj);
    depletion(m.cjsw * pj, m.vjsw, m.mjsw, m.fc, vd, &qs, &cs);
    r.q = m.tt * r.id + qj + qs;
    r.c = m.tt * r.gd + cj + cs;
    return r;
}

// The parameters at temperature t from their values at tnom (kelvin): the saturation currents
// by (t/tnom)^(XTI/N) exp((t/tnom - 1) EG / (N Vt)), the junction potentials with the gap and
// the thermal voltage, the zero-bias capacitances with them.
void at_temperature(DiodeModel& m, double t, double tnom) {
    constexpr double kBoltzmann = 1.380649e-23;
    m.vt = kBoltzmann * t / kCharge;
    if (t == tnom) return;
    const double ratio = t / tnom;
    double f = std::pow(ratio, m.xti / m.n) * std::exp((ratio - 1) * m.eg / (m.n * m.vt));
    m.is *= f, m.jsw *= f;
    junction_at_temperature(t, tnom, m.vt, m.m, &m.vj, &m.cjo);
    junction_at_temperature(t, tnom, m.vt, m.mjsw, &m.vjsw, &m.cjsw);
}

}  // namespace

void diode_read(CardArgs& a, ElementCard& e) {
    e.model = a.need("model");
    bool area_given = false;
    while (!a.done()) {
        const std::string& k = a.next();
        if (k == "off") {
            e.off = true;
        } else if (k == "area") {
            e.area = a.keyval(k), area_given = true;
        } else if (k == "m" || k == "pj") {
            e.params[k] = a.keyval(k);
        } else if (a.number_like(k) && !area_given) {
            e.area = a.value(k), area_given = true;
        } else {
            a.fail("unknown parameter '" + k + "' in '" + a.own() + "'");
        }
    }
    if (e.area <= 0) a.fail("area of '" + a.own() + "' must be positive");
    auto mult = e.params.find("m");
    if (mult != e.params.end() && !(mult->second > 0))
        a.fail("'m' of '" + a.own() + "' must be positive");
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
    get("jsw", &m->jsw), get("cjsw", &m->cjsw), get("mjsw", &m->mjsw), get("kf", &m->kf);
    get("af", &m->af);
    m->vjsw = m->vj;
    get("vjsw", &m->vjsw);
    m->has_bv = mc.params.count("bv") > 0;
    get("bv", &m->bv);
    auto bad = [&](bool cond, const char* what) {
        if (cond) b.fail(mc.at, std::string(what) + " in '.model " + mc.name + "'");
    };
    bad(!(m->is > 0), "IS must be positive");
    bad(!(m->n > 0), "N must be positive");
    bad(m->rs < 0 || m->cjo < 0 || m->tt < 0, "RS, CJO and TT must not be negative");
    bad(!(m->vj > 0) || !(m->vjsw > 0), "VJ and VJSW must be positive");
    bad(m->jsw < 0 || m->cjsw < 0, "JSW and CJSW must not be negative");
    bad(!(m->mjsw > 0 && m->mjsw < 1), "MJSW must lie between 0 and 1");
    bad(!(m->m > 0 && m->m < 1), "M must lie between 0 and 1");
    bad(!(m->fc >= 0 && m->fc < 1), "FC must lie in [0, 1)");
    bad(m->has_bv && !(m->bv > 0), "BV must be positive");
    get("eg", &m->eg), get("xti", &m->xti);
    bad(!(m->eg > 0), "EG must be positive");
    double tnom = b.options().tnom;
    get("tnom", &tnom);
    at_temperature(*m, b.options().temp + 273.15, tnom + 273.15);
    return m;
}

std::unique_ptr<Element> diode_make(const ElementCard& e, BuildCtx& b) {
    auto d = std::make_unique<Diode>();
    d->anode = b.node(e.nodes[0]), d->cathode = b.node(e.nodes[1]);
    d->model = static_cast<const DiodeModel*>(b.model(e));
    // m parallel diodes act as one of m times the area and perimeter.
    auto it = e.params.find("m");
    double mult = it != e.params.end() ? it->second : 1.0;
    d->area = e.area * mult;
    it = e.params.find("pj");
    d->pj = (it != e.params.end() ? it->second : 0.0) * mult;
    d->off = e.off;
    b.nonlinear();
    return d;
}

void diode_inner(Element& e, BuildCtx& b) {
    Diode& d = as<Diode>(e);
    if (d.model->rs > 0) d.inner = b.internal();
}

void diode_unknowns(Element& e, BuildCtx& b) {
    Diode& d = as<Diode>(e);
    if (d.model->cjo > 0 || d.model->tt > 0 || (d.model->cjsw > 0 && d.pj > 0)) d.st = b.state();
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
    double nvt = m.n * m.vt;
    if (ctx.init) {
        vd = d.off ? 0.0 : d.vd;
    } else {
        double vcrit = nvt * std::log(nvt / (std::sqrt(2.0) * (m.is * d.area + m.jsw * d.pj)));
        vd = pn_limit(vd, d.vd, nvt, vcrit, &ctx.limited);
        if (m.has_bv && vd < -m.bv + 10 * nvt) {
            double vr = -(vd + m.bv), vr_old = -(d.vd + m.bv);
            vd = -(pn_limit(vr, vr_old, nvt, vcrit, &ctx.limited) + m.bv);
        }
    }
    d.vd = vd;
    DiodeEval ev = diode_eval(m, d.area, d.pj, vd);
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
    ctx.q[d.st] =
        diode_eval(*d.model, d.area, d.pj, ctx.x[d.junction_anode()] - ctx.x[d.cathode]).q;
}

void diode_reset(Element& e) { as<Diode>(e).vd = 0.0; }

// "id": the junction's conduction current from anode to cathode (no charging current);
// "vd": the junction voltage.
const char* diode_quantity(const Element& e, const std::string& key, const double* x,
                           double* value) {
    const Diode& d = as<Diode>(e);
    if (key != "id" && key != "vd") return nullptr;
    if (x) {
        double vd = x[d.junction_anode()] - x[d.cathode];
        *value = key == "vd" ? vd : diode_eval(*d.model, d.area, d.pj, vd).id;
    }
    return key == "id" ? "current" : "voltage";
}

void diode_noise(const Element& e, NoiseCtx& ctx) {
    const Diode& d = as<Diode>(e);
    constexpr double kBoltzmann = 1.380649e-23;
    ctx.out->push_back({d.junction_anode(), d.cathode, 2 * kCharge * std::fabs(d.id), "shot"});
    if (d.inner) {
        ctx.out->push_back(
            {d.anode, d.inner, 4 * kBoltzmann * ctx.temp * d.area / d.model->rs, "thermal"});
    }
    if (d.model->kf > 0 && ctx.freq > 0) {
        double psd = d.model->kf * std::pow(std::fabs(d.id), d.model->af) / ctx.freq;
        ctx.out->push_back({d.junction_anode(), d.cathode, psd, "flicker"});
    }
}

}  // namespace korva::dev
