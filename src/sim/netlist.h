// The netlist reader: turns a circuit file (title line, elements, dot cards, includes,
// parameters and subcircuits) into one flat list of element, model and analysis cards.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/expr.h"

namespace korva {

// Where a card came from, for messages. Every card of one file shares its name.
struct Origin {
    std::shared_ptr<const std::string> file;
    int line = 0;
    const std::string& file_name() const;  // empty when the card came from nowhere
};

// A file the netlist was read from, by device and inode.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

enum class Wave { None, Sin, Pulse, Pwl, Exp };

struct SourceSpec {
    bool has_dc = false;
    double dc = 0.0;
    double ac_mag = 0.0;
    double ac_phase = 0.0;  // degrees
    Wave wave = Wave::None;
    std::vector<double> args;
    // PWL: the whole table later by td; with repeat, the part from time repeat_from on
    // again and again after the last time.
    double td = 0.0;
    bool repeat = false;
    double repeat_from = 0.0;
};

// One element after flattening: names and nodes are lower case, subcircuit members carry
// their instance path ("x1.x2.r3", "x1.mid").
struct ElementCard {
    char type = 0;  // the element letter: r c l k v i e g f h d m
    std::string name;
    std::vector<std::string> nodes;
    double value = 0.0;  // resistance, capacitance, inductance, coupling, gain
    bool has_ic = false;
    double ic = 0.0;
    std::vector<std::string> refs;  // K: two inductors; F and H: the controlling source
    SourceSpec src;
    std::string model;
    double area = 1.0;
    double w = 0.0, l = 0.0;               // MOSFET; 0 means "not given"
    std::map<std::string, double> params;  // other instance parameters, KEY=VALUE
    bool off = false;                      // "off": the operating point starts it switched off
    // A behavioural source: 'v' or 'i' and the expression of its voltage or current.
    char expr_kind = 0;
    std::shared_ptr<const Expr> expr;
    Origin at;
};

struct ModelCard {
    std::string name;
    std::string kind;  // "d", "nmos" or "pmos"
    std::map<std::string, double> params;
    Origin at;
};

enum class AnalysisKind { Op, Dc, Ac, Tran, Noise, Tf, Sens };
enum class Sweep { Dec, Oct, Lin };

// What a .step card or a .dc sweep varies.
enum class StepKind { Param, Temp, Source };

// One sweep of a .dc card: a source's DC value, a parameter or the temperature over its values.
struct DcSweepSpec {
    StepKind kind = StepKind::Source;
    std::string name;  // the source or parameter; "temp" for the temperature
    std::vector<double> values;
};

struct AnalysisCard {
    AnalysisKind kind = AnalysisKind::Op;
    std::vector<DcSweepSpec> dc;  // one or two sweeps, the first innermost
    Sweep sweep = Sweep::Dec;
    int points = 0;
    double fstart = 0, fstop = 0;
    double tstep = 0, tstop = 0, tstart = 0, tmax = 0;
    bool uic = false;
    // .noise and .tf: the output voltage (between out_node and ref_node, "0" for ground) and
    // the input source.
    std::string out_node, ref_node, input;
    // .sens: the output is the branch current of this source when it is not empty.
    std::string out_branch;
    Origin at;
};

// The most values a run writes by default (4 GB of doubles).
constexpr double kMaxResultValues = 500'000'000;

struct SimOptions {
    bool gear = false;  // Gear 2 in place of the trapezoidal rule
    double reltol = 1e-3;
    double abstol = 1e-12;
    double vntol = 1e-6;
    double gmin = 1e-12;
    // The step's error allowance over the Newton tolerance; the error is judged on node voltages
    // and inductor currents, which 1 keeps within a few millivolts at a rectifier's turn-on.
    double trtol = 1.0;
    int itl1 = 100;                       // Newton iterations at an operating point
    int itl4 = 20;                        // Newton iterations at a time point
    double maxvalues = kMaxResultValues;  // values a result may hold, each analysis alone
    double temp = 27.0;                   // circuit temperature, degrees Celsius
    double tnom = 27.0;                   // where model parameters were measured, Celsius
    double seed = 1.0;                    // of the random draws of .mc runs
};

// A .save or .probe entry: "v(out)", "v(a,b)", "i(v1)", "all" or a device quantity "@m1[id]".
struct SaveSpec {
    std::string name;
    Origin at;
};

// A .four card: the harmonics of each output over the transient's last period.
struct FourSpec {
    double freq = 0.0;
    std::vector<std::string> outputs;  // "v(out)", "i(v1)"
    Origin at;
};

// One .step card: a parameter, the temperature or a source's DC value over a list of values.
struct StepSpec {
    StepKind kind = StepKind::Param;
    std::string name;  // the parameter or source; "temp" for the temperature
    std::vector<double> values;
    Origin at;
};

namespace detail {
struct LineReader;
}

// A node voltage of .ic or .nodeset.
struct NodeValue {
    std::string node;
    double value = 0.0;
    Origin at;
};

struct Netlist {
    std::string title;
    std::vector<NodeValue> ic;       // .ic: the transient's start (held at its operating point)
    std::vector<NodeValue> nodeset;  // .nodeset: where operating points start looking
    std::vector<ElementCard> elements;
    std::vector<ModelCard> models;
    std::vector<AnalysisCard> analyses;
    SimOptions options;
    std::vector<std::string> warnings;  // "Warning: FILE:LINE: ..." lines, no newline
    std::vector<FileId> inputs;         // the circuit file and every file it included
    std::vector<SaveSpec> saves;        // empty: every node and branch is written
    std::vector<StepSpec> steps;        // the first card varies slowest
    std::vector<FourSpec> fours;
    int mc_runs = 0;  // .mc: runs with fresh random draws
    Origin mc_at;
    // The cards as read, for netlist_restep.
    std::shared_ptr<const detail::LineReader> source;
    // The step this netlist was read for: its .step values and .mc run (empty and 0: nominal).
    std::vector<double> step_values;
    int mc_run = 0;
};

// A value a .dc sweep sets on top of a step: a parameter by name, or "temp".
struct SweepValue {
    StepKind kind = StepKind::Param;
    std::string name;
    double value = 0.0;
};

// One point of a sweep: the values each .step card takes, and the .mc run (0: nominal values).
struct StepPoint {
    std::vector<double> values;  // one per Netlist::steps entry
    int mc_run = 0;
    std::vector<SweepValue> sweeps;  // parameters and temperature of a .dc sweep, over the steps
};

// The netlist again from the cards of nominal, with the step's values in place of the
// parameters, temperature and sources the .step cards name, and with fresh random draws
// for an .mc run. False with *error set on a fault.
bool netlist_restep(const Netlist& nominal, const StepPoint& point, Netlist* out,
                    std::string* error);

// Reads the circuit file at path. On failure returns false and sets *error to one message
// line ("Error: FILE:LINE: ..."), with no newline.
bool netlist_read(const std::string& path, Netlist* out, std::string* error);

// Reads a circuit given as text; name stands for the file in messages and is the base of
// relative include paths. With allow_include false, .include is an error (for the fuzzer).
bool netlist_parse_text(const std::string& text, const std::string& name, bool allow_include,
                        Netlist* out, std::string* error);

}  // namespace korva
