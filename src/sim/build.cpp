// From cards to a numbered circuit: nodes and branches, models, references, topology checks
// and the matrix pattern.
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

#include "sim/circuit.h"
#include "sim/netlist_internal.h"

namespace korva {
namespace {

using detail::SimError;
using detail::where;

// Disjoint sets over the numbers 0 to n - 1, where a set's root is the element that is its own
// parent. topology uses it to ask which nodes are connected.
struct UnionFind {
    std::vector<int> p;
    explicit UnionFind(int n) : p(n) { std::iota(p.begin(), p.end(), 0); }
    // Each step points x at its grandparent and moves there, shortening the path for later calls.
    // With the chain 3, 2, 1, 0, find(3) links 3 to 1, then stops at root 0.
    int find(int x) {
        while (p[x] != x) x = p[x] = p[p[x]];
        return x;
    }
    // False means the two were already connected, which is how topology recognises that a branch
    // closes a loop.
    bool join(int x, int y) {
        x = find(x), y = find(y);
        if (x == y) return false;
        p[x] = y;
        return true;
    }
};

void make_model(const ModelCard& mc, Model* m) {
    m->name = mc.name;
    m->kind = mc.kind == "d" ? 'd' : mc.kind == "nmos" ? 'n' : 'p';
    // A parameter absent from the card leaves the model's default untouched.
    auto get = [&](const char* key, double* v) {
        auto it = mc.params.find(key);
        if (it != mc.params.end()) *v = it->second;
    };
    if (m->kind == 'd') {
        get("is", &m->is), get("n", &m->n), get("rs", &m->rs), get("cjo", &m->cjo);
        get("vj", &m->vj), get("m", &m->m), get("tt", &m->tt), get("ibv", &m->ibv);
        get("fc", &m->fc);
        // Presence on the card decides, not the value, so a model without BV is told apart from
        // one that sets it.
        m->has_bv = mc.params.count("bv") > 0;
        get("bv", &m->bv);
        auto bad = [&](bool cond, const char* what) {
            if (cond) throw SimError{where(mc.at) + what + " in '.model " + mc.name + "'"};
        };
        // The negated comparison also rejects a NaN, which a plain "<= 0" would let through.
        bad(!(m->is > 0), "IS must be positive");
        bad(!(m->n > 0), "N must be positive");
        bad(m->rs < 0 || m->cjo < 0 || m->tt < 0, "RS, CJO and TT must not be negative");
        bad(!(m->vj > 0), "VJ must be positive");
        bad(!(m->m > 0 && m->m < 1), "M must lie between 0 and 1");
        bad(!(m->fc >= 0 && m->fc < 1), "FC must lie in [0, 1)");
        bad(m->has_bv && !(m->bv > 0), "BV must be positive");
    } else {
        get("vto", &m->vto), get("kp", &m->kp), get("lambda", &m->lambda);
        get("gamma", &m->gamma), get("phi", &m->phi);
        if (!(m->kp > 0) || !(m->phi > 0) || m->gamma < 0 || m->lambda < 0) {
            throw SimError{where(mc.at) +
                           "KP and PHI must be positive, GAMMA and LAMBDA not "
                           "negative, in '.model " +
                           mc.name + "'"};
        }
    }
}

// Fills the circuit in the order set by run. It holds references only, so the netlist and the
// circuit must outlive it.
class Builder {
  public:
    Builder(const Netlist& net, Circuit* c) : net_(net), c_(*c) {}
    void run();

  private:
    int node(const std::string& name);
    void devices();
    void references();
    void topology();
    void pattern();

    const Netlist& net_;
    Circuit& c_;
    std::unordered_map<std::string, int> nodes_;
    // Indexed by node number; ground holds entry 0, so the first new name becomes node 1.
    std::vector<std::string> node_names_{"0"};
    // Element name to its index in c_.devs, which is also its index in net_.elements.
    std::unordered_map<std::string, size_t> by_name_;
};

int Builder::node(const std::string& name) {
    if (name == "0") return 0;
    auto [it, added] = nodes_.try_emplace(name, static_cast<int>(node_names_.size()));
    if (added) node_names_.push_back(name);
    return it->second;
}

void Builder::devices() {
    std::map<std::string, const Model*> models;
    for (const ModelCard& mc : net_.models) {
        auto m = std::make_unique<Model>();
        make_model(mc, m.get());
        // The circuit owns the model on the heap, so this pointer stays valid as c_.models grows.
        // A later card of the same name takes over the lookup.
        models[mc.name] = m.get();
        c_.models.push_back(std::move(m));
    }
    c_.devs.reserve(net_.elements.size());
    nodes_.reserve(net_.elements.size());
    by_name_.reserve(net_.elements.size());
    for (const ElementCard& e : net_.elements) {
        Dev d;
        d.type = e.type;
        d.name = e.name;
        d.at = e.at;
        int* term[4] = {&d.a, &d.b, &d.c, &d.d};
        // Terminals the card does not give keep the defaults of Dev.
        for (size_t k = 0; k < e.nodes.size() && k < 4; ++k) *term[k] = node(e.nodes[k]);
        d.value = e.value;
        d.has_ic = e.has_ic;
        d.ic = e.ic;
        d.src = e.src;
        d.area = e.area;
        // The index is taken before the device is appended, so it is the place the device is about
        // to get.
        if (!by_name_.try_emplace(e.name, c_.devs.size()).second) {
            throw SimError{where(e.at) + "element '" + e.name + "' defined twice"};
        }
        if (e.type == 'r' && e.value == 0.0) {
            throw SimError{where(e.at) + "resistance of '" + e.name + "' is zero"};
        }
        if ((e.type == 'c' || e.type == 'l') && !(e.value > 0.0)) {
            throw SimError{where(e.at) + "value of '" + e.name + "' must be positive"};
        }
        if (e.type == 'd' || e.type == 'm') {
            auto it = models.find(e.model);
            if (it == models.end()) {
                throw SimError{where(e.at) + "unknown model '" + e.model + "' in '" + e.name + "'"};
            }
            bool want_diode = e.type == 'd';
            if (want_diode != (it->second->kind == 'd')) {
                throw SimError{where(e.at) + "model '" + e.model + "' of '" + e.name +
                               "' is not a " + (want_diode ? "diode" : "MOSFET") + " model"};
            }
            d.model = it->second;
            c_.nonlinear = true;
            if (e.type == 'm') {
                // A width or length that is not given counts as 100e-6: with neither the ratio is
                // 1, with only a width of 200e-6 it is 2.
                double w = e.w > 0 ? e.w : 100e-6, l = e.l > 0 ? e.l : 100e-6;
                d.w_over_l = w / l;
            }
        }
        c_.devs.push_back(std::move(d));
    }
    c_.num_user_nodes = static_cast<int>(node_names_.size()) - 1;
    // Unknowns are numbered in three runs: user nodes, inner diode nodes, then branch currents.
    // Three user nodes, one diode with series resistance and one voltage source give inner node 4,
    // branch 5 and size 5.
    int next = c_.num_user_nodes + 1;
    for (Dev& d : c_.devs) {
        if (d.type == 'd' && d.model->rs > 0) d.inner = next++;
    }
    c_.num_nodes = next - 1;
    // This needs its own loop: a branch numbered before the last inner node would fall within the
    // range 1 to num_nodes, which run treats as voltages.
    for (Dev& d : c_.devs) {
        if (d.type == 'v' || d.type == 'l' || d.type == 'e' || d.type == 'h') d.br = next++;
        if (d.type == 'c' || d.type == 'l' ||
            (d.type == 'd' && (d.model->cjo > 0 || d.model->tt > 0))) {
            d.st = c_.num_states++;
        }
    }
    c_.size = next - 1;
}

void Builder::references() {
    for (Dev& d : c_.devs) {
        if (d.type != 'k' && d.type != 'f' && d.type != 'h') continue;
        // devices appends one device per card in card order, so the position in c_.devs finds the
        // card. Nothing may be inserted, removed or reordered in between.
        const ElementCard& e = net_.elements[&d - c_.devs.data()];
        char want = d.type == 'k' ? 'l' : 'v';
        std::vector<Dev*> found;
        for (const std::string& r : e.refs) {
            auto it = by_name_.find(r);
            if (it == by_name_.end() || c_.devs[it->second].type != want) {
                throw SimError{where(d.at) + "unknown " +
                               (want == 'l' ? "inductor '" : "voltage source '") + r + "' in '" +
                               d.name + "'"};
            }
            found.push_back(&c_.devs[it->second]);
        }
        if (d.type == 'k') {
            // A coupling card must carry two references; the controlled sources below need one.
            if (found[0] == found[1])
                throw SimError{where(d.at) + "'" + d.name + "' couples an inductor with itself"};
            // M = k * sqrt(L1 * L2): a factor of 0.5 between 1 mH and 4 mH gives 1 mH. devices has
            // already ensured that both inductances are positive.
            double m = d.value * std::sqrt(found[0]->value * found[1]->value);
            // Each inductor records the other's branch, since its voltage depends on that current.
            // The slot stays 0 until pattern registers it.
            found[0]->mutual.push_back({found[1]->br, m, 0});
            found[1]->mutual.push_back({found[0]->br, m, 0});
        } else {
            d.ctrl = found[0]->br;
        }
    }
}

void Builder::topology() {
    int n = c_.num_nodes + 1;
    // Two separate groupings: dc joins nodes that a direct current can pass between, loop joins
    // only those tied by branches with a current unknown.
    UnionFind dc(n), loop(n);
    for (const Dev& d : c_.devs) {
        switch (d.type) {
            case 'v':
            case 'l':
            case 'e':
            case 'h':
                // Two voltage sources both between node 1 and ground fail here at the second, as
                // would one with both ends on the same node. Such a loop leaves its currents
                // undetermined.
                if (!loop.join(d.a, d.b)) {
                    throw SimError{where(d.at) +
                                   "loop of voltage sources and inductors closed by '" + d.name +
                                   "'"};
                }
                dc.join(d.a, d.b);
                break;
            case 'r':
                dc.join(d.a, d.b);
                break;
            case 'd':
                dc.join(d.a, d.b);
                // With series resistance the diode runs from a through the inner node to b, so the
                // inner node belongs to the same group.
                if (d.inner) dc.join(d.a, d.inner);
                break;
            case 'm':
                // Only the channel conducts, between the first and third terminals. A node that
                // touches nothing but a gate therefore needs a DC path from another element.
                dc.join(d.a, d.c);
                break;
            // Capacitors and current sources give no DC path, so a node reached through them alone
            // is rejected below.
            default:
                break;
        }
    }
    for (int k = 1; k <= c_.num_user_nodes; ++k) {
        if (dc.find(k) != dc.find(0)) {
            // Name the card that first mentions the node, so the user finds it.
            const Origin* at = nullptr;
            for (const Dev& d : c_.devs) {
                if (d.a == k || d.b == k || d.c == k || d.d == k) {
                    at = &d.at;
                    break;
                }
            }
            std::string msg = "node '" + node_names_[k] + "' has no DC path to ground";
            throw SimError{at ? where(*at) + msg : "Error: " + msg};
        }
    }
}

// Registers every matrix position a device will use and keeps the slots in d.s. Their order within
// d.s is a contract with the code that loads the matrix. Needs the branch numbers from devices and
// the control branches and couplings from references.
void Builder::pattern() {
    c_.sys = std::make_unique<SparseSystem>();
    SparseSystem& S = *c_.sys;
    S.resize(c_.size);
    // The four positions of a conductance between p and q, stored from base on as pp, pq, qp, qq.
    auto g4 = [&](Dev& d, int base, int p, int q) {
        d.s[base] = S.reg(p, p), d.s[base + 1] = S.reg(p, q);
        d.s[base + 2] = S.reg(q, p), d.s[base + 3] = S.reg(q, q);
    };
    for (Dev& d : c_.devs) {
        switch (d.type) {
            case 'r':
            case 'c':
                g4(d, 0, d.a, d.b);
                break;
            case 'g':
                // Rows are the output nodes, columns the controlling nodes.
                d.s[0] = S.reg(d.a, d.c), d.s[1] = S.reg(d.a, d.d);
                d.s[2] = S.reg(d.b, d.c), d.s[3] = S.reg(d.b, d.d);
                break;
            case 'v':
            case 'l':
            case 'e':
            case 'h':
                // Slots 0 and 1 put the branch current into the two node equations; 2 and 3 put
                // the node voltages into the branch's own equation. Slot 4 onwards depends on the
                // type.
                d.s[0] = S.reg(d.a, d.br), d.s[1] = S.reg(d.b, d.br);
                d.s[2] = S.reg(d.br, d.a), d.s[3] = S.reg(d.br, d.b);
                if (d.type == 'l') d.s[4] = S.reg(d.br, d.br);
                if (d.type == 'e') d.s[4] = S.reg(d.br, d.c), d.s[5] = S.reg(d.br, d.d);
                if (d.type == 'h') d.s[4] = S.reg(d.br, d.ctrl);
                break;
            case 'f':
                d.s[0] = S.reg(d.a, d.ctrl), d.s[1] = S.reg(d.b, d.ctrl);
                break;
            case 'd':
                // The junction takes slots 0 to 3 in either case; the series resistance, when
                // present, takes 4 to 7.
                g4(d, 0, d.inner ? d.inner : d.a, d.b);
                if (d.inner) g4(d, 4, d.a, d.inner);
                break;
            case 'm': {
                int t[4] = {d.a, d.b, d.c, d.d};
                // Row by row over the four terminals: row c, column b is slot 2 * 4 + 1 = 9.
                for (int r = 0; r < 4; ++r)
                    for (int q = 0; q < 4; ++q) d.s[r * 4 + q] = S.reg(t[r], t[q]);
                break;
            }
            default:
                break;
        }
    }
    // Mutual inductances need their own slots; they follow the device's fixed ones.
    for (Dev& d : c_.devs) {
        if (d.type != 'l') continue;
        for (Dev::Mutual& mu : d.mutual) mu.slot = S.reg(d.br, mu.br);
    }
    S.finalize();
}

void Builder::run() {
    c_.title = net_.title;
    c_.options = net_.options;
    devices();
    references();
    topology();
    // Entry 0 is ground and keeps its empty name.
    c_.names.assign(c_.size + 1, "");
    c_.is_voltage.assign(c_.size + 1, false);
    for (int k = 1; k <= c_.num_nodes; ++k) {
        c_.is_voltage[k] = true;
        // Inner diode nodes count as voltages but get no name and are not output.
        if (k <= c_.num_user_nodes) {
            c_.names[k] = "v(" + node_names_[k] + ")";
            c_.outputs.push_back(k);
        }
    }
    for (const Dev& d : c_.devs) {
        if (d.br && (d.type == 'v' || d.type == 'l')) {
            c_.names[d.br] = "i(" + d.name + ")";
            c_.outputs.push_back(d.br);
        } else if (d.br) {
            // Branches of controlled voltage sources are named but left out of the outputs, so
            // their currents do not appear in the results.
            c_.names[d.br] = "i(" + d.name + ")";
        }
    }
    pattern();
}

}  // namespace

// On failure the circuit may be partly filled and must not be used. Exceptions other than SimError
// pass through to the caller.
bool circuit_build(const Netlist& net, Circuit* out, std::string* error) {
    try {
        Builder(net, out).run();
        return true;
    } catch (const SimError& e) {
        *error = e.msg;
        return false;
    }
}

}  // namespace korva
