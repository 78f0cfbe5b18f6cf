// Resistor R: a conductance between two nodes, R (1 + TC1 dT + TC2 dT^2) at dT degrees from
// TNOM (or the card's TEMP), divided by the multiplier M; with its thermal noise.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

// Boltzmann's constant, J/K.
constexpr double kBoltzmann = 1.380649e-23;

struct Resistor : Element {
    int pos = 0, neg = 0;
    double g = 0.0;
    double value = 0.0;  // the resistance on the card, before temperature and m
    int s[4] = {};
};

}  // namespace

void read_value(CardArgs& a, ElementCard& e) {
    e.value = a.value(a.need("value"));
    read_value_options(a, e, false);
}

void read_value_options(CardArgs& a, ElementCard& e, bool ic) {
    while (!a.done()) {
        const std::string& k = a.next();
        if (a.number_like(k)) a.fail("extra value '" + k + "' in '" + a.own() + "'");
        if (k == "ic" && ic) {
            e.has_ic = true;
            e.ic = a.keyval("ic");
        } else if (k == "m") {
            e.params[k] = a.keyval(k);
            if (!(e.params[k] > 0)) a.fail("'m' of '" + a.own() + "' must be positive");
        } else {
            a.fail("unknown parameter '" + k + "' in '" + a.own() + "'");
        }
    }
}

void resistor_read(CardArgs& a, ElementCard& e) {
    // The value may also come as R=VALUE.
    if (!a.done() && a.peek() == "r") {
        a.next();
        e.value = a.keyval("r");
    } else {
        e.value = a.value(a.need("value"));
    }
    while (!a.done()) {
        const std::string& k = a.next();
        if (a.number_like(k)) a.fail("extra value '" + k + "' in '" + a.own() + "'");
        if (k != "tc1" && k != "tc2" && k != "m" && k != "temp")
            a.fail("unknown parameter '" + k + "' in '" + a.own() + "'");
        e.params[k] = a.keyval(k);
    }
    auto m = e.params.find("m");
    if (m != e.params.end() && !(m->second > 0))
        a.fail("'m' of '" + a.own() + "' must be positive");
}

std::unique_ptr<Element> resistor_make(const ElementCard& e, BuildCtx& b) {
    auto get = [&](const char* key, double fallback) {
        auto it = e.params.find(key);
        return it != e.params.end() ? it->second : fallback;
    };
    double dt = get("temp", b.options().temp) - b.options().tnom;
    double value = e.value * (1 + get("tc1", 0.0) * dt + get("tc2", 0.0) * dt * dt) / get("m", 1.0);
    if (value == 0.0) b.fail(e.at, "resistance of '" + e.name + "' is zero");
    auto r = std::make_unique<Resistor>();
    r->pos = b.node(e.nodes[0]), r->neg = b.node(e.nodes[1]);
    r->g = 1.0 / value;
    r->value = e.value;
    return r;
}

void resistor_connect(const Element& e, Topology& t) {
    const Resistor& r = as<Resistor>(e);
    t.dc(r.pos, r.neg);
}

void resistor_pattern(Element& e, SparseSystem& s) {
    Resistor& r = as<Resistor>(e);
    pattern_g(s, r.s, r.pos, r.neg);
}

void resistor_load(Element& e, LoadCtx& ctx) {
    Resistor& r = as<Resistor>(e);
    stamp_g(ctx.a, r.s, r.g);
}

bool resistor_linear(const Element& e, LinearStamp* out) {
    const Resistor& r = as<Resistor>(e);
    std::copy(r.s, r.s + 4, out->s);
    out->pos = r.pos, out->neg = r.neg, out->st = -1, out->value = r.g;
    return true;
}

void resistor_load_ac(const Element& e, AcCtx& ctx) {
    const Resistor& r = as<Resistor>(e);
    stamp_g_ac(ctx.z, r.s, r.g, false);
}

// "i": the current from the first node to the second; "p": the power it takes.
const char* resistor_quantity(const Element& e, const std::string& key, const double* x,
                              double* value) {
    const Resistor& r = as<Resistor>(e);
    if (key != "i" && key != "p") return nullptr;
    if (x) {
        double v = x[r.pos] - x[r.neg];
        *value = key == "i" ? r.g * v : r.g * v * v;
    }
    return key == "i" ? "current" : "notype";
}

// The conductance is g = k / R for the card's R (k from temperature and m): the output moves
// by -(la - lb)(va - vb) dg, and dg/dR = -g / R.
void resistor_sensitivity(const Element& e, const double* x, const double* lambda, double* value,
                          double* slope) {
    const Resistor& r = as<Resistor>(e);
    *value = r.value;
    *slope = (lambda[r.pos] - lambda[r.neg]) * (x[r.pos] - x[r.neg]) * r.g / r.value;
}

void resistor_noise(const Element& e, NoiseCtx& ctx) {
    const Resistor& r = as<Resistor>(e);
    ctx.out->push_back({r.pos, r.neg, 4 * kBoltzmann * ctx.temp * std::fabs(r.g), "thermal"});
}

}  // namespace korva::dev
