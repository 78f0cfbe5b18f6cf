// Mutual coupling K between two inductors: M = k sqrt(L1 L2) added to both inductors' fluxes.
#include "sim/devices/devices.h"

namespace korva::dev {
namespace {

struct Coupling : Element {
    double k = 0.0;
};

}  // namespace

void coupling_read(CardArgs& a, ElementCard& e) {
    e.refs.push_back(a.local(a.need("inductor")));
    e.refs.push_back(a.local(a.need("inductor")));
    e.value = a.value(a.need("value"));
    if (!(e.value > 0.0 && e.value <= 1.0))
        a.fail("coupling of '" + a.own() + "' must lie in (0, 1]");
}

std::unique_ptr<Element> coupling_make(const ElementCard& e, BuildCtx&) {
    auto k = std::make_unique<Coupling>();
    k->k = e.value;
    return k;
}

void coupling_link(Element& e, const ElementCard& card, BuildCtx& b) {
    Inductor* l[2] = {};
    for (int i = 0; i < 2; ++i) {
        Element* found = b.find(card.refs[i], 'l');
        if (!found) b.fail(e.at, "unknown inductor '" + card.refs[i] + "' in '" + e.name + "'");
        l[i] = &as<Inductor>(*found);
    }
    if (l[0] == l[1]) b.fail(e.at, "'" + e.name + "' couples an inductor with itself");
    double m = as<Coupling>(e).k * std::sqrt(l[0]->l * l[1]->l);
    l[0]->mutual.push_back({l[1]->br, m, 0});
    l[1]->mutual.push_back({l[0]->br, m, 0});
}

}  // namespace korva::dev
