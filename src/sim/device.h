// The element kinds of the simulator: one row per element letter in one table (device_table.cpp),
// each kind in its own file under devices/ with its own typed state. The card reader, the
// builder and the analyses reach the devices only through the rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/netlist.h"

namespace korva {

struct DeviceRow;

// What every element has; each kind derives its terminals, model and working values from it.
struct Element {
    const DeviceRow* row = nullptr;
    std::string name;
    Origin at;
    virtual ~Element() = default;
};

// A model card turned into the parameters of the kind that takes it.
struct ModelBase {
    std::string name;
    std::string type;  // the card's type word: "d", "nmos", ...
    virtual ~ModelBase() = default;
};

template <class T>
T& as(Element& e) {
    return static_cast<T&>(e);
}
template <class T>
const T& as(const Element& e) {
    return static_cast<const T&>(e);
}

// The rest of an element card after its nodes, for the kind's card reader. Messages name the
// card; every failure throws out of the reader with "Error: FILE:LINE: ...".
class CardArgs {
  public:
    virtual ~CardArgs() = default;
    virtual bool done() const = 0;
    virtual const std::string& peek() const = 0;
    virtual const std::string& next() = 0;
    // The next word, or "missing WHAT in 'NAME'".
    virtual const std::string& need(const char* what) = 0;
    // A number, a {...} expression or a parameter name.
    virtual double value(const std::string& tok) = 0;
    virtual bool number_like(const std::string& tok) const = 0;
    // After a key word: "= VALUE".
    virtual double keyval(const std::string& key) = 0;
    // The flat name of an element the card refers to (inside a subcircuit, its member).
    virtual std::string local(const std::string& ref) const = 0;
    // The rest of the card as an independent source's values and waveform.
    virtual void source(ElementCard& e) = 0;
    [[noreturn]] virtual void fail(const std::string& what) const = 0;
    // The element's name as written on the card.
    virtual const std::string& own() const = 0;
    // The flat name of a node written on the card (for kinds with an optional terminal).
    virtual std::string node(const std::string& name) const = 0;
    // Whether a .model card of that name exists.
    virtual bool is_model(const std::string& name) const = 0;
    // An expression word with v(NODE), i(SOURCE) and time as inputs, names made flat.
    virtual std::shared_ptr<const Expr> expression(const std::string& tok) = 0;
};

// What the builder offers a kind while it numbers and links the circuit.
class BuildCtx {
  public:
    virtual ~BuildCtx() = default;
    // The number of a card's node (0 for ground).
    virtual int node(const std::string& name) = 0;
    // A node of the element's own, behind a series resistance.
    virtual int internal() = 0;
    // A branch current unknown named "i(NAME)"; written to the results when output is set.
    virtual int branch(const Element& e, bool output) = 0;
    // A charge or flux the transient integrates.
    virtual int state() = 0;
    // The model an element names, made by the kind's model column; fails when the name is
    // unknown or the model's type is not one this kind takes.
    virtual const ModelBase* model(const ElementCard& card) = 0;
    // Another element by flat name with the given letter, or null.
    virtual Element* find(const std::string& name, char letter) = 0;
    virtual void nonlinear() = 0;
    // The run's options, the temperatures (.temp, temp, tnom) among them.
    virtual const SimOptions& options() const = 0;
    [[noreturn]] virtual void fail(const Origin& at, const std::string& what) const = 0;
};

// Connections the topology check looks at: a DC path between two unknowns, and an element that
// fixes the voltage between them (a loop of those is refused).
class Topology {
  public:
    virtual ~Topology() = default;
    virtual void dc(int a, int b) = 0;
    virtual void voltage(const Element& e, int a, int b) = 0;
};

class SparseSystem;

// How loads linearise: at a DC point, or at a time point with the integration coefficients.
struct LoadCtx {
    bool tran = false;
    const double* x = nullptr;  // the iterate, index 0 (ground) is 0
    double* rhs = nullptr;
    double* a = nullptr;  // matrix values by slot
    double gmin = 0.0;    // across junctions and channels
    double srcfact = 1.0;
    double time = 0.0;
    double tstep = 0.0, tstop = 0.0;  // source defaults
    double ag0 = 0.0;                 // dq/dt = ag0 * q + hist
    const double* hist = nullptr;
    double* q = nullptr;   // charges and fluxes at this iterate
    double* dq = nullptr;  // their derivatives
    double gmin_extra = 0.0;
    // Node voltages held through a strong conductance (.ic, .nodeset), or null.
    const std::vector<std::pair<int, double>>* force = nullptr;
    bool waveforms = false;  // sources take their waveform's value at time (the transient's start)
    bool init = false;       // first iteration: junctions start from their initial voltages
    bool limited = false;    // set by a device that limited its junction voltages
};

// The small-signal system at angular frequency omega: admittances by slot and the right-hand
// side, real and imaginary parts interleaved.
struct AcCtx {
    double omega = 0.0;
    double* z = nullptr;
    double* rhs = nullptr;
};

// Noise current sources between two unknowns, as power spectral densities in A^2/Hz.
struct NoiseSource {
    int a = 0, b = 0;
    double psd = 0.0;
    const char* kind = "";  // "thermal", "shot", "flicker"
};
struct NoiseCtx {
    double freq = 0.0;
    double temp = 300.15;  // kelvin
    std::vector<NoiseSource>* out = nullptr;
};

// A two-terminal element that is one constant conductance g, or one capacitance c whose
// charge the transient integrates at state st: the analyses' loops run it from this compact
// record rather than through the element, with the same arithmetic as its kind's load.
struct LinearStamp {
    int s[4] = {};  // slots (pos,pos), (pos,neg), (neg,pos), (neg,neg)
    int pos = 0, neg = 0;
    int st = -1;         // >= 0: a capacitance; -1: a conductance
    double value = 0.0;  // g or c
};

// The conductance's stamp, or at a time point the capacitance's companion model (its charge
// and current at ctx.x into ctx.q and ctx.dq); a capacitance is open at a DC point.
inline void linear_load(const LinearStamp& l, LoadCtx& ctx) {
    double* a = ctx.a;
    if (l.st < 0) {
        a[l.s[0]] += l.value, a[l.s[1]] -= l.value, a[l.s[2]] -= l.value, a[l.s[3]] += l.value;
        return;
    }
    if (!ctx.tran) return;
    double q = l.value * (ctx.x[l.pos] - ctx.x[l.neg]);
    ctx.q[l.st] = q;
    ctx.dq[l.st] = ctx.ag0 * q + ctx.hist[l.st];
    double g = ctx.ag0 * l.value;
    a[l.s[0]] += g, a[l.s[1]] -= g, a[l.s[2]] -= g, a[l.s[3]] += g;
    ctx.rhs[l.pos] -= ctx.hist[l.st];
    ctx.rhs[l.neg] += ctx.hist[l.st];
}

// One element kind. Columns left null do nothing for that kind.
struct DeviceRow {
    char letter;
    const char* what;    // "resistor", for messages
    int nodes;           // terminals on the card
    const char* models;  // model type words it takes, blank-separated ("" for none)
    // Model parameter names it knows, blank-separated.
    const char* params;
    // Card reader: the words after the nodes into the card.
    void (*read)(CardArgs& a, ElementCard& e);
    // The element from its card: terminals numbered, values checked, model found.
    std::unique_ptr<Element> (*make)(const ElementCard& e, BuildCtx& b);
    // The model from its card, values checked.
    std::unique_ptr<ModelBase> (*model)(const ModelCard& m, BuildCtx& b);
    // Internal nodes, numbered after every card node.
    void (*inner)(Element& e, BuildCtx& b);
    // Branch currents and states, numbered after every node.
    void (*unknowns)(Element& e, BuildCtx& b);
    // References to other elements.
    void (*link)(Element& e, const ElementCard& card, BuildCtx& b);
    void (*connect)(const Element& e, Topology& t);
    void (*pattern)(Element& e, SparseSystem& s);
    // The linearised stamp at a DC or time point, into ctx.a and ctx.rhs.
    void (*load)(Element& e, LoadCtx& ctx);
    // The small-signal stamp at the last linearisation.
    void (*load_ac)(const Element& e, AcCtx& ctx);
    // Charges and fluxes from the solution ctx.x into ctx.q (and ctx.dq).
    void (*states)(const Element& e, LoadCtx& ctx);
    // An accepted time point (and the transient's start): what the next step starts from.
    void (*accept)(Element& e, const LoadCtx& ctx);
    // With uic: the initial conditions into the solution x and the states q.
    void (*uic)(const Element& e, double* x, double* q);
    // Marks the unknowns whose local truncation error steers the time step.
    void (*truncation)(const Element& e, std::vector<bool>& watched);
    // Forgets the last linearisation, so the next solve starts afresh.
    void (*reset)(Element& e);
    void (*noise)(const Element& e, NoiseCtx& ctx);
    // An independent source (as IndepSource): swept by .dc, its corners are breakpoints.
    bool source;
    // A named quantity of the element at the solution x (the "id" of "@m1[id]") into *value
    // when x is given; its vector type ("current", "voltage", "notype"), or null when the kind
    // has no quantity of that name.
    const char* (*quantity)(const Element& e, const std::string& key, const double* x,
                            double* value) = nullptr;
    // The element's value as its card gives it (a resistance, a source's DC value) into
    // *value, and a DC output's derivative by it into *slope, from the operating point x and
    // the output's adjoint solution lambda; null for kinds .sens does not vary.
    void (*sensitivity)(const Element& e, const double* x, const double* lambda, double* value,
                        double* slope) = nullptr;
    // The element as a compact linear stamp, once its slots are registered; false when it is
    // none (then its load and states columns are called).
    bool (*linear)(const Element& e, LinearStamp* out) = nullptr;
};

// An independent source, voltage or current: the one kind the analyses address by name (a .dc
// sweep sets its value) and whose waveform corners the transient steps onto.
struct IndepSource : Element {
    int pos = 0, neg = 0;
    int br = 0;  // the branch current of a voltage source
    bool current = false;
    SourceSpec src;
    bool swept = false;
    double sweep_value = 0.0;
    int s[4] = {};
};

// The value of an independent source at time t (its DC value when tran is false).
double source_value(const IndepSource& d, bool tran, double t, double tstep, double tstop);

// The row of an element letter, or null.
const DeviceRow* device_row(char letter);
// The row that takes models of a type word ("d", "nmos"), or null.
const DeviceRow* device_row_for_model(const std::string& type);

// Whether a model parameter name is one the kind's models take, at the model's level (any level
// when level < 0).
bool device_knows_param(const DeviceRow& row, const std::string& param, int level = -1);
// Whether the kind's models come in that level (every kind has level 1).
bool device_has_level(const DeviceRow& row, int level);

// Thermal voltage kT/q at 27 degrees Celsius, the temperature every device is evaluated at.
constexpr double kVt = 1.380649e-23 * 300.15 / 1.602176634e-19;

}  // namespace korva
