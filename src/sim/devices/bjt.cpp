// Bipolar transistor Q (NPN, PNP), Gummel-Poon: forward and reverse transport currents with
// emission coefficients NF, NR, base charge from the Early voltages VAF, VAR and the knees
// IKF, IKR, recombination currents ISE/NE and ISC/NC; current-dependent base resistance
// (RB, IRB, RBM), RE, RC; depletion charges CJE, CJC (split by XCJC), CJS; transit times TF
// (with XTF, VTF, ITF) and TR; excess phase PTF in the small-signal model. Terminals collector,
// base, emitter and an optional substrate.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

constexpr double kInf = 1e300;

struct BjtModel : ModelBase {
    double polarity = 1.0;  // +1 NPN, -1 PNP
    double is = 1e-16, bf = 100, nf = 1, vaf = kInf, ikf = kInf, ise = 0, ne = 1.5;
    double br = 1, nr = 1, var = kInf, ikr = kInf, isc = 0, nc = 2;
    double rb = 0, irb = kInf, rbm = 0, re = 0, rc = 0;
    double cje = 0, vje = 0.75, mje = 0.33, tf = 0, xtf = 0, vtf = kInf, itf = 0, ptf = 0;
    double cjc = 0, vjc = 0.75, mjc = 0.33, xcjc = 1, tr = 0, cjs = 0, vjs = 0.75, mjs = 0;
    double fc = 0.5;
    double xtb = 0.0, eg = 1.11, xti = 3.0;
    double vt = kVt;  // thermal voltage at the circuit's temperature
};

// Unknowns of the terminal block: external collector, base, emitter, substrate, then the
// collector, base and emitter behind RC, RB and RE (the same unknowns without them).
enum Term { C = 0, B = 1, E = 2, S = 3, CP = 4, BP = 5, EP = 6 };
constexpr int kTerms = 7;

// Charges: base-emitter, internal base-collector, external base-collector, collector-substrate.
enum Charge { QBE = 0, QBC = 1, QBX = 2, QCS = 3 };

struct Bjt : Element {
    int t[kTerms] = {};
    const BjtModel* model = nullptr;
    double area = 1.0;
    bool off = false;
    int st = -1;
    // Junction voltages of the last iteration, in the polarity of an NPN.
    double vbe = 0.0, vbc = 0.0;
    // The last linearisation, for .ac: conductances and capacitances.
    double gpi = 0, gmu = 0, gm = 0, go = 0, gx = 0, geqcb = 0;
    double cap[4] = {};
    double qb = 1.0;
    int slot[kTerms * kTerms] = {};
    int at(int r, int c) const { return slot[r * kTerms + c]; }
};

struct BjtEval {
    // Currents into the internal collector and base (NPN polarity) and their derivatives with
    // respect to vbe and vbc.
    double ic, ib, dic_dvbe, dic_dvbc, dib_dvbe, dib_dvbc;
    double gpi, gmu, gm, go, qb;
    double cbe, gbe, dqbdve, dqbdvc;  // forward transport current and base charge slopes
};

BjtEval bjt_eval(const BjtModel& m, double area, double vbe, double vbc, double gmin) {
    BjtEval r{};
    const double vt = m.vt;
    // gmin lies across each junction once, in its transport current.
    auto junction = [&](double is, double n, double v, double g0, double* i, double* g) {
        double nvt = n * vt;
        double e = std::exp(std::min(v / nvt, 700.0));
        *i = is * (e - 1) + g0 * v;
        *g = is * e / nvt + g0;
    };
    double cbe, gbe, cben = 0, gben = 0, cbc, gbc, cbcn = 0, gbcn = 0;
    junction(m.is * area, m.nf, vbe, gmin, &cbe, &gbe);
    if (m.ise > 0) junction(m.ise * area, m.ne, vbe, 0.0, &cben, &gben);
    junction(m.is * area, m.nr, vbc, gmin, &cbc, &gbc);
    if (m.isc > 0) junction(m.isc * area, m.nc, vbc, 0.0, &cbcn, &gbcn);
    // Normalised base charge qb = q1 (1 + sqrt(1 + 4 q2)) / 2.
    const double ova = m.vaf >= kInf ? 0.0 : 1.0 / m.vaf;
    const double ovb = m.var >= kInf ? 0.0 : 1.0 / m.var;
    const double oik = m.ikf >= kInf ? 0.0 : 1.0 / (m.ikf * area);
    const double oikr = m.ikr >= kInf ? 0.0 : 1.0 / (m.ikr * area);
    double q1 = 1.0 / std::max(1 - vbc * ova - vbe * ovb, 1e-3);
    double qb, dqbdve, dqbdvc;
    if (oik == 0 && oikr == 0) {
        qb = q1;
        dqbdve = q1 * qb * ovb;
        dqbdvc = q1 * qb * ova;
    } else {
        double q2 = oik * cbe + oikr * cbc;
        double arg = std::max(0.0, 1 + 4 * q2);
        double sqarg = arg > 0 ? std::sqrt(arg) : 1.0;
        qb = q1 * (1 + sqarg) / 2;
        dqbdve = q1 * (qb * ovb + oik * gbe / sqarg);
        dqbdvc = q1 * (qb * ova + oikr * gbc / sqarg);
    }
    r.qb = qb;
    r.cbe = cbe, r.gbe = gbe, r.dqbdve = dqbdve, r.dqbdvc = dqbdvc;
    double it = (cbe - cbc) / qb;
    r.ic = it - cbc / m.br - cbcn;
    r.ib = cbe / m.bf + cben + cbc / m.br + cbcn;
    r.gpi = gbe / m.bf + gben;
    r.gmu = gbc / m.br + gbcn;
    r.go = (gbc + (cbe - cbc) * dqbdvc / qb) / qb;
    r.gm = (gbe - (cbe - cbc) * dqbdve / qb) / qb - r.go;
    r.dic_dvbe = r.gm + r.go;
    r.dic_dvbc = -r.go - r.gmu;
    r.dib_dvbe = r.gpi;
    r.dib_dvbc = r.gmu;
    return r;
}

// The base resistance: RBM plus (RB - RBM) / qb, or with IRB the current-crowding form.
double base_resistance(const BjtModel& m, double area, double ib, double qb) {
    double rbm = m.rbm / area, rbi = (m.rb - m.rbm) / area;
    if (m.irb >= kInf) return rbm + rbi / qb;
    double x = std::fabs(ib) / (m.irb * area);
    if (x < 1e-12) return rbm + rbi;
    double z = (-1 + std::sqrt(1 + 144 / (M_PI * M_PI) * x)) / (24 / (M_PI * M_PI) * std::sqrt(x));
    double tz = std::tan(z);
    return rbm + 3 * rbi * (tz - z) / (z * tz * tz);
}

// The base-emitter charge: depletion plus TF times the forward current, raised by XTF
// (with its VTF and ITF dependences); its slopes with vbe and vbc.
void qbe_charge(const BjtModel& m, double area, const BjtEval& ev, double vbe, double vbc,
                double* q, double* cbe_v, double* cbe_c) {
    double qd, cd;
    depletion(m.cje * area, m.vje, m.mje, m.fc, vbe, &qd, &cd);
    *q = qd, *cbe_v = cd, *cbe_c = 0.0;
    if (m.tf <= 0) return;
    double argtf = 0, arg2 = 0, arg3 = 0;
    const double ovtf = m.vtf >= kInf ? 0.0 : 1.0 / (1.44 * m.vtf);
    double cbe = ev.cbe, gbe = ev.gbe;
    if (m.xtf > 0 && cbe > 0) {
        argtf = m.xtf;
        if (ovtf != 0) argtf *= std::exp(vbc * ovtf);
        arg2 = argtf;
        if (m.itf > 0) {
            double temp = cbe / (cbe + m.itf * area);
            argtf *= temp * temp;
            arg2 = argtf * (3 - temp - temp);
        }
        arg3 = cbe * argtf * ovtf;
    }
    double cbe_mod = cbe * (1 + argtf) / ev.qb;
    double gbe_mod = (gbe * (1 + arg2) - cbe_mod * ev.dqbdve) / ev.qb;
    *q += m.tf * cbe_mod;
    *cbe_v += m.tf * gbe_mod;
    *cbe_c = m.tf * (arg3 - cbe_mod * ev.dqbdvc) / ev.qb;
}

// A current into terminal k that depends on vbe = v(B') - v(E') and vbc = v(B') - v(C'),
// linearised, with its equal and opposite return into terminal r.
template <class Add>
void stamp_controlled(const Bjt& t, int k, int r, double dvbe, double dvbc, Add add) {
    for (int row : {k, r}) {
        double s = row == k ? 1.0 : -1.0;
        add(t.at(row, BP), s * (dvbe + dvbc));
        add(t.at(row, EP), -s * dvbe);
        add(t.at(row, CP), -s * dvbc);
    }
}

double param(const ModelCard& mc, const char* key, double fallback) {
    auto it = mc.params.find(key);
    return it != mc.params.end() ? it->second : fallback;
}

// The parameters at temperature t from their values at tnom (kelvin), as the published
// equations give them: IS by (t/tnom)^XTI exp((t/tnom - 1) EG / Vt), the gains by
// (t/tnom)^XTB, ISE and ISC by (t/tnom)^-XTB times IS's factor to the power 1/NE and 1/NC;
// the junction potentials with the gap of silicon and the capacitances with them.
void at_temperature(BjtModel& m, double t, double tnom) {
    constexpr double kBoltzmann = 1.380649e-23, kCharge = 1.602176634e-19;
    m.vt = kBoltzmann * t / kCharge;
    if (t == tnom) return;
    const double ratio = t / tnom;
    const double fis = std::pow(ratio, m.xti) * std::exp((ratio - 1) * m.eg / m.vt);
    const double fb = std::pow(ratio, m.xtb);
    m.is *= fis, m.bf *= fb, m.br *= fb;
    m.ise *= std::pow(fis, 1 / m.ne) / fb, m.isc *= std::pow(fis, 1 / m.nc) / fb;
    junction_at_temperature(t, tnom, m.vt, m.mje, &m.vje, &m.cje);
    junction_at_temperature(t, tnom, m.vt, m.mjc, &m.vjc, &m.cjc);
    junction_at_temperature(t, tnom, m.vt, m.mjs, &m.vjs, &m.cjs);
}

}  // namespace

void bjt_read(CardArgs& a, ElementCard& e) {
    // An optional substrate node stands before the model name.
    const std::string& w = a.need("model");
    if (!a.is_model(w) && !a.done() && a.is_model(a.peek())) {
        e.nodes.push_back(a.node(w));
        e.model = a.next();
    } else {
        e.model = w;
    }
    read_area_and_off(a, e);
}

std::unique_ptr<ModelBase> bjt_model(const ModelCard& mc, BuildCtx& b) {
    auto m = std::make_unique<BjtModel>();
    BjtModel& o = *m;
    o.polarity = mc.kind == "pnp" ? -1.0 : 1.0;
    auto inf_if_zero = [](double v) { return v == 0 ? kInf : v; };
    o.is = param(mc, "is", o.is), o.bf = param(mc, "bf", o.bf), o.nf = param(mc, "nf", o.nf);
    o.vaf = inf_if_zero(param(mc, "vaf", param(mc, "va", 0)));
    o.ikf = inf_if_zero(param(mc, "ikf", param(mc, "ik", 0)));
    o.ise = param(mc, "ise", 0), o.ne = param(mc, "ne", o.ne);
    o.br = param(mc, "br", o.br), o.nr = param(mc, "nr", o.nr);
    o.var = inf_if_zero(param(mc, "var", param(mc, "vb", 0)));
    o.ikr = inf_if_zero(param(mc, "ikr", 0));
    o.isc = param(mc, "isc", 0), o.nc = param(mc, "nc", o.nc);
    o.rb = param(mc, "rb", 0), o.irb = inf_if_zero(param(mc, "irb", 0));
    o.rbm = param(mc, "rbm", o.rb), o.re = param(mc, "re", 0), o.rc = param(mc, "rc", 0);
    o.cje = param(mc, "cje", 0), o.vje = param(mc, "vje", param(mc, "pe", o.vje));
    o.mje = param(mc, "mje", param(mc, "me", o.mje));
    o.tf = param(mc, "tf", 0), o.xtf = param(mc, "xtf", 0);
    o.vtf = inf_if_zero(param(mc, "vtf", 0)), o.itf = param(mc, "itf", 0);
    o.ptf = param(mc, "ptf", 0);
    o.cjc = param(mc, "cjc", 0), o.vjc = param(mc, "vjc", param(mc, "pc", o.vjc));
    o.mjc = param(mc, "mjc", param(mc, "mc", o.mjc)), o.xcjc = param(mc, "xcjc", 1);
    o.tr = param(mc, "tr", 0), o.cjs = param(mc, "cjs", param(mc, "ccs", 0));
    o.vjs = param(mc, "vjs", param(mc, "ps", o.vjs)), o.mjs = param(mc, "mjs", param(mc, "ms", 0));
    o.fc = param(mc, "fc", o.fc);
    auto bad = [&](bool cond, const char* what) {
        if (cond) b.fail(mc.at, std::string(what) + " in '.model " + mc.name + "'");
    };
    bad(!(o.is > 0) || !(o.bf > 0) || !(o.br > 0) || !(o.nf > 0) || !(o.nr > 0) || !(o.ne > 0) ||
            !(o.nc > 0),
        "IS, BF, BR, NF, NR, NE and NC must be positive");
    bad(o.ise < 0 || o.isc < 0 || o.rb < 0 || o.rbm < 0 || o.re < 0 || o.rc < 0 || o.cje < 0 ||
            o.cjc < 0 || o.cjs < 0 || o.tf < 0 || o.tr < 0 || o.xtf < 0 || o.itf < 0,
        "currents, resistances, capacitances and times must not be negative");
    bad(o.rbm > o.rb && o.rb > 0, "RBM must not exceed RB");
    bad(!(o.vje > 0 && o.vjc > 0 && o.vjs > 0), "VJE, VJC and VJS must be positive");
    bad(!(o.mje >= 0 && o.mje < 1) || !(o.mjc >= 0 && o.mjc < 1) || !(o.mjs >= 0 && o.mjs < 1),
        "MJE, MJC and MJS must lie in [0, 1)");
    bad(!(o.xcjc >= 0 && o.xcjc <= 1), "XCJC must lie in [0, 1]");
    bad(!(o.fc >= 0 && o.fc < 1), "FC must lie in [0, 1)");
    o.xtb = param(mc, "xtb", 0.0), o.eg = param(mc, "eg", 1.11), o.xti = param(mc, "xti", 3.0);
    bad(!(o.eg > 0), "EG must be positive");
    at_temperature(o, b.options().temp + 273.15, param(mc, "tnom", b.options().tnom) + 273.15);
    return m;
}

std::unique_ptr<Element> bjt_make(const ElementCard& e, BuildCtx& b) {
    auto t = std::make_unique<Bjt>();
    for (int k = 0; k < 3; ++k) t->t[k] = b.node(e.nodes[k]);
    t->t[S] = e.nodes.size() > 3 ? b.node(e.nodes[3]) : 0;
    t->t[CP] = t->t[C], t->t[BP] = t->t[B], t->t[EP] = t->t[E];
    t->model = static_cast<const BjtModel*>(b.model(e));
    auto it = e.params.find("area");
    t->area = it != e.params.end() ? it->second : 1.0;
    it = e.params.find("m");
    if (it != e.params.end()) t->area *= it->second;  // m parallel devices act as m times the area
    t->off = e.off;
    b.nonlinear();
    return t;
}

void bjt_inner(Element& e, BuildCtx& b) {
    Bjt& t = as<Bjt>(e);
    const BjtModel& m = *t.model;
    if (m.rc > 0) t.t[CP] = b.internal();
    if (m.rb > 0) t.t[BP] = b.internal();
    if (m.re > 0) t.t[EP] = b.internal();
}

void bjt_unknowns(Element& e, BuildCtx& b) {
    Bjt& t = as<Bjt>(e);
    const BjtModel& m = *t.model;
    if (m.cje > 0 || m.cjc > 0 || m.cjs > 0 || m.tf > 0 || m.tr > 0) {
        t.st = b.state();
        for (int k = 1; k < 4; ++k) b.state();
    }
}

void bjt_connect(const Element& e, Topology& top) {
    const Bjt& t = as<Bjt>(e);
    top.dc(t.t[C], t.t[CP]), top.dc(t.t[B], t.t[BP]), top.dc(t.t[E], t.t[EP]);
    top.dc(t.t[BP], t.t[EP]), top.dc(t.t[BP], t.t[CP]);
}

void bjt_pattern(Element& e, SparseSystem& s) {
    Bjt& t = as<Bjt>(e);
    for (int r = 0; r < kTerms; ++r)
        for (int c = 0; c < kTerms; ++c) t.slot[r * kTerms + c] = s.reg(t.t[r], t.t[c]);
}

void bjt_load(Element& e, LoadCtx& ctx) {
    Bjt& t = as<Bjt>(e);
    const BjtModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    double vbe = p * (x[t.t[BP]] - x[t.t[EP]]), vbc = p * (x[t.t[BP]] - x[t.t[CP]]);
    if (ctx.init) {
        // A transistor starts forward active, unless it is marked off.
        vbe = t.off ? 0.0 : (t.vbe != 0.0 ? t.vbe : 0.6);
        vbc = t.off ? 0.0 : t.vbc;
    } else {
        double vcrit_f = m.nf * m.vt * std::log(m.nf * m.vt / (std::sqrt(2.0) * m.is * t.area));
        double vcrit_r = m.nr * m.vt * std::log(m.nr * m.vt / (std::sqrt(2.0) * m.is * t.area));
        vbe = pn_limit(vbe, t.vbe, m.nf * m.vt, vcrit_f, &ctx.limited);
        vbc = pn_limit(vbc, t.vbc, m.nr * m.vt, vcrit_r, &ctx.limited);
    }
    t.vbe = vbe, t.vbc = vbc;
    BjtEval ev = bjt_eval(m, t.area, vbe, vbc, ctx.gmin);
    t.gpi = ev.gpi, t.gmu = ev.gmu, t.gm = ev.gm, t.go = ev.go, t.qb = ev.qb;
    auto add = [&](int slot, double v) { ctx.a[slot] += v; };

    // Collector current from C' to E', base current from B' to E', both NPN polarity.
    stamp_controlled(t, CP, EP, ev.dic_dvbe, ev.dic_dvbc, add);
    stamp_controlled(t, BP, EP, ev.dib_dvbe, ev.dib_dvbc, add);
    double icq = p * (ev.ic - ev.dic_dvbe * vbe - ev.dic_dvbc * vbc);
    double ibq = p * (ev.ib - ev.dib_dvbe * vbe - ev.dib_dvbc * vbc);
    ctx.rhs[t.t[CP]] -= icq, ctx.rhs[t.t[EP]] += icq;
    ctx.rhs[t.t[BP]] -= ibq, ctx.rhs[t.t[EP]] += ibq;

    if (m.rc > 0) stamp_pair(t, C, CP, t.area / m.rc, add);
    if (m.re > 0) stamp_pair(t, E, EP, t.area / m.re, add);
    t.gx = m.rb > 0 ? 1.0 / base_resistance(m, t.area, ev.ib, ev.qb) : 0.0;
    if (t.gx > 0) stamp_pair(t, B, BP, t.gx, add);

    if (t.st < 0) return;
    double qbe, cbe_v, cbe_c;
    qbe_charge(m, t.area, ev, vbe, vbc, &qbe, &cbe_v, &cbe_c);
    t.geqcb = cbe_c;
    double qd, cd, q_bc, c_bc, q_bx, c_bx, q_cs, c_cs;
    depletion(m.cjc * t.area * m.xcjc, m.vjc, m.mjc, m.fc, vbc, &qd, &cd);
    double cbc_tr = 0, gbc_tr = 0;
    {
        double e1 = std::exp(std::min(vbc / (m.nr * m.vt), 700.0));
        cbc_tr = m.is * t.area * (e1 - 1);
        gbc_tr = m.is * t.area * e1 / (m.nr * m.vt);
    }
    q_bc = qd + m.tr * cbc_tr, c_bc = cd + m.tr * gbc_tr;
    // The part (1 - XCJC) of the collector junction sits at the external base.
    const double vbx = p * (x[t.t[B]] - x[t.t[CP]]);
    depletion(m.cjc * t.area * (1 - m.xcjc), m.vjc, m.mjc, m.fc, vbx, &q_bx, &c_bx);
    const double vcs = p * (x[t.t[CP]] - x[t.t[S]]);
    depletion(m.cjs * t.area, m.vjs, m.mjs, m.fc, -vcs, &q_cs, &c_cs);
    t.cap[QBE] = cbe_v, t.cap[QBC] = c_bc, t.cap[QBX] = c_bx, t.cap[QCS] = c_cs;
    if (!ctx.tran) return;
    stamp_charge(t, ctx, BP, EP, QBE, p * qbe, cbe_v, p * vbe);
    // The base-emitter charge's dependence on vbc: a capacitive transconductance.
    if (cbe_c != 0) {
        double g = ctx.ag0 * cbe_c;
        for (int row : {BP, EP}) {
            double s = row == BP ? 1.0 : -1.0;
            add(t.at(row, BP), s * g), add(t.at(row, CP), -s * g);
        }
        ctx.rhs[t.t[BP]] += g * p * vbc, ctx.rhs[t.t[EP]] -= g * p * vbc;
    }
    stamp_charge(t, ctx, BP, CP, QBC, p * q_bc, c_bc, p * vbc);
    stamp_charge(t, ctx, B, CP, QBX, p * q_bx, c_bx, p * vbx);
    stamp_charge(t, ctx, S, CP, QCS, p * q_cs, c_cs, -p * vcs);
}

void bjt_load_ac(const Element& e, AcCtx& ctx) {
    const Bjt& t = as<Bjt>(e);
    const BjtModel& m = *t.model;
    auto re = [&](int slot, double v) { ctx.z[2 * slot] += v; };
    auto im = [&](int slot, double v) { ctx.z[2 * slot + 1] += v; };
    // Excess phase: the transconductance lags by omega PTF TF (PTF in degrees).
    double gm = t.gm + t.go, gmr = gm, gmi = 0.0;
    double td = m.ptf * M_PI / 180.0 * m.tf;
    if (td != 0) {
        double arg = td * ctx.omega;
        gmr = gm * std::cos(arg), gmi = -gm * std::sin(arg);
    }
    gmr -= t.go;
    // Collector: (gm + go) vbe - (go + gmu) vbc, written as gm vbe + go vce - gmu vbc.
    stamp_controlled(t, CP, EP, gmr + t.go, -t.go - t.gmu, re);
    if (gmi != 0) stamp_controlled(t, CP, EP, gmi, 0.0, im);
    stamp_controlled(t, BP, EP, t.gpi, t.gmu, re);
    if (m.rc > 0) stamp_pair(t, C, CP, t.area / m.rc, re);
    if (m.re > 0) stamp_pair(t, E, EP, t.area / m.re, re);
    if (t.gx > 0) stamp_pair(t, B, BP, t.gx, re);
    if (t.st < 0) return;
    const double w = ctx.omega;
    stamp_pair(t, BP, EP, w * t.cap[QBE], im);
    if (t.geqcb != 0) {
        for (int row : {BP, EP}) {
            double s = row == BP ? 1.0 : -1.0;
            im(t.at(row, BP), s * w * t.geqcb), im(t.at(row, CP), -s * w * t.geqcb);
        }
    }
    stamp_pair(t, BP, CP, w * t.cap[QBC], im);
    stamp_pair(t, B, CP, w * t.cap[QBX], im);
    stamp_pair(t, S, CP, w * t.cap[QCS], im);
}

void bjt_states(const Element& e, LoadCtx& ctx) {
    const Bjt& t = as<Bjt>(e);
    if (t.st < 0) return;
    const BjtModel& m = *t.model;
    const double p = m.polarity;
    const double* x = ctx.x;
    double vbe = p * (x[t.t[BP]] - x[t.t[EP]]), vbc = p * (x[t.t[BP]] - x[t.t[CP]]);
    BjtEval ev = bjt_eval(m, t.area, vbe, vbc, 0.0);
    double q, c1, c2, qd, cd;
    qbe_charge(m, t.area, ev, vbe, vbc, &q, &c1, &c2);
    ctx.q[t.st + QBE] = p * q;
    depletion(m.cjc * t.area * m.xcjc, m.vjc, m.mjc, m.fc, vbc, &qd, &cd);
    double cbc_tr = m.is * t.area * (std::exp(std::min(vbc / (m.nr * m.vt), 700.0)) - 1);
    ctx.q[t.st + QBC] = p * (qd + m.tr * cbc_tr);
    double vbx = p * (x[t.t[B]] - x[t.t[CP]]);
    depletion(m.cjc * t.area * (1 - m.xcjc), m.vjc, m.mjc, m.fc, vbx, &qd, &cd);
    ctx.q[t.st + QBX] = p * qd;
    double vcs = p * (x[t.t[CP]] - x[t.t[S]]);
    depletion(m.cjs * t.area, m.vjs, m.mjs, m.fc, -vcs, &qd, &cd);
    ctx.q[t.st + QCS] = p * qd;
}

// "ic", "ib", "ie": the conduction currents into the collector, base and emitter (no charging
// currents, no substrate current); "vbe", "vce": terminal voltages.
const char* bjt_quantity(const Element& e, const std::string& key, const double* x, double* value) {
    const Bjt& t = as<Bjt>(e);
    const bool current = key == "ic" || key == "ib" || key == "ie";
    if (!current && key != "vbe" && key != "vce") return nullptr;
    if (!x) return current ? "current" : "voltage";
    const double p = t.model->polarity;
    if (!current) {
        *value = x[t.t[key == "vbe" ? B : C]] - x[t.t[E]];
        return "voltage";
    }
    double vbe = p * (x[t.t[BP]] - x[t.t[EP]]), vbc = p * (x[t.t[BP]] - x[t.t[CP]]);
    BjtEval ev = bjt_eval(*t.model, t.area, vbe, vbc, 0.0);
    *value = key == "ic" ? p * ev.ic : key == "ib" ? p * ev.ib : -p * (ev.ic + ev.ib);
    return "current";
}

void bjt_reset(Element& e) {
    Bjt& t = as<Bjt>(e);
    t.vbe = t.vbc = 0.0;
}

void bjt_noise(const Element& e, NoiseCtx& ctx) {
    // Shot noise of the collector and base currents, thermal noise of the resistances.
    const Bjt& t = as<Bjt>(e);
    const BjtModel& m = *t.model;
    constexpr double kCharge = 1.602176634e-19, kBoltzmann = 1.380649e-23;
    BjtEval ev = bjt_eval(m, t.area, t.vbe, t.vbc, 0.0);
    ctx.out->push_back({t.t[CP], t.t[EP], 2 * kCharge * std::fabs(ev.ic), "shot"});
    ctx.out->push_back({t.t[BP], t.t[EP], 2 * kCharge * std::fabs(ev.ib), "shot"});
    const double four_kt = 4 * kBoltzmann * ctx.temp;
    if (m.rc > 0) ctx.out->push_back({t.t[C], t.t[CP], four_kt * t.area / m.rc, "thermal"});
    if (m.re > 0) ctx.out->push_back({t.t[E], t.t[EP], four_kt * t.area / m.re, "thermal"});
    if (t.gx > 0) ctx.out->push_back({t.t[B], t.t[BP], four_kt * t.gx, "thermal"});
}

}  // namespace korva::dev
