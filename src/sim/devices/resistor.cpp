// Resistor R: a conductance between two nodes, with its thermal noise.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

// Boltzmann's constant, J/K.
constexpr double kBoltzmann = 1.380649e-23;

struct Resistor : Element {
    int pos = 0, neg = 0;
    double g = 0.0;
    int s[4] = {};
};

}  // namespace

void read_value(CardArgs& a, ElementCard& e) { e.value = a.value(a.need("value")); }

std::unique_ptr<Element> resistor_make(const ElementCard& e, BuildCtx& b) {
    if (e.value == 0.0) b.fail(e.at, "resistance of '" + e.name + "' is zero");
    auto r = std::make_unique<Resistor>();
    r->pos = b.node(e.nodes[0]), r->neg = b.node(e.nodes[1]);
    r->g = 1.0 / e.value;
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

void resistor_load_ac(const Element& e, AcCtx& ctx) {
    const Resistor& r = as<Resistor>(e);
    stamp_g_ac(ctx.z, r.s, r.g, false);
}

void resistor_noise(const Element& e, NoiseCtx& ctx) {
    const Resistor& r = as<Resistor>(e);
    ctx.out->push_back({r.pos, r.neg, 4 * kBoltzmann * ctx.temp * std::fabs(r.g), "thermal"});
}

}  // namespace korva::dev
