// Junction field-effect transistor J (NJF, PJF), Shichman-Hodges: id = BETA (vgs - VTO)^2
// (1 + LAMBDA vds) in saturation, BETA vds (2 (vgs - VTO) - vds) (1 + LAMBDA vds) below it;
// gate-source and gate-drain junctions with saturation current IS and depletion charges
// CGS, CGD (grading 1/2, built-in PB, FC); RD, RS behind internal nodes. At a temperature
// other than TNOM: VTO moves by VTOTC (and against TCV) per kelvin, BETA by 1.01^(BETATCE dT)
// and (T/TNOM)^BEX, IS by (T/TNOM)^XTI exp((T/TNOM - 1) EG / Vt), PB and the capacitances as
// every junction's do.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

// One card's parameters, already moved to the circuit's temperature. Elements hold a const pointer
// to it and apply their own area when they load.
struct JfetModel : ModelBase {
    double polarity = 1.0;  // +1 NJF, -1 PJF
    // vto is compared with voltages already multiplied by polarity, so a depletion PJF has a
    // negative VTO too.
    double vto = -2.0, beta = 1e-4, lambda = 0.0, is = 1e-14, cgs = 0.0, cgd = 0.0, pb = 1.0,
           fc = 0.5, rd = 0.0, rs = 0.0, kf = 0.0, af = 1.0;
    double eg = 1.11, xti = 3.0, vtotc = 0.0, tcv = 0.0, betatce = 0.0, bex = 0.0;
    double vt = kVt;  // thermal voltage at the circuit's temperature
};

enum Term { D = 0, G = 1, S = 2, DP = 3, SP = 4 };
constexpr int kTerms = 5;
enum Charge { QGS = 0, QGD = 1 };

// One transistor. Each load stores the limited voltages, conductances, capacitances and direction
// here, and the AC and noise functions read them back, so a load at the operating point has to
// come first.
struct Jfet : Element {
    int t[kTerms] = {};
    const JfetModel* model = nullptr;
    double area = 1.0;
    bool off = false;
    // First of two consecutive charge states, or -1 when the model has neither CGS nor CGD.
    int st = -1;
    double vgs = 0.0, vgd = 0.0;  // of the last iteration, NJF polarity
    double gm = 0, gds = 0, id = 0, ggs = 0, ggd = 0, cgs = 0, cgd = 0;
    // True when the last load saw vds < 0, so that SP acted as the drain. gm and gds then belong
    // to the swapped terminals.
    bool reverse = false;
    int slot[kTerms * kTerms] = {};
    int at(int r, int c) const { return slot[r * kTerms + c]; }
};

struct JfetEval {
    double id, gm, gds;
};

// The channel for vds >= 0 (vgs, vds of the effective source and drain).
JfetEval channel(const JfetModel& m, double beta, double vgs, double vds) {
    JfetEval r{};
    double vgst = vgs - m.vto;
    if (vgst <= 0) return r;
    double cl = 1 + m.lambda * vds;
    // Both branches give the same current and slopes at vds = vgst, so Newton's iteration meets no
    // jump there. With VTO = -2, LAMBDA = 0, vgs = 0 and vds = 1, vgst is 2 and the lower branch
    // gives id = 3 beta, gm = 2 beta and gds = 2 beta.
    if (vds >= vgst) {
        r.id = beta * vgst * vgst * cl;
        r.gm = 2 * beta * vgst * cl;
        r.gds = beta * vgst * vgst * m.lambda;
    } else {
        r.id = beta * vds * (2 * vgst - vds) * cl;
        r.gm = 2 * beta * vds * cl;
        r.gds = 2 * beta * (vgst - vds) * cl + beta * vds * (2 * vgst - vds) * m.lambda;
    }
    return r;
}

// Depletion charge of a gate junction: grading 1/2.
void gate_junction(double c0, double pb, double fc, double v, double* q, double* c) {
    depletion(c0, pb, 0.5, fc, v, q, c);
}

double param(const ModelCard& mc, const char* key, double fallback) {
    auto it = mc.params.find(key);
    return it != mc.params.end() ? it->second : fallback;
}

// The parameters at temperature t from their values at tnom (kelvin).
void at_temperature(JfetModel& m, double t, double tnom) {
    constexpr double kBoltzmann = 1.380649e-23, kCharge = 1.602176634e-19;
    // Set before the early return, since the junctions need vt even when no parameter has to move.
    m.vt = kBoltzmann * t / kCharge;
    if (t == tnom) return;
    const double ratio = t / tnom, dt = t - tnom;
    m.vto += (m.vtotc - m.tcv) * dt;
    m.beta *= std::pow(1.01, m.betatce * dt) * std::pow(ratio, m.bex);
    // Uses the new m.vt. With the default EG and XTI, going from 27 to 37 degrees Celsius
    // multiplies IS by about 4.4.
    m.is *= std::pow(ratio, m.xti) * std::exp((ratio - 1) * m.eg / m.vt);
    // The first call works on a copy of PB, so that the second still starts from the value at
    // tnom. Passing m.pb to both would shift it twice.
    double pb = m.pb;
    junction_at_temperature(t, tnom, m.vt, 0.5, &pb, &m.cgs);
    junction_at_temperature(t, tnom, m.vt, 0.5, &m.pb, &m.cgd);
}

}  // namespace

// The words after a transistor's model: off, area= and m= (positive), or a bare area.
void read_area_and_off(CardArgs& a, ElementCard& e) {
    while (!a.done()) {
        const std::string& k = a.next();
        if (k == "off") {
            e.off = true;
        } else if (k == "area" || k == "m") {
            e.params[k] = a.keyval(k);
        } else if (a.number_like(k) && !e.params.count("area")) {
            // Only one bare number can be the area; once an area is set, another falls through to
            // the error.
            e.params["area"] = a.value(k);
        } else {
            a.fail("unknown parameter '" + k + "' in '" + a.own() + "'");
        }
    }
    for (const auto& [k, v] : e.params) {
        // Written as a negation so that NaN is refused as well.
        if (!(v > 0)) a.fail("'" + k + "' of '" + a.own() + "' must be positive");
    }
}

void jfet_read(CardArgs& a, ElementCard& e) {
    e.model = a.need("model");
    read_area_and_off(a, e);
}

std::unique_ptr<ModelBase> jfet_model(const ModelCard& mc, BuildCtx& b) {
    auto m = std::make_unique<JfetModel>();
    JfetModel& o = *m;
    o.polarity = mc.kind == "pjf" ? -1.0 : 1.0;
    o.vto = param(mc, "vto", o.vto), o.beta = param(mc, "beta", o.beta);
    o.lambda = param(mc, "lambda", 0.0), o.is = param(mc, "is", o.is);
    o.cgs = param(mc, "cgs", 0.0), o.cgd = param(mc, "cgd", 0.0), o.pb = param(mc, "pb", 1.0);
    o.fc = param(mc, "fc", 0.5), o.rd = param(mc, "rd", 0.0), o.rs = param(mc, "rs", 0.0);
    o.kf = param(mc, "kf", 0.0), o.af = param(mc, "af", 1.0);
    o.eg = param(mc, "eg", o.eg), o.xti = param(mc, "xti", o.xti);
    o.vtotc = param(mc, "vtotc", 0.0), o.tcv = param(mc, "tcv", 0.0);
    o.betatce = param(mc, "betatce", 0.0), o.bex = param(mc, "bex", 0.0);
    auto bad = [&](bool cond, const char* what) {
        if (cond) b.fail(mc.at, std::string(what) + " in '.model " + mc.name + "'");
    };
    bad(!(o.beta > 0) || !(o.is > 0) || !(o.pb > 0), "BETA, IS and PB must be positive");
    bad(o.lambda < 0 || o.cgs < 0 || o.cgd < 0 || o.rd < 0 || o.rs < 0,
        "LAMBDA, CGS, CGD, RD and RS must not be negative");
    // FC = 1 is excluded because the depletion formula has a pole at v = PB.
    bad(!(o.fc >= 0 && o.fc < 1), "FC must lie in [0, 1)");
    bad(!(o.eg > 0), "EG must be positive");
    // Runs after the checks above, as it divides by PB and scales the nominal values. Both
    // temperatures go from Celsius to kelvin here.
    at_temperature(o, b.options().temp + 273.15, param(mc, "tnom", b.options().tnom) + 273.15);
    // Checked again because PB falls as the temperature rises and can reach zero, while the
    // exponentials can underflow or overflow.
    bad(!(o.beta > 0) || !std::isfinite(o.beta) || !(o.is > 0) || !std::isfinite(o.is) ||
            !(o.pb > 0),
        "BETA, IS and PB must stay positive at the circuit's temperature");
    return m;
}

std::unique_ptr<Element> jfet_make(const ElementCard& e, BuildCtx& b) {
    auto t = std::make_unique<Jfet>();
    for (int k = 0; k < 3; ++k) t->t[k] = b.node(e.nodes[k]);
    // Without RD or RS the inner nodes are the outer ones. jfet_inner replaces them only where
    // there is a resistance.
    t->t[DP] = t->t[D], t->t[SP] = t->t[S];
    t->model = static_cast<const JfetModel*>(b.model(e));
    auto it = e.params.find("area");
    t->area = it != e.params.end() ? it->second : 1.0;
    it = e.params.find("m");
    // m devices in parallel behave as one of m times the area: area=2 m=3 gives 6.
    if (it != e.params.end()) t->area *= it->second;
    t->off = e.off;
    b.nonlinear();
    return t;
}

void jfet_inner(Element& e, BuildCtx& b) {
    Jfet& t = as<Jfet>(e);
    if (t.model->rd > 0) t.t[DP] = b.internal();
    if (t.model->rs > 0) t.t[SP] = b.internal();
}

void jfet_unknowns(Element& e, BuildCtx& b) {
    Jfet& t = as<Jfet>(e);
    if (t.model->cgs > 0 || t.model->cgd > 0) {
        t.st = b.state();
        // The second state, for QGD, is reached as st + 1, so the two calls must stay together.
        // Both are taken even if just one capacitance is nonzero.
        b.state();
    }
}

void jfet_connect(const Element& e, Topology& top) {
    const Jfet& t = as<Jfet>(e);
    top.dc(t.t[D], t.t[DP]), top.dc(t.t[S], t.t[SP]);
    top.dc(t.t[DP], t.t[SP]), top.dc(t.t[G], t.t[SP]);
}

// Must follow jfet_inner, because the slots are registered for the final node numbers. Where DP
// equals D, several entries name the same matrix position and their stamps add up.
void jfet_pattern(Element& e, SparseSystem& s) {
    Jfet& t = as<Jfet>(e);
    for (int r = 0; r < kTerms; ++r)
        for (int c = 0; c < kTerms; ++c) t.slot[r * kTerms + c] = s.reg(t.t[r], t.t[c]);
}

void jfet_load(Element& e, LoadCtx& ctx) {
    Jfet& t = as<Jfet>(e);
    const JfetModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    const int g = t.t[G], dp = t.t[DP], sp = t.t[SP];
    double vgs = p * (x[g] - x[sp]), vgd = p * (x[g] - x[dp]);
    if (ctx.init) {
        // The starting point comes from the stored voltages, not from the solution vector, and no
        // limiting applies.
        vgs = t.off ? 0.0 : t.vgs, vgd = t.off ? 0.0 : t.vgd;
    } else {
        const double is = m.is * t.area;
        // The voltage from which the exponential is steep enough to need limiting: about 0.73 V
        // for IS = 1e-14 at vt = 0.02585.
        double vcrit = m.vt * std::log(m.vt / (std::sqrt(2.0) * is));
        vgs = fet_limit(vgs, t.vgs, &ctx.limited);
        vgd = fet_limit(vgd, t.vgd, &ctx.limited);
        vgs = pn_limit(vgs, t.vgs, m.vt, vcrit, &ctx.limited);
        vgd = pn_limit(vgd, t.vgd, m.vt, vcrit, &ctx.limited);
    }
    // The limited voltages are kept, since everything below is linearised there and the next
    // iteration limits against them.
    t.vgs = vgs, t.vgd = vgd;
    auto add = [&](int slot, double v) { ctx.a[slot] += v; };
    const double vds = vgs - vgd;
    const double beta = m.beta * t.area;

    // Gate junctions, gate to source and gate to drain, with gmin across each.
    auto junction = [&](double v, int other, double* gj) {
        // exp(700) is about 1e304, still finite in a double; the cap keeps a wild iterate from
        // overflowing.
        double ex = std::exp(std::min(v / m.vt, 700.0));
        double i = m.is * t.area * (ex - 1) + ctx.gmin * v;
        *gj = m.is * t.area * ex / m.vt + ctx.gmin;
        stamp_pair(t, G, other, *gj, add);
        // The tangent's current at v = 0. Sources take the polarity factor, but conductances
        // don't, as it would enter them twice and cancel.
        double jeq = p * (i - *gj * v);
        ctx.rhs[g] -= jeq;
        ctx.rhs[t.t[other]] += jeq;
    };
    junction(vgs, SP, &t.ggs);
    junction(vgd, DP, &t.ggd);

    // The channel from the effective drain to the effective source.
    t.reverse = vds < 0;
    // In reverse the gate-drain voltage controls the channel: vgs = -1 and vgd = 0 give vds = -1,
    // evaluated as vgs = 0, vds = 1.
    JfetEval ev = t.reverse ? channel(m, beta, vgd, -vds) : channel(m, beta, vgs, vds);
    // The stored gds includes gmin, which still links drain and source when the channel is pinched
    // off, while id leaves out the gmin current.
    t.gm = ev.gm, t.gds = ev.gds + ctx.gmin, t.id = ev.id;
    const int dr = t.reverse ? SP : DP, sr = t.reverse ? DP : SP;
    const double vgeff = t.reverse ? vgd : vgs, vdeff = std::fabs(vds);
    auto at = [&](int r, int c, double v) { add(t.at(r, c), v); };
    // Each row sums to zero, so only voltage differences matter, and the source row is the drain
    // row negated, which conserves current.
    at(dr, G, ev.gm), at(dr, dr, t.gds), at(dr, sr, -(ev.gm + t.gds));
    at(sr, G, -ev.gm), at(sr, dr, -t.gds), at(sr, sr, ev.gm + t.gds);
    double ieq = p * (ev.id + ctx.gmin * vdeff - ev.gm * vgeff - t.gds * vdeff);
    ctx.rhs[t.t[dr]] -= ieq;
    ctx.rhs[t.t[sr]] += ieq;

    // The conductance grows with area. The test also avoids dividing by zero when there is no
    // resistance.
    if (m.rd > 0) stamp_pair(t, D, DP, t.area / m.rd, add);
    if (m.rs > 0) stamp_pair(t, S, SP, t.area / m.rs, add);

    if (t.st < 0) return;
    double qgs, qgd;
    // Evaluated outside transient analysis too, because jfet_load_ac needs the capacitances at the
    // operating point.
    gate_junction(m.cgs * t.area, m.pb, m.fc, vgs, &qgs, &t.cgs);
    gate_junction(m.cgd * t.area, m.pb, m.fc, vgd, &qgd, &t.cgd);
    if (!ctx.tran) return;
    // Charge and voltage both return to the circuit's polarity, so their ratio, the capacitance,
    // keeps its sign.
    stamp_charge(t, ctx, G, SP, QGS, p * qgs, t.cgs, p * vgs);
    stamp_charge(t, ctx, G, DP, QGD, p * qgd, t.cgd, p * vgd);
}

void jfet_load_ac(const Element& e, AcCtx& ctx) {
    const Jfet& t = as<Jfet>(e);
    const JfetModel& m = *t.model;
    // The complex matrix interleaves its parts: slot k has its real part at 2k and its imaginary
    // part at 2k + 1.
    auto re = [&](int slot, double v) { ctx.z[2 * slot] += v; };
    auto im = [&](int slot, double v) { ctx.z[2 * slot + 1] += v; };
    stamp_pair(t, G, SP, t.ggs, re);
    stamp_pair(t, G, DP, t.ggd, re);
    const int dr = t.reverse ? SP : DP, sr = t.reverse ? DP : SP;
    auto at = [&](int r, int c, double v) { re(t.at(r, c), v); };
    at(dr, G, t.gm), at(dr, dr, t.gds), at(dr, sr, -(t.gm + t.gds));
    at(sr, G, -t.gm), at(sr, dr, -t.gds), at(sr, sr, t.gm + t.gds);
    if (m.rd > 0) stamp_pair(t, D, DP, t.area / m.rd, re);
    if (m.rs > 0) stamp_pair(t, S, SP, t.area / m.rs, re);
    if (t.st < 0) return;
    stamp_pair(t, G, SP, ctx.omega * t.cgs, im);
    stamp_pair(t, G, DP, ctx.omega * t.cgd, im);
}

void jfet_states(const Element& e, LoadCtx& ctx) {
    const Jfet& t = as<Jfet>(e);
    if (t.st < 0) return;
    const JfetModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    double q, c;
    // Takes the voltages straight from the solution, without limiting, and leaves the stored
    // linearisation alone.
    gate_junction(m.cgs * t.area, m.pb, m.fc, p * (x[t.t[G]] - x[t.t[SP]]), &q, &c);
    ctx.q[t.st + QGS] = p * q;
    gate_junction(m.cgd * t.area, m.pb, m.fc, p * (x[t.t[G]] - x[t.t[DP]]), &q, &c);
    ctx.q[t.st + QGD] = p * q;
}

void jfet_reset(Element& e) {
    Jfet& t = as<Jfet>(e);
    t.vgs = t.vgd = 0.0;
}

void jfet_noise(const Element& e, NoiseCtx& ctx) {
    // Channel thermal noise 4kT (2/3) gm, flicker KF id^AF / f, thermal noise of RD and RS.
    const Jfet& t = as<Jfet>(e);
    const JfetModel& m = *t.model;
    constexpr double kBoltzmann = 1.380649e-23;
    const double four_kt = 4 * kBoltzmann * ctx.temp;
    const int dr = t.t[t.reverse ? SP : DP], sr = t.t[t.reverse ? DP : SP];
    // For gm = 1 mS at 300 K this is about 1.1e-23 A^2/Hz.
    ctx.out->push_back({dr, sr, four_kt * (2.0 / 3.0) * std::fabs(t.gm), "thermal"});
    if (m.kf > 0 && ctx.freq > 0)
        ctx.out->push_back({dr, sr, m.kf * std::pow(std::fabs(t.id), m.af) / ctx.freq, "flicker"});
    if (m.rd > 0) ctx.out->push_back({t.t[D], t.t[DP], four_kt * t.area / m.rd, "thermal"});
    if (m.rs > 0) ctx.out->push_back({t.t[S], t.t[SP], four_kt * t.area / m.rs, "thermal"});
}

}  // namespace korva::dev
