// Mutual coupling K of two or more inductors: every pair gets M = k sqrt(L1 L2) in both
// inductors' fluxes.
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
    // More inductors before the coupling value, the value last.
    std::string last = a.need("value");
    while (!a.done()) {
        e.refs.push_back(a.local(last));
        last = a.next();
    }
    e.value = a.value(last);
    if (!(e.value > 0.0 && e.value <= 1.0))
        a.fail("coupling of '" + a.own() + "' must lie in (0, 1]");
}

std::unique_ptr<Element> coupling_make(const ElementCard& e, BuildCtx&) {
    auto k = std::make_unique<Coupling>();
    k->k = e.value;
    return k;
}

void coupling_link(Element& e, const ElementCard& card, BuildCtx& b) {
    std::vector<Inductor*> l;
    for (const std::string& ref : card.refs) {
        Element* found = b.find(ref, 'l');
        if (!found) b.fail(e.at, "unknown inductor '" + ref + "' in '" + e.name + "'");
        for (const Inductor* other : l) {
            if (other == found) b.fail(e.at, "'" + e.name + "' couples an inductor with itself");
        }
        l.push_back(&as<Inductor>(*found));
    }
    for (size_t i = 0; i < l.size(); ++i) {
        for (size_t j = i + 1; j < l.size(); ++j) {
            double m = as<Coupling>(e).k * std::sqrt(l[i]->l * l[j]->l);
            l[i]->mutual.push_back({l[j]->br, m, 0});
            l[j]->mutual.push_back({l[i]->br, m, 0});
        }
    }
}

}  // namespace korva::dev
