// The element kinds' columns, one group per file of this folder, and the stamp helpers they
// share. Only the device table and the kinds themselves include this.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "sim/device.h"
#include "sim/sparse.h"

namespace korva::dev {

// Adds conductance g between the rows and columns of slots s[0..3] (pp, pq, qp, qq).
inline void stamp_g(double* a, const int* s, double g) {
    a[s[0]] += g, a[s[1]] -= g, a[s[2]] -= g, a[s[3]] += g;
}

// The same, into the real or imaginary part of the small-signal matrix.
inline void stamp_g_ac(double* z, const int* s, double g, bool imag) {
    int part = imag ? 1 : 0;
    z[2 * s[0] + part] += g, z[2 * s[1] + part] -= g;
    z[2 * s[2] + part] -= g, z[2 * s[3] + part] += g;
}

// Registers the four slots of a conductance between p and q.
inline void pattern_g(SparseSystem& sys, int* s, int p, int q) {
    s[0] = sys.reg(p, p), s[1] = sys.reg(p, q), s[2] = sys.reg(q, p), s[3] = sys.reg(q, q);
}

// A branch current between nodes a and b: the current leaves a, enters b, and the branch row
// reads v(a) - v(b). Slots (a,br), (b,br), (br,a), (br,b).
inline void pattern_branch(SparseSystem& sys, int* s, int a, int b, int br) {
    s[0] = sys.reg(a, br), s[1] = sys.reg(b, br), s[2] = sys.reg(br, a), s[3] = sys.reg(br, b);
}
inline void stamp_branch(double* a, const int* s) {
    a[s[0]] += 1.0, a[s[1]] -= 1.0, a[s[2]] += 1.0, a[s[3]] -= 1.0;
}
inline void stamp_branch_ac(double* z, const int* s) {
    z[2 * s[0]] += 1.0, z[2 * s[1]] -= 1.0, z[2 * s[2]] += 1.0, z[2 * s[3]] -= 1.0;
}

// Limits the step of a junction voltage so the exponential cannot overflow from one Newton
// iteration to the next: beyond the critical voltage the new value moves logarithmically.
inline double pn_limit(double vnew, double vold, double vt, double vcrit, bool* limited) {
    if (vnew > vcrit && std::fabs(vnew - vold) > 2 * vt) {
        if (vold > 0) {
            double arg = 1 + (vnew - vold) / vt;
            vnew = arg > 0 ? vold + vt * std::log(arg) : vcrit;
        } else {
            vnew = vt * std::log(vnew / vt);
        }
        *limited = true;
    }
    return vnew;
}

// Keeps a field-effect transistor's terminal voltages from leaping across the curve in one
// iteration.
inline double fet_limit(double vnew, double vold, bool* limited) {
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

// Depletion charge and capacitance of a junction (zero-bias c0, built-in vj, grading m) at
// voltage v, continued beyond fc * vj with a capacitance linear in v, where the formula would
// blow up.
inline void depletion(double c0, double vj, double m, double fc, double v, double* q, double* c) {
    *q = *c = 0.0;
    if (c0 <= 0) return;
    if (v < fc * vj) {
        double arg = 1 - v / vj;
        double sarg = m == 0.5 ? 1.0 / std::sqrt(arg) : std::pow(arg, -m);
        *q = c0 * vj * (1 - arg * sarg) / (1 - m);
        *c = c0 * sarg;
    } else {
        double f1 = vj * (1 - std::pow(1 - fc, 1 - m)) / (1 - m);
        double f2 = std::pow(1 - fc, 1 + m);
        double f3 = 1 - fc * (1 + m);
        double v0 = fc * vj;
        *q = c0 * (f1 + (f3 * (v - v0) + m / (2 * vj) * (v * v - v0 * v0)) / f2);
        *c = c0 / f2 * (f3 + m * v / vj);
    }
}

// Stamps of the transistors, whose typed state gives the block's unknowns t[], the slot of
// row terminal r and column terminal c as at(r, c), and its first charge st.

// Adds conductance g between block terminals i and j through add(slot, value).
template <class Dev, class Add>
void stamp_pair(const Dev& t, int i, int j, double g, Add add) {
    add(t.at(i, i), g), add(t.at(i, j), -g), add(t.at(j, i), -g), add(t.at(j, j), g);
}

// Charge k of the block, q between terminals i and j with capacitance c at voltage v: the
// current of the integration rule and its linearisation.
template <class Dev>
void stamp_charge(const Dev& t, LoadCtx& ctx, int i, int j, int k, double q, double c, double v) {
    const int st = t.st + k;
    ctx.q[st] = q;
    double cur = ctx.ag0 * q + ctx.hist[st];
    ctx.dq[st] = cur;
    double geq = ctx.ag0 * c;
    stamp_pair(t, i, j, geq, [&](int slot, double g) { ctx.a[slot] += g; });
    double ieq = cur - geq * v;
    ctx.rhs[t.t[i]] -= ieq;
    ctx.rhs[t.t[j]] += ieq;
}

// The gap of silicon at t kelvin, eV.
inline double silicon_gap(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108); }

// A junction's built-in potential vj and zero-bias capacitance cj (grading mj) at t kelvin
// from their values at tnom, vt the thermal voltage at t: the potential with the gap of silicon
// and the thermal voltage, the capacitance with the potential's relative change.
inline void junction_at_temperature(double t, double tnom, double vt, double mj, double* vj,
                                    double* cj) {
    const double ratio = t / tnom;
    double v = *vj * ratio - 3 * vt * std::log(ratio) - silicon_gap(tnom) * ratio + silicon_gap(t);
    *cj *= 1 + mj * (4e-4 * (t - tnom) - (v - *vj) / *vj);
    *vj = v;
}

// Card readers shared by several kinds.
void read_value(CardArgs& a, ElementCard& e);  // one value and an optional m=
// E and G: the controlling nodes and a gain, or VALUE={expression}.
void vcvs_read(CardArgs& a, ElementCard& e);
void vccs_read(CardArgs& a, ElementCard& e);
void resistor_read(CardArgs& a, ElementCard& e);
void read_value_ic(CardArgs& a, ElementCard& e);   // a value, optional IC= and m= (C, L)
void read_ref_value(CardArgs& a, ElementCard& e);  // a controlling source, a gain, m= (F, H)
// The words after a value: m= (positive) and, where the kind takes one, IC=.
void read_value_options(CardArgs& a, ElementCard& e, bool ic);
// The multiplier m= of a card: that many elements in parallel (1 when not given).
inline double multiplier(const ElementCard& e) {
    auto it = e.params.find("m");
    return it == e.params.end() ? 1.0 : it->second;
}
void read_source(CardArgs& a, ElementCard& e);  // V, I
// The branch of the voltage source a current-controlled source's card names.
int controlling_branch(const Element& e, const ElementCard& card, BuildCtx& b);

// An inductor, whose branch and inductance the coupling K reaches.
struct Inductor : Element {
    int pos = 0, neg = 0, br = 0, st = -1;
    double l = 0.0;
    bool has_ic = false;
    double ic = 0.0;
    struct Mutual {
        int br;  // the other inductor's branch
        double m;
        int slot;
    };
    std::vector<Mutual> mutual;
    int s[5] = {};
};

// The columns of each kind, in the order of the table's rows.
std::unique_ptr<Element> resistor_make(const ElementCard& e, BuildCtx& b);
void resistor_connect(const Element& e, Topology& t);
void resistor_pattern(Element& e, SparseSystem& s);
void resistor_load(Element& e, LoadCtx& ctx);
bool resistor_linear(const Element& e, LinearStamp* out);
void resistor_load_ac(const Element& e, AcCtx& ctx);
void resistor_noise(const Element& e, NoiseCtx& ctx);
void resistor_sensitivity(const Element& e, const double* x, const double* lambda, double* value,
                          double* slope);
const char* resistor_quantity(const Element& e, const std::string& key, const double* x,
                              double* value);

std::unique_ptr<Element> capacitor_make(const ElementCard& e, BuildCtx& b);
void capacitor_unknowns(Element& e, BuildCtx& b);
void capacitor_pattern(Element& e, SparseSystem& s);
void capacitor_load(Element& e, LoadCtx& ctx);
bool capacitor_linear(const Element& e, LinearStamp* out);
void capacitor_load_ac(const Element& e, AcCtx& ctx);
void capacitor_states(const Element& e, LoadCtx& ctx);
void capacitor_uic(const Element& e, double* x, double* q);

std::unique_ptr<Element> inductor_make(const ElementCard& e, BuildCtx& b);
void inductor_unknowns(Element& e, BuildCtx& b);
void inductor_connect(const Element& e, Topology& t);
void inductor_pattern(Element& e, SparseSystem& s);
void inductor_load(Element& e, LoadCtx& ctx);
void inductor_load_ac(const Element& e, AcCtx& ctx);
void inductor_states(const Element& e, LoadCtx& ctx);
void inductor_uic(const Element& e, double* x, double* q);
void inductor_truncation(const Element& e, std::vector<bool>& watched);

void coupling_read(CardArgs& a, ElementCard& e);
std::unique_ptr<Element> coupling_make(const ElementCard& e, BuildCtx& b);
void coupling_link(Element& e, const ElementCard& card, BuildCtx& b);

std::unique_ptr<Element> vsource_make(const ElementCard& e, BuildCtx& b);
void vsource_unknowns(Element& e, BuildCtx& b);
void vsource_connect(const Element& e, Topology& t);
void vsource_pattern(Element& e, SparseSystem& s);
void vsource_load(Element& e, LoadCtx& ctx);
void vsource_sensitivity(const Element& e, const double* x, const double* lambda, double* value,
                         double* slope);
void isource_sensitivity(const Element& e, const double* x, const double* lambda, double* value,
                         double* slope);
const char* vsource_quantity(const Element& e, const std::string& key, const double* x,
                             double* value);
void vsource_load_ac(const Element& e, AcCtx& ctx);

std::unique_ptr<Element> isource_make(const ElementCard& e, BuildCtx& b);
void isource_load(Element& e, LoadCtx& ctx);
void isource_load_ac(const Element& e, AcCtx& ctx);

std::unique_ptr<Element> vcvs_make(const ElementCard& e, BuildCtx& b);
void vcvs_unknowns(Element& e, BuildCtx& b);
void vcvs_connect(const Element& e, Topology& t);
void vcvs_pattern(Element& e, SparseSystem& s);
void vcvs_load(Element& e, LoadCtx& ctx);
void vcvs_load_ac(const Element& e, AcCtx& ctx);

std::unique_ptr<Element> vccs_make(const ElementCard& e, BuildCtx& b);
void vccs_pattern(Element& e, SparseSystem& s);
void vccs_load(Element& e, LoadCtx& ctx);
void vccs_load_ac(const Element& e, AcCtx& ctx);

std::unique_ptr<Element> cccs_make(const ElementCard& e, BuildCtx& b);
void cccs_link(Element& e, const ElementCard& card, BuildCtx& b);
void cccs_pattern(Element& e, SparseSystem& s);
void cccs_load(Element& e, LoadCtx& ctx);
void cccs_load_ac(const Element& e, AcCtx& ctx);

std::unique_ptr<Element> ccvs_make(const ElementCard& e, BuildCtx& b);
void ccvs_unknowns(Element& e, BuildCtx& b);
void ccvs_link(Element& e, const ElementCard& card, BuildCtx& b);
void ccvs_connect(const Element& e, Topology& t);
void ccvs_pattern(Element& e, SparseSystem& s);
void ccvs_load(Element& e, LoadCtx& ctx);
void ccvs_load_ac(const Element& e, AcCtx& ctx);

void diode_read(CardArgs& a, ElementCard& e);
std::unique_ptr<Element> diode_make(const ElementCard& e, BuildCtx& b);
std::unique_ptr<ModelBase> diode_model(const ModelCard& m, BuildCtx& b);
void diode_inner(Element& e, BuildCtx& b);
void diode_unknowns(Element& e, BuildCtx& b);
void diode_connect(const Element& e, Topology& t);
void diode_pattern(Element& e, SparseSystem& s);
void diode_load(Element& e, LoadCtx& ctx);
void diode_load_ac(const Element& e, AcCtx& ctx);
void diode_states(const Element& e, LoadCtx& ctx);
void diode_reset(Element& e);
void diode_noise(const Element& e, NoiseCtx& ctx);
const char* diode_quantity(const Element& e, const std::string& key, const double* x,
                           double* value);

void mosfet_read(CardArgs& a, ElementCard& e);
std::unique_ptr<Element> mosfet_make(const ElementCard& e, BuildCtx& b);
std::unique_ptr<ModelBase> mosfet_model(const ModelCard& m, BuildCtx& b);
void mosfet_inner(Element& e, BuildCtx& b);
void mosfet_unknowns(Element& e, BuildCtx& b);
void mosfet_connect(const Element& e, Topology& t);
void mosfet_pattern(Element& e, SparseSystem& s);
void mosfet_load(Element& e, LoadCtx& ctx);
void mosfet_load_ac(const Element& e, AcCtx& ctx);
void mosfet_states(const Element& e, LoadCtx& ctx);
void mosfet_accept(Element& e, const LoadCtx& ctx);
void mosfet_reset(Element& e);
void mosfet_noise(const Element& e, NoiseCtx& ctx);
const char* mosfet_quantity(const Element& e, const std::string& key, const double* x,
                            double* value);

void bjt_read(CardArgs& a, ElementCard& e);
std::unique_ptr<Element> bjt_make(const ElementCard& e, BuildCtx& b);
std::unique_ptr<ModelBase> bjt_model(const ModelCard& m, BuildCtx& b);
void bjt_inner(Element& e, BuildCtx& b);
void bjt_unknowns(Element& e, BuildCtx& b);
void bjt_connect(const Element& e, Topology& t);
void bjt_pattern(Element& e, SparseSystem& s);
void bjt_load(Element& e, LoadCtx& ctx);
void bjt_load_ac(const Element& e, AcCtx& ctx);
void bjt_states(const Element& e, LoadCtx& ctx);
void bjt_reset(Element& e);
void bjt_noise(const Element& e, NoiseCtx& ctx);
const char* bjt_quantity(const Element& e, const std::string& key, const double* x, double* value);

// The words after a transistor's model (off, area=, m=, or a bare area), for Q and J.
void read_area_and_off(CardArgs& a, ElementCard& e);
void jfet_read(CardArgs& a, ElementCard& e);
std::unique_ptr<Element> jfet_make(const ElementCard& e, BuildCtx& b);
std::unique_ptr<ModelBase> jfet_model(const ModelCard& m, BuildCtx& b);
void jfet_inner(Element& e, BuildCtx& b);
void jfet_unknowns(Element& e, BuildCtx& b);
void jfet_connect(const Element& e, Topology& t);
void jfet_pattern(Element& e, SparseSystem& s);
void jfet_load(Element& e, LoadCtx& ctx);
void jfet_load_ac(const Element& e, AcCtx& ctx);
void jfet_states(const Element& e, LoadCtx& ctx);
void jfet_reset(Element& e);
void jfet_noise(const Element& e, NoiseCtx& ctx);

void behavioural_read(CardArgs& a, ElementCard& e);
// After "V", "I" or, on an E or G card, "VALUE": "= EXPRESSION". kind is 'v' or 'i', or 'e' or
// 'g' for VALUE= (the voltage or the current); the card becomes a behavioural source.
void read_behavioural(CardArgs& a, ElementCard& e, char kind);
std::unique_ptr<Element> behavioural_make(const ElementCard& e, BuildCtx& b);
void behavioural_unknowns(Element& e, BuildCtx& b);
void behavioural_link(Element& e, const ElementCard& card, BuildCtx& b);
void behavioural_connect(const Element& e, Topology& t);
void behavioural_pattern(Element& e, SparseSystem& s);
void behavioural_load(Element& e, LoadCtx& ctx);
void behavioural_load_ac(const Element& e, AcCtx& ctx);

void vswitch_read(CardArgs& a, ElementCard& e);
void iswitch_read(CardArgs& a, ElementCard& e);
std::unique_ptr<ModelBase> vswitch_model(const ModelCard& m, BuildCtx& b);
std::unique_ptr<ModelBase> iswitch_model(const ModelCard& m, BuildCtx& b);
std::unique_ptr<Element> vswitch_make(const ElementCard& e, BuildCtx& b);
std::unique_ptr<Element> iswitch_make(const ElementCard& e, BuildCtx& b);
void iswitch_link(Element& e, const ElementCard& card, BuildCtx& b);
void switch_connect(const Element& e, Topology& t);
void switch_pattern(Element& e, SparseSystem& s);
void switch_load(Element& e, LoadCtx& ctx);
void switch_load_ac(const Element& e, AcCtx& ctx);
void switch_accept(Element& e, const LoadCtx& ctx);
void switch_reset(Element& e);

}  // namespace korva::dev
