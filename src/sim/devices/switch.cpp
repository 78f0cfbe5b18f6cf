// Switches: S controlled by a voltage v(nc+) - v(nc-) (model SW: VT, VH), W by the current
// through a voltage source (model CSW: IT, IH). A switch is RON when its control passes the
// threshold plus the hysteresis, ROFF below the threshold less it, and keeps its state in
// between; the state changes only from one accepted point to the next.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct SwitchModel : ModelBase {
    double threshold = 0.0, hysteresis = 0.0, ron = 1.0, roff = 1e12;
};

struct Switch : Element {
    int pos = 0, neg = 0, cp = 0, cn = 0;  // cp, cn: controlling nodes of S
    int ctrl = 0;                          // controlling branch of W
    const SwitchModel* model = nullptr;
    bool start_on = false;  // "on" on the card: the state before the first point
    bool was_on = false;    // at the last accepted point
    bool on = false;        // at the last load
    int s[4] = {};
};

double control(const Switch& w, const double* x) { return w.ctrl ? x[w.ctrl] : x[w.cp] - x[w.cn]; }

bool state(const Switch& w, double c) {
    const SwitchModel& m = *w.model;
    if (c > m.threshold + m.hysteresis) return true;
    if (c < m.threshold - m.hysteresis) return false;
    return w.was_on;
}

double param(const ModelCard& mc, const char* key, double fallback) {
    auto it = mc.params.find(key);
    return it != mc.params.end() ? it->second : fallback;
}

std::unique_ptr<ModelBase> switch_model(const ModelCard& mc, BuildCtx& b, const char* vt,
                                        const char* vh) {
    auto m = std::make_unique<SwitchModel>();
    m->threshold = param(mc, vt, 0.0), m->hysteresis = std::fabs(param(mc, vh, 0.0));
    m->ron = param(mc, "ron", 1.0), m->roff = param(mc, "roff", 1e12);
    if (!(m->ron > 0) || !(m->roff > 0))
        b.fail(mc.at, "RON and ROFF must be positive in '.model " + mc.name + "'");
    return m;
}

void read_state(CardArgs& a, ElementCard& e) {
    while (!a.done()) {
        const std::string& k = a.next();
        if (k == "on") {
            e.off = false, e.params["on"] = 1;
        } else if (k == "off") {
            e.off = true, e.params.erase("on");
        } else {
            a.fail("unknown parameter '" + k + "' in '" + a.own() + "'");
        }
    }
}

std::unique_ptr<Switch> make(const ElementCard& e, BuildCtx& b) {
    auto w = std::make_unique<Switch>();
    w->pos = b.node(e.nodes[0]), w->neg = b.node(e.nodes[1]);
    w->model = static_cast<const SwitchModel*>(b.model(e));
    w->start_on = w->was_on = w->on = e.params.count("on") > 0;
    b.nonlinear();
    return w;
}

}  // namespace

void vswitch_read(CardArgs& a, ElementCard& e) {
    e.model = a.need("model");
    read_state(a, e);
}

void iswitch_read(CardArgs& a, ElementCard& e) {
    e.refs.push_back(a.local(a.need("controlling source")));
    e.model = a.need("model");
    read_state(a, e);
}

std::unique_ptr<ModelBase> vswitch_model(const ModelCard& m, BuildCtx& b) {
    return switch_model(m, b, "vt", "vh");
}

std::unique_ptr<ModelBase> iswitch_model(const ModelCard& m, BuildCtx& b) {
    return switch_model(m, b, "it", "ih");
}

std::unique_ptr<Element> vswitch_make(const ElementCard& e, BuildCtx& b) {
    std::unique_ptr<Switch> w = make(e, b);
    w->cp = b.node(e.nodes[2]), w->cn = b.node(e.nodes[3]);
    return w;
}

std::unique_ptr<Element> iswitch_make(const ElementCard& e, BuildCtx& b) { return make(e, b); }

void iswitch_link(Element& e, const ElementCard& card, BuildCtx& b) {
    as<Switch>(e).ctrl = controlling_branch(e, card, b);
}

void switch_connect(const Element& e, Topology& t) {
    const Switch& w = as<Switch>(e);
    t.dc(w.pos, w.neg);
}

void switch_pattern(Element& e, SparseSystem& s) {
    Switch& w = as<Switch>(e);
    pattern_g(s, w.s, w.pos, w.neg);
}

void switch_load(Element& e, LoadCtx& ctx) {
    Switch& w = as<Switch>(e);
    bool on = state(w, control(w, ctx.x));
    // A change of state within a Newton solve is a step Newton must take once more.
    if (on != w.on) ctx.limited = true;
    w.on = on;
    stamp_g(ctx.a, w.s, 1.0 / (on ? w.model->ron : w.model->roff));
}

void switch_load_ac(const Element& e, AcCtx& ctx) {
    const Switch& w = as<Switch>(e);
    stamp_g_ac(ctx.z, w.s, 1.0 / (w.on ? w.model->ron : w.model->roff), false);
}

void switch_accept(Element& e, const LoadCtx& ctx) {
    Switch& w = as<Switch>(e);
    w.was_on = w.on = state(w, control(w, ctx.x));
}

void switch_reset(Element& e) {
    Switch& w = as<Switch>(e);
    w.was_on = w.on = w.start_on;
}

}  // namespace korva::dev
