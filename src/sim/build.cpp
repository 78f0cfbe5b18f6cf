// From cards to a numbered circuit: nodes and branches, models, references, topology checks
// and the matrix pattern.
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

#include "sim/circuit.h"
#include "sim/device.h"
#include "sim/netlist_internal.h"

namespace korva {
namespace {

using detail::SimError;
using detail::where;

// Disjoint sets over 0 to n - 1, each named by its root, the element that is its own parent. find
// shortens the path as it climbs: in the chain 3, 2, 1, 0 a search from 3 hangs 3 directly under
// 1.
struct UnionFind {
    std::vector<int> p;
    explicit UnionFind(int n) : p(n) { std::iota(p.begin(), p.end(), 0); }
    int find(int x) {
        while (p[x] != x) x = p[x] = p[p[x]];
        return x;
    }
    // False means that x and y were already connected, which is how voltage notices a loop.
    bool join(int x, int y) {
        x = find(x), y = find(y);
        if (x == y) return false;
        p[x] = y;
        return true;
    }
};

// Builds one circuit in one run. The device rows call back into it: through BuildCtx to get
// numbers, models and other elements, and through Topology to report how their nodes are
// connected.
class Builder : public BuildCtx, public Topology {
  public:
    Builder(const Netlist& net, Circuit* c) : net_(net), c_(*c) {}
    void run();

    int node(const std::string& name) override;
    int internal() override { return next_++; }
    int branch(const Element& e, bool output) override;
    int state() override { return c_.num_states++; }
    const ModelBase* model(const ElementCard& card) override;
    Element* find(const std::string& name, char letter) override;
    void nonlinear() override { c_.nonlinear = true; }
    const SimOptions& options() const override { return net_.options; }
    // Throwing lets a device callback give up at any depth; circuit_build catches the error and
    // turns it into its message.
    [[noreturn]] void fail(const Origin& at, const std::string& what) const override {
        throw SimError{where(at) + what};
    }
    // The result of join is ignored, since several DC paths between the same nodes are fine.
    void dc(int a, int b) override { dc_.join(a, b); }
    void voltage(const Element& e, int a, int b) override;

  private:
    void models();
    void devices();
    void topology();
    void pattern();

    const Netlist& net_;
    Circuit& c_;
    std::unordered_map<std::string, int> nodes_;
    // Indexed by node number, with ground at 0. nodes_ is the way back from name to number and
    // does not hold ground.
    std::vector<std::string> node_names_{"0"};
    std::unordered_map<std::string, size_t> by_name_;
    struct Made {
        const DeviceRow* row;
        const ModelBase* model;
    };
    std::map<std::string, Made> models_;
    const DeviceRow* row_ = nullptr;  // the kind of the element being made
    int next_ = 0;                    // the next unknown to hand out
    std::vector<int> branches_;       // branch unknowns that are written to the results
    // Empty until topology sizes them, when the number of nodes is known.
    UnionFind dc_{0}, loop_{0};
};

// Numbers follow the first mention: cards on (in, 0) and (in, out) make in 1 and out 2. New names
// must come before next_ is set in devices, or their numbers would collide with those of internal
// nodes.
int Builder::node(const std::string& name) {
    if (name == "0") return 0;
    auto [it, added] = nodes_.try_emplace(name, static_cast<int>(node_names_.size()));
    if (added) node_names_.push_back(name);
    return it->second;
}

// An unknown made with output false still gets its name, so a save entry can pick it although it
// is not among the default outputs.
int Builder::branch(const Element& e, bool output) {
    int k = next_++;
    if (static_cast<int>(c_.names.size()) <= k) c_.names.resize(k + 1);
    c_.names[k] = "i(" + e.name + ")";
    if (output) branches_.push_back(k);
    return k;
}

const ModelBase* Builder::model(const ElementCard& card) {
    auto it = models_.find(card.model);
    if (it == models_.end()) {
        fail(card.at, "unknown model '" + card.model + "' in '" + card.name + "'");
    }
    // row_ is the kind of the element being made, so this is valid only while devices runs its
    // make loop.
    if (it->second.row != row_) {
        fail(card.at,
             "model '" + card.model + "' of '" + card.name + "' is not a " + row_->what + " model");
    }
    return it->second.model;
}

// A wrong letter gives null just as an unknown name does. by_name_ learns a name before its
// element is in c_.devs, so a lookup is sound just for elements already made; in the link pass
// that is all of them.
Element* Builder::find(const std::string& name, char letter) {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    Element* e = c_.devs[it->second].get();
    return e->row->letter == letter ? e : nullptr;
}

void Builder::voltage(const Element& e, int a, int b) {
    // loop_ joins voltage-defined connections alone, so a resistor across a source is no loop.
    // Sources on a-b, b-c and c-a fail at the third, and one with both ends on the same node fails
    // at once.
    if (!loop_.join(a, b)) {
        fail(e.at, "loop of voltage sources and inductors closed by '" + e.name + "'");
    }
    dc_.join(a, b);
}

void Builder::models() {
    for (const ModelCard& mc : net_.models) {
        const DeviceRow* row = device_row_for_model(mc.kind);
        if (!row || !row->model) {
            fail(mc.at, "unknown model type '" + mc.kind + "' in '.model " + mc.name + "'");
        }
        std::unique_ptr<ModelBase> m = row->model(mc, *this);
        m->name = mc.name;
        m->type = mc.kind;
        // The map borrows the pointer while c_.models owns the model. A later card of the same
        // name takes over the entry.
        models_[mc.name] = {row, m.get()};
        c_.models.push_back(std::move(m));
    }
}

void Builder::devices() {
    c_.devs.reserve(net_.elements.size());
    nodes_.reserve(net_.elements.size());
    by_name_.reserve(net_.elements.size());
    for (const ElementCard& e : net_.elements) {
        for (const std::string& n : e.nodes) node(n);
        // The stored index is the place the element is about to take in c_.devs, so exactly one
        // element must be appended per card. The link loop below relies on the same match with
        // net_.elements.
        if (!by_name_.try_emplace(e.name, c_.devs.size()).second) {
            fail(e.at, "element '" + e.name + "' defined twice");
        }
        row_ = device_row(e.type);
        if (!row_) fail(e.at, "unknown element '" + e.name + "'");
        std::unique_ptr<Element> d = row_->make(e, *this);
        d->row = row_;
        d->name = e.name;
        d->at = e.at;
        c_.devs.push_back(std::move(d));
    }
    // Unknowns: the card nodes, then the elements' internal nodes, then branch currents.
    c_.num_user_nodes = static_cast<int>(node_names_.size()) - 1;
    // With 3 card nodes, 1 internal node and 2 branches, the nodes are 1 to 3, the internal node
    // is 4 and the branches are 5 and 6. num_nodes is then 4 and size 6.
    next_ = c_.num_user_nodes + 1;
    for (auto& d : c_.devs) {
        if (d->row->inner) d->row->inner(*d, *this);
    }
    c_.num_nodes = next_ - 1;
    c_.names.assign(next_, "");
    for (auto& d : c_.devs) {
        if (d->row->unknowns) d->row->unknowns(*d, *this);
    }
    c_.size = next_ - 1;
    c_.names.resize(c_.size + 1);
    // Linking is a pass of its own so that an element can refer to the unknowns of any other, even
    // one whose card comes later.
    for (size_t k = 0; k < c_.devs.size(); ++k) {
        Element& d = *c_.devs[k];
        if (d.row->link) d.row->link(d, net_.elements[k], *this);
    }
}

void Builder::topology() {
    int n = c_.num_nodes + 1;
    dc_ = UnionFind(n), loop_ = UnionFind(n);
    for (const auto& d : c_.devs) {
        if (d->row->connect) d->row->connect(*d, *this);
    }
    // Card nodes alone are checked here; internal nodes take part in the sets but are not tested
    // themselves.
    for (int k = 1; k <= c_.num_user_nodes; ++k) {
        if (dc_.find(k) != dc_.find(0)) {
            // Name the card that first mentions the node, so the user finds it.
            const Origin* at = nullptr;
            for (size_t i = 0; i < net_.elements.size() && !at; ++i) {
                for (const std::string& name : net_.elements[i].nodes) {
                    if (name == node_names_[k]) at = &net_.elements[i].at;
                }
            }
            std::string msg = "node '" + node_names_[k] + "' has no DC path to ground";
            throw SimError{at ? where(*at) + msg : "Error: " + msg};
        }
    }
}

void Builder::pattern() {
    c_.sys = std::make_unique<SparseSystem>();
    SparseSystem& S = *c_.sys;
    S.resize(c_.size);
    c_.owner.assign(c_.size + 1, -1);
    for (size_t k = 0; k < c_.devs.size(); ++k) {
        Element& d = *c_.devs[k];
        if (!d.row->pattern) continue;
        // The entries a device adds are those between the counts before and after its call. The
        // first device to touch a row or column becomes its owner, and -1 remains where none did.
        size_t before = S.entry_count();
        d.row->pattern(d, S);
        for (size_t j = before; j < S.entry_count(); ++j) {
            auto [r, col] = S.entry(j);
            for (int u : {r, col}) {
                if (c_.owner[u] < 0) c_.owner[u] = static_cast<int>(k);
            }
        }
    }
    S.finalize();
}

// The order matters: devices look up the models, topology needs the node count, and the names of
// card nodes are filled in after devices has sized the list.
void Builder::run() {
    c_.title = net_.title;
    c_.options = net_.options;
    models();
    devices();
    topology();
    c_.is_voltage.assign(c_.size + 1, false);
    for (int k = 1; k <= c_.num_nodes; ++k) {
        c_.is_voltage[k] = true;
        if (k <= c_.num_user_nodes) {
            c_.names[k] = "v(" + node_names_[k] + ")";
            c_.outputs.push_back(k);
        }
    }
    c_.outputs.insert(c_.outputs.end(), branches_.begin(), branches_.end());
    auto node_values = [&](const std::vector<NodeValue>& in, const char* card,
                           std::vector<std::pair<int, double>>& out) {
        for (const NodeValue& nv : in) {
            auto it = nodes_.find(nv.node);
            // Ground is not in nodes_, so it is skipped before the lookup can be taken for an
            // unknown node.
            if (nv.node == "0") continue;
            if (it == nodes_.end()) fail(nv.at, "unknown node '" + nv.node + "' in '" + card + "'");
            out.emplace_back(it->second, nv.value);
        }
    };
    node_values(net_.ic, ".ic", c_.ic);
    node_values(net_.nodeset, ".nodeset", c_.nodeset);
    pattern();
}

}  // namespace

bool circuit_build(const Netlist& net, Circuit* out, std::string* error) {
    try {
        Builder(net, out).run();
        // The circuit keeps a pointer to net, so the netlist must outlive it and stay at its
        // address.
        out->net = &net;
        for (const std::unique_ptr<Element>& e : out->devs) {
            Circuit::LoadStep step;
            if (e->row->linear && e->row->linear(*e, &step.lin)) {
                out->loading.push_back(step);
                if (step.lin.st >= 0) out->linear_charges.push_back(step.lin);
                // A linear element is loaded from its prepared step and skips the lists below; if
                // it holds a state, linear_charges has it instead of charged.
                continue;
            }
            step.e = e.get();
            if (e->row->load) out->loading.push_back(step);
            if (e->row->states) out->charged.push_back(e.get());
            if (e->row->accept) out->accepting.push_back(e.get());
        }
        return true;
    } catch (const SimError& e) {
        *error = e.msg;
        // After a failure out may be filled in part, so the caller should drop it, as
        // DcSweeper::build does.
        return false;
    }
}

}  // namespace korva
