// The card layer of the netlist reader: dot cards, element cards and the flattening of
// subcircuit instances into one list with dotted names.
#include "sim/netlist.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>

#include "sim/device.h"
#include "sim/netlist_internal.h"
#include "sim/number.h"

namespace korva {
namespace detail {
namespace {

// Turns tokenised cards into a Netlist, at the nominal point or a stepped one. The public
// functions clear the result, get cards from a LineReader and pass them through finish to a
// CardReader; a SimError thrown on the way becomes a false return with a message. CardReader::run
// settles stepped parameters and functions first, then reads dot cards in order and expands
// elements last, so an element may stand above the model or parameter it uses. The nominal netlist
// keeps its cards, which netlist_restep replays with other values without reading the files again.
constexpr size_t kMaxElements = 2'000'000;
// Bounds two recursions: definitions nested in definitions, in collect_subckt, and instances
// within instances, in instance.
constexpr int kMaxSubcktDepth = 100;

// A definition as read, not yet evaluated: defaults stay text and the body stays cards, because
// each instance works them out again in a scope of its own.
struct Subckt {
    std::string name;
    std::vector<std::string> pins;
    std::vector<std::pair<std::string, std::string>> defaults;  // name, value text
    std::vector<Card> body;
    // Lets Args::local tell a reference to a neighbour in the same body, which gets the instance's
    // prefix, from one to a top-level element.
    std::set<std::string> members;  // element names defined in the body
    Origin at;
};

// Reads one list of cards into one Netlist and is then done with. It owns neither the Netlist, the
// step point nor the random generator, so these must outlive it. Its global scope points at its
// own function table, so a copy of the reader would still use the functions of the first.
class CardReader {
  public:
    CardReader(Netlist* out, const StepPoint* point, std::mt19937_64* rng)
        : out_(out), point_(point) {
        globals_.rng = rng;
        globals_.funcs = &funcs_;
    }
    void run(const std::vector<Card>& cards);

  private:
    class Args;
    // The throw leaves the whole reading at once and is caught in read_netlist or netlist_restep,
    // so no caller needs to test for failure. A function such as value_of may end in it without a
    // return.
    [[noreturn]] void fail(const Origin& at, const std::string& what) {
        throw SimError{where(at) + what};
    }
    void warn(const Origin& at, const std::string& what) {
        out_->warnings.push_back("Warning: " + at.file_name() + ":" + std::to_string(at.line) +
                                 ": " + what);
    }
    size_t collect_subckt(const std::vector<Card>& cards, size_t i, int depth);
    void step_card(const Card& c);
    void mc_card(const Card& c);
    void apply_step();
    void warn_fixed_temperature(const Origin& at);
    void param_card(const Card& c, Scope& scope);
    void func_card(const Card& c);
    void model_card(const Card& c);
    void analysis_card(const Card& c);
    void options_card(const Card& c);
    void node_values(const Card& c, std::vector<NodeValue>& out);
    double number(const Card& c, size_t i, const Scope& scope, const std::string& what);
    double value_of(const std::string& tok, const Scope& scope, const Origin& at,
                    const std::string& owner);
    void expand(const Card& c, const Scope& scope, const std::string& prefix,
                const std::map<std::string, std::string>& pins, const Subckt* inside,
                std::vector<std::string>& stack);
    void instance(const std::vector<std::string>& t, const Card& c, const Scope& scope,
                  const std::string& prefix, const std::map<std::string, std::string>& pins,
                  std::vector<std::string>& stack);
    size_t source_spec(const std::vector<std::string>& t, size_t i, const Scope& scope,
                       const Card& c, ElementCard& e);

    Netlist* out_;
    const StepPoint* point_;                   // null: the nominal netlist
    // Filled at the start of run from the step point and empty for the nominal netlist. param_card
    // looks here to leave a stepped parameter alone.
    std::map<std::string, double> overrides_;  // stepped parameters
    Scope globals_;
    std::map<std::string, Subckt> subckts_;
    // Filled by model_card while dot cards are read. Since elements are expanded afterwards,
    // Args::is_model knows a model that stands below the element.
    std::set<std::string> model_names_;
    std::set<std::string> globals_nodes_;    // .global: the same node in every subcircuit
    std::map<std::string, UserFunc> funcs_;  // .func, wherever they stand
};

// Collects the definition that opens at card i and returns the index of its '.ends', so the
// caller's own ++ moves on to the card after it. A nested definition is collected by recursion and
// lands in the same table, so its name is known everywhere and must be unique in the whole
// netlist.
size_t CardReader::collect_subckt(const std::vector<Card>& cards, size_t i, int depth) {
    const Card& head = cards[i];
    if (depth > kMaxSubcktDepth) fail(head.at, "subcircuit definitions nested too deeply");
    if (head.tok.size() < 2) fail(head.at, "missing subcircuit name in '.subckt'");
    Subckt sc;
    sc.name = head.tok[1];
    sc.at = head.at;
    for (size_t k = 2; k < head.tok.size(); ++k) {
        const std::string& w = head.tok[k];
        if (w == "params:") continue;
        // A parameter is three words, "w = 2"; k moves past two of them here and past the third in
        // the loop. A word without '=' is a pin, and pins may not follow the first parameter, as
        // instance matches them by position.
        if (k + 2 < head.tok.size() && head.tok[k + 1] == "=") {
            sc.defaults.emplace_back(w, head.tok[k + 2]);
            k += 2;
        } else if (k + 1 < head.tok.size() && head.tok[k + 1] == "=") {
            fail(head.at, "missing value for parameter '" + w + "'");
        } else if (!sc.defaults.empty()) {
            fail(head.at, "pin '" + w + "' after the parameters of '.subckt'");
        } else {
            for (const std::string& p : sc.pins) {
                if (p == w)
                    fail(head.at, "pin '" + w + "' listed twice in '.subckt " + sc.name + "'");
            }
            sc.pins.push_back(w);
        }
    }
    size_t j = i + 1;
    for (; j < cards.size(); ++j) {
        const std::string& w = cards[j].tok[0];
        if (w == ".subckt") {
            // The nested call returns the inner '.ends'; going on from there keeps it from closing
            // this definition.
            j = collect_subckt(cards, j, depth + 1);
        } else if (w == ".ends") {
            break;
        } else if (w == ".end") {
            fail(head.at, "'.subckt " + sc.name + "' without '.ends'");
        } else if (w == ".model") {
            model_card(cards[j]);  // models are global wherever they stand
        } else {
            // Dot cards stay in the body for instance to judge: it evaluates '.param', passes over
            // '.func' and refuses the rest. Their names must not enter members, which holds
            // elements.
            if (w[0] != '.') sc.members.insert(w);
            sc.body.push_back(cards[j]);
        }
    }
    if (j >= cards.size()) fail(head.at, "'.subckt " + sc.name + "' without '.ends'");
    if (subckts_.count(sc.name)) fail(head.at, "subcircuit '" + sc.name + "' defined twice");
    // The key is taken from sc.name before the assignment empties sc, as std::move alone moves
    // nothing.
    subckts_[sc.name] = std::move(sc);
    return j;
}

// Works in a fixed order: functions and stepped parameters, the other cards from top to bottom,
// the '.step' cards, the elements, and last the step's temperature and sources. Each stage uses
// what the ones before it filled in. Every card must have at least one non-empty word.
void CardReader::run(const std::vector<Card>& cards) {
    std::vector<const Card*> elements;
    // A stepped parameter holds its step's value wherever it is defined or used, so the
    // parameters the .step cards name are known before any other card is read.
    std::vector<const Card*> steps;
    // This pass also goes through subcircuit bodies, which is how a '.func' inside one becomes
    // global. It stops at '.end', as the main pass does.
    for (const Card& c : cards) {
        if (c.tok[0] == ".end") break;
        if (c.tok[0] == ".step") steps.push_back(&c);
        // Functions may be used above their definitions.
        if (c.tok[0] == ".func") func_card(c);
    }
    if (point_) {
        // The k-th value belongs to the k-th '.step' card. For ".step dec param r ..." the loop
        // passes over "dec", finds "param" and stores the value under "r". Temperature and source
        // steps do not match and wait for apply_step.
        for (size_t k = 0; k < steps.size() && k < point_->values.size(); ++k) {
            const std::vector<std::string>& t = steps[k]->tok;
            size_t j = 1;
            while (j < t.size() && (t[j] == "lin" || t[j] == "dec" || t[j] == "oct")) ++j;
            if (j + 1 < t.size() && t[j] == "param") overrides_[t[j + 1]] = point_->values[k];
        }
        for (const SweepValue& v : point_->sweeps) {
            if (v.kind == StepKind::Param) overrides_[v.name] = v.value;
        }
        // Put into the scope before other cards are read, so a value above the '.param' card sees
        // the stepped number too, and a parameter without such a card is still defined.
        globals_.own = overrides_;
    }
    // An index and not a range loop, because collect_subckt moves i past the whole definition.
    for (size_t i = 0; i < cards.size(); ++i) {
        const Card& c = cards[i];
        const std::string& w = c.tok[0];
        if (w[0] != '.') {
            // Elements wait until the dot cards are read, since they may need models, parameters,
            // subcircuits or '.global' nodes that come later.
            elements.push_back(&c);
            continue;
        }
        if (w == ".end") break;
        if (w == ".subckt") {
            i = collect_subckt(cards, i, 0);
        } else if (w == ".ends") {
            fail(c.at, "'.ends' without '.subckt'");
        } else if (w == ".param") {
            param_card(c, globals_);
        } else if (w == ".model") {
            model_card(c);
        } else if (w == ".op" || w == ".dc" || w == ".ac" || w == ".tran") {
            analysis_card(c);
        } else if (w == ".four") {
            out_->fours.push_back(four_card(
                c, [&](const std::string& tok) { return value_of(tok, globals_, c.at, w); }));
        } else if (w == ".sens") {
            out_->analyses.push_back(sens_card(c, &out_->warnings));
        } else if (w == ".noise" || w == ".tf") {
            out_->analyses.push_back(small_signal_card(
                c, [&](const std::string& tok) { return value_of(tok, globals_, c.at, w); }));
        } else if (w == ".options" || w == ".option" || w == ".opt") {
            options_card(c);
        } else if (w == ".save" || w == ".probe") {
            save_card(c, out_);
        } else if (w == ".func") {
            // Read before the other cards.
        } else if (w == ".step") {
            // Read once every parameter is known.
        } else if (w == ".mc") {
            mc_card(c);
        } else if (w == ".print" || w == ".plot" || w == ".width") {
            out_->warnings.push_back("Warning: " + c.at.file_name() + ":" +
                                     std::to_string(c.at.line) + ": '" + w +
                                     "' ignored: every node is written");
        } else if (w == ".temp") {
            if (c.tok.size() < 2) fail(c.at, "missing value in '.temp'");
            double v = value_of(c.tok[1], globals_, c.at, ".temp");
            // Written as a negated test so that NaN, for which every comparison is false, is
            // refused as well as values at or below absolute zero.
            if (!(v > -273.15)) fail(c.at, "bad value '" + c.tok[1] + "' in '.temp'");
            out_->options.temp = v;
            if (c.tok.size() > 2)
                warn(c.at, "'.temp' takes one temperature: " + c.tok[1] + " used");
        } else if (w == ".ic" || w == ".nodeset") {
            node_values(c, w == ".ic" ? out_->ic : out_->nodeset);
        } else if (w == ".global") {
            for (size_t k = 1; k < c.tok.size(); ++k) globals_nodes_.insert(c.tok[k]);
        } else if (w[0] == '.') {
            // Cards of other simulators' dialects that change nothing here: said, and skipped.
            warn(c.at, "'" + w + "' ignored");
        } else {
            elements.push_back(&c);
        }
    }
    // The limits of a sweep may use parameters defined further down, so these cards wait until the
    // globals are complete.
    for (const Card* c : steps) step_card(*c);
    std::vector<std::string> stack;
    out_->elements.reserve(elements.size());
    for (const Card* c : elements) expand(*c, globals_, "", {}, nullptr, stack);
    // Warned for the nominal netlist alone; each stepped copy would otherwise repeat the same
    // text.
    for (const StepSpec& st : out_->steps) {
        if (st.kind == StepKind::Temp && !point_) warn_fixed_temperature(st.at);
    }
    for (const AnalysisCard& a : out_->analyses) {
        for (const DcSweepSpec& d : a.dc) {
            if (d.kind == StepKind::Temp && !point_) warn_fixed_temperature(a.at);
        }
    }
    // Comes after the expansion because it looks for sources by their flattened names in the
    // finished element list.
    apply_step();
    // Element initial conditions count only with uic, as they always have; say so.
    bool plain_tran = false;
    for (const AnalysisCard& a : out_->analyses)
        plain_tran = plain_tran || (a.kind == AnalysisKind::Tran && !a.uic);
    if (plain_tran) {
        for (const ElementCard& e : out_->elements) {
            if (e.has_ic)
                out_->warnings.push_back("Warning: IC= on " + e.name + " is used only with uic");
        }
    }
}

// Takes "name = value" in groups of three words and stores each before reading the next, so in
// ".param a = 2 b = {a*3}" b finds a and becomes 6.
void CardReader::param_card(const Card& c, Scope& scope) {
    const auto& t = c.tok;
    if (t.size() < 2) fail(c.at, "missing parameter in '.param'");
    for (size_t k = 1; k < t.size(); k += 3) {
        if (k + 1 >= t.size() || t[k + 1] != "=") fail(c.at, "missing '=' after '" + t[k] + "'");
        if (k + 2 >= t.size()) fail(c.at, "missing value for parameter '" + t[k] + "'");
        double v = 0.0;
        if (!std::isalpha(static_cast<unsigned char>(t[k][0])) && t[k][0] != '_') {
            fail(c.at, "bad parameter name '" + t[k] + "'");
        }
        // The global definition of a stepped parameter is passed over without evaluating it. The
        // test on the scope keeps a subcircuit's own parameter of the same name at its own value.
        if (&scope == &globals_ && overrides_.count(t[k])) continue;  // stepped
        v = value_of(t[k + 2], scope, c.at, ".param");
        scope.own[t[k]] = v;
    }
}

// ".func NAME(ARG, ...) [=] BODY", the body in braces, quotes or bare.
void CardReader::func_card(const Card& c) {
    // Parses the definition by hand from the second word alone, so the whole text after '.func'
    // must arrive there unsplit, blanks included.
    if (c.tok.size() < 2) fail(c.at, "missing function in '.func'");
    const std::string& t = c.tok[1];
    size_t i = 0;
    auto blanks = [&] {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    };
    // Returns an empty string when no letter, digit or underscore follows; both callers take that
    // as an error, which also keeps the argument loop from standing still.
    auto word = [&] {
        blanks();
        size_t b = i;
        while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_')) ++i;
        return t.substr(b, i - b);
    };
    UserFunc f;
    f.at = c.at;
    std::string name = word();
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        fail(c.at, "bad function name in '.func'");
    blanks();
    if (i >= t.size() || t[i] != '(') fail(c.at, "missing '(' after '" + name + "' in '.func'");
    ++i;
    for (;;) {
        blanks();
        // Tested before an argument is read, so a function with an empty list, "f()", is accepted.
        if (i < t.size() && t[i] == ')') break;
        std::string arg = word();
        if (arg.empty() || !std::isalpha(static_cast<unsigned char>(arg[0])))
            fail(c.at, "bad argument of '" + name + "' in '.func'");
        for (const std::string& old : f.args) {
            if (old == arg) fail(c.at, "argument '" + arg + "' of '" + name + "' given twice");
        }
        f.args.push_back(arg);
        blanks();
        // The comma is optional: "f(x y)" reads like "f(x, y)". The end of the text is checked
        // after it, so an open list is reported as a missing ')'.
        if (i < t.size() && t[i] == ',') ++i;
        if (i >= t.size()) fail(c.at, "missing ')' after the arguments of '" + name + "'");
    }
    ++i;
    blanks();
    if (i < t.size() && t[i] == '=') ++i;
    blanks();
    std::string body = t.substr(i);
    while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.pop_back();
    if (body.size() >= 2 &&
        ((body[0] == '{' && body.back() == '}') || (body[0] == '\'' && body.back() == '\''))) {
        body = body.substr(1, body.size() - 2);
    }
    if (body.empty()) fail(c.at, "missing body of '" + name + "' in '.func'");
    f.body = std::move(body);
    // emplace leaves an existing entry untouched and reports it, so one lookup both stores the
    // function and finds a duplicate.
    if (!funcs_.emplace(name, std::move(f)).second)
        fail(c.at, "function '" + name + "' defined twice");
}

// Tries braces, then a plain number, then a parameter name through the scope and its parents.
// is_number_like makes the same three tests without evaluating, so the two must change together.
double CardReader::value_of(const std::string& tok, const Scope& scope, const Origin& at,
                            const std::string& owner) {
    double v = 0.0;
    if (!tok.empty() && tok[0] == '{') return eval_braces(tok, scope, at);
    if (sim_parse_number(tok, &v)) return v;
    if (const double* p = scope.find(tok)) return *p;
    fail(at, "bad value '" + tok + "' in '" + owner + "'");
}

double CardReader::number(const Card& c, size_t i, const Scope& scope, const std::string& what) {
    if (i >= c.tok.size()) fail(c.at, "missing value in '" + what + "'");
    return value_of(c.tok[i], scope, c.at, what);
}

// Reads ".model NAME TYPE", optional parentheses, then "key = value" groups. Values are evaluated
// at once in the global scope, even for a model inside a subcircuit, so they see global parameters
// read so far and not those of an instance.
void CardReader::model_card(const Card& c) {
    const auto& t = c.tok;
    if (t.size() < 2) fail(c.at, "missing model name in '.model'");
    if (t.size() < 3) fail(c.at, "missing model type in '.model " + t[1] + "'");
    ModelCard m;
    m.name = t[1];
    m.kind = t[2];
    m.at = c.at;
    const DeviceRow* row = device_row_for_model(m.kind);
    if (!row) fail(c.at, "unknown model type '" + m.kind + "' in '.model " + m.name + "'");
    size_t k = 3;
    bool paren = k < t.size() && t[k] == "(";
    if (paren) ++k;
    // The level first, as it decides which parameters the model uses.
    int level = 1;
    for (size_t i = k; i + 2 < t.size(); ++i) {
        if (t[i] != "level" || t[i + 1] != "=") continue;
        double v = value_of(t[i + 2], globals_, c.at, ".model " + m.name);
        // The range is tested before the cast, which is undefined for a double that does not fit
        // an int. Whatever is not a whole number from 1 to 1000, such as 2.5, becomes 0 and is
        // then put to device_has_level.
        level = v >= 1 && v <= 1000 && v == std::floor(v) ? static_cast<int>(v) : 0;
        if (!device_has_level(*row, level)) {
            std::string levels = "1";
            for (int l = 2; l <= 9; ++l)
                if (device_has_level(*row, l)) levels += ", " + std::to_string(l);
            fail(c.at, "level " + t[i + 2] + " is not modelled (levels " + levels +
                           "), in '.model " + m.name + "'");
        }
    }
    for (; k < t.size(); k += 3) {
        if (t[k] == ")" && paren && k + 1 == t.size()) break;
        if (k + 1 >= t.size() || t[k + 1] != "=") fail(c.at, "missing '=' after '" + t[k] + "'");
        if (k + 2 >= t.size() || t[k + 2] == ")") {
            fail(c.at, "missing value for '" + t[k] + "' in '.model " + m.name + "'");
        }
        // Evaluated before the parameter is looked up, so a malformed value is an error even where
        // the model does not use the parameter.
        double v = value_of(t[k + 2], globals_, c.at, ".model " + m.name);
        // Parameters of other simulators' models that this one does not use: said once each.
        if (!device_knows_param(*row, t[k], level)) {
            std::string w = "Warning: model " + m.name + ": parameter " + t[k] + " not used";
            bool said = false;
            // Looks for the same text among the warnings, so a parameter given twice in one model
            // is mentioned once.
            for (const std::string& old : out_->warnings) said = said || old == w;
            if (!said) out_->warnings.push_back(w);
            continue;
        }
        // Two spellings of one parameter are stored under "cjo", so readers of the model need to
        // look for that key alone.
        std::string key = t[k] == "cj0" ? "cjo" : t[k];
        m.params[key] = v;
    }
    if (paren && (t.back() != ")")) fail(c.at, "missing ')' in '.model " + m.name + "'");
    for (const ModelCard& old : out_->models) {
        if (old.name == m.name) fail(c.at, "model '" + m.name + "' defined twice");
    }
    model_names_.insert(m.name);
    out_->models.push_back(std::move(m));
}

// Fills one AnalysisCard and appends it once all checks have passed. '.dc' is left to dc_card;
// whatever is not '.op', '.dc' or '.ac' is treated as '.tran', so run must send no other card
// here.
void CardReader::analysis_card(const Card& c) {
    const auto& t = c.tok;
    AnalysisCard a;
    a.at = c.at;
    const std::string& w = t[0];
    auto extra = [&](size_t n) {
        if (t.size() > n) fail(c.at, "extra value '" + t[n] + "' in '" + w + "'");
    };
    if (w == ".op") {
        a.kind = AnalysisKind::Op;
        extra(1);
    } else if (w == ".dc") {
        a = dc_card(c, [&](const std::string& tok) { return value_of(tok, globals_, c.at, w); });
    } else if (w == ".ac") {
        a.kind = AnalysisKind::Ac;
        if (t.size() < 2) fail(c.at, "missing value in '.ac'");
        if (t[1] == "dec") {
            a.sweep = Sweep::Dec;
        } else if (t[1] == "oct") {
            a.sweep = Sweep::Oct;
        } else if (t[1] == "lin") {
            a.sweep = Sweep::Lin;
        } else {
            fail(c.at, "unknown sweep type '" + t[1] + "' in '.ac' (dec, oct or lin)");
        }
        double n = number(c, 2, globals_, w);
        a.fstart = number(c, 3, globals_, w);
        a.fstop = number(c, 4, globals_, w);
        extra(5);
        if (n < 1 || n != std::floor(n) || n > 1e7) fail(c.at, "bad number of points in '.ac'");
        a.points = static_cast<int>(n);
        // The logarithmic sweeps need a start above zero, as the ratio below divides by it; a
        // linear sweep may start at 0.
        if (a.fstart <= 0 && a.sweep != Sweep::Lin) fail(c.at, "start frequency must be positive");
        if (a.fstart < 0 || a.fstop < a.fstart) fail(c.at, "stop frequency below start in '.ac'");
        // For 'oct' this is the number of octaves: 10 points each from 1 to 1024 Hz give 10 * 10 =
        // 100. The same measure serves 'dec', where it exceeds the number of decades and so bounds
        // the points from above.
        double span = a.sweep == Sweep::Lin ? 1.0 : std::log2(a.fstop / a.fstart);
        if (span * n > 1e7) fail(c.at, "too many points in '.ac'");
    } else {
        a.kind = AnalysisKind::Tran;
        std::vector<std::string> nums;
        for (size_t k = 1; k < t.size(); ++k) {
            // Both words set the same flag, and either must be the last on the card.
            if (t[k] == "uic" || t[k] == "noop") {
                a.uic = true;
                if (k + 1 < t.size()) fail(c.at, "extra value '" + t[k + 1] + "' in '.tran'");
            } else {
                nums.push_back(t[k]);
            }
        }
        if (nums.size() < 2) fail(c.at, "missing value in '.tran'");
        if (nums.size() > 4) fail(c.at, "extra value '" + nums[4] + "' in '.tran'");
        // Values left off the card stay 0: the output then starts at 0, and a tmax of 0 stands for
        // no limit given.
        double v[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < nums.size(); ++k) v[k] = value_of(nums[k], globals_, c.at, w);
        a.tstep = v[0], a.tstop = v[1], a.tstart = v[2], a.tmax = v[3];
        // A zero step, as other simulators take it: fifty points over the run.
        if (a.tstep == 0 && a.tstop > 0) a.tstep = a.tstop / 50;
        if (a.tstep <= 0) fail(c.at, "time step of '.tran' must be positive");
        if (a.tstart < 0 || a.tstop <= a.tstart)
            fail(c.at, "stop time of '.tran' must exceed start");
        if (a.tmax < 0) fail(c.at, "maximum step of '.tran' must be positive");
    }
    out_->analyses.push_back(std::move(a));
}

// "v(NODE)=VALUE ..." of .ic and .nodeset.
void CardReader::node_values(const Card& c, std::vector<NodeValue>& out) {
    const auto& t = c.tok;
    // One entry is six words, "v", "(", NODE, ")", "=", VALUE, so a shortened last entry fails the
    // first test. Node names are used as written, without a prefix, and "gnd" becomes "0" as in
    // Args::node.
    for (size_t k = 1; k < t.size(); k += 6) {
        if (k + 5 >= t.size() || t[k] != "v" || t[k + 1] != "(" || t[k + 3] != ")" ||
            t[k + 4] != "=") {
            fail(c.at, "expected v(NODE)=VALUE in '" + t[0] + "'");
        }
        std::string node = t[k + 2] == "gnd" ? "0" : t[k + 2];
        out.push_back({node, value_of(t[k + 5], globals_, c.at, t[0]), c.at});
    }
}

void CardReader::options_card(const Card& c) {
    const auto& t = c.tok;
    SimOptions& o = out_->options;
    for (size_t k = 1; k < t.size(); ++k) {
        const std::string& key = t[k];
        // Flags and option groups of other dialects ("post", "timeint") carry no value.
        if (k + 1 >= t.size() || t[k + 1] != "=") {
            out_->warnings.push_back("Warning: option " + key + " ignored");
            continue;
        }
        if (k + 2 >= t.size()) fail(c.at, "missing value for option '" + key + "'");
        const std::string& val = t[k + 2];
        k += 2;
        if (key == "method") {
            if (val == "gear") {
                o.gear = true;
            } else if (val == "trap" || val == "trapezoidal") {
                o.gear = false;
            } else {
                fail(c.at, "unknown integration method '" + val + "' (trap or gear)");
            }
            continue;
        }
        // Checked before the value is evaluated, so that an option of another dialect with a word
        // for its value gives a warning and not a "bad value" error.
        static const std::set<std::string> kOwn = {"reltol", "abstol", "vntol", "gmin",
                                                   "trtol",  "itl1",   "itl4",  "maxvalues",
                                                   "seed",   "temp",   "tnom"};
        if (!kOwn.count(key)) {
            out_->warnings.push_back("Warning: option " + key + " ignored");
            continue;
        }
        double v = value_of(val, globals_, c.at, ".options");
        // The range is part of each match, so a known option with a value out of range falls
        // through to the list at the end: "reltol = 0" passes this branch, matches no other and is
        // refused there.
        if (key == "reltol" && v > 0) {
            o.reltol = v;
        } else if (key == "abstol" && v > 0) {
            o.abstol = v;
        } else if (key == "vntol" && v > 0) {
            o.vntol = v;
        } else if (key == "gmin" && v >= 0) {
            o.gmin = v;
        } else if (key == "trtol" && v > 0) {
            o.trtol = v;
        } else if (key == "maxvalues" && v >= 1) {
            o.maxvalues = std::floor(v);
        } else if (key == "seed" && v >= 0 && v < 1.8e19) {
            // The bound lies below 2^64, about 1.845e19, so the seed still fits the unsigned
            // 64-bit cast in finish.
            o.seed = std::floor(v);
        } else if (key == "temp" && v > -273.15) {
            o.temp = v;
        } else if (key == "tnom" && v > -273.15) {
            o.tnom = v;
        } else if ((key == "itl1" || key == "itl4") && v >= 1 && v <= 10000) {
            (key == "itl1" ? o.itl1 : o.itl4) = static_cast<int>(v);
        } else if (key == "reltol" || key == "abstol" || key == "vntol" || key == "gmin" ||
                   key == "trtol" || key == "itl1" || key == "itl4" || key == "maxvalues" ||
                   key == "seed" || key == "temp" || key == "tnom") {
            fail(c.at, "bad value '" + val + "' for option '" + key + "'");
        } else {
            out_->warnings.push_back("Warning: option " + key + " ignored");
        }
    }
}

// Decides where an optional list of values ends. A word in braces counts without being evaluated,
// so an error inside it shows up in value_of.
bool is_number_like(const std::string& tok, const Scope& scope) {
    double v = 0;
    return (!tok.empty() && tok[0] == '{') || sim_parse_number(tok, &v) || scope.find(tok);
}

// Reads the source's words from i in free order and returns the index after the last one it used.
// A word it cannot place is an error, so it comes back with the end of the card.
size_t CardReader::source_spec(const std::vector<std::string>& t, size_t i, const Scope& scope,
                               const Card& c, ElementCard& e) {
    SourceSpec& s = e.src;
    // PWL's TD= and R=, inside its parentheses or after them.
    auto pwl_key = [&](size_t k) {
        // True after 'pwl' has been seen and not before, so "td = 1" ahead of the waveform is
        // reported as an unknown parameter.
        return s.wave == Wave::Pwl && k + 1 < t.size() && (t[k] == "r" || t[k] == "td") &&
               t[k + 1] == "=";
    };
    auto pwl_option = [&](size_t k) {
        const std::string& key = t[k];
        if (k + 2 >= t.size() || t[k + 2] == ")")
            fail(c.at, "missing value for '" + key + "' in '" + e.name + "'");
        double v = value_of(t[k + 2], scope, c.at, e.name);
        if (key == "td") {
            s.td = v;
        } else {
            s.repeat = true;
            s.repeat_from = v;
        }
        return k + 3;
    };
    while (i < t.size()) {
        const std::string& w = t[i];
        if (w == "dc") {
            if (i + 1 >= t.size()) fail(c.at, "missing value after 'dc' in '" + e.name + "'");
            s.dc = value_of(t[i + 1], scope, c.at, e.name);
            s.has_dc = true;
            i += 2;
        } else if (w == "ac") {
            ++i;
            // "ac" alone means a magnitude of 1. Up to two numbers after it are taken as magnitude
            // and phase, so in "ac 1 5" the 5 is a phase and not the DC value.
            s.ac_mag = 1.0;
            if (i < t.size() && is_number_like(t[i], scope))
                s.ac_mag = value_of(t[i++], scope, c.at, e.name);
            if (i < t.size() && is_number_like(t[i], scope))
                s.ac_phase = value_of(t[i++], scope, c.at, e.name);
        } else if (w == "sin" || w == "pulse" || w == "pwl" || w == "exp") {
            if (s.wave != Wave::None) fail(c.at, "second waveform '" + w + "' in '" + e.name + "'");
            s.wave = w == "sin"     ? Wave::Sin
                     : w == "pulse" ? Wave::Pulse
                     : w == "pwl"   ? Wave::Pwl
                                    : Wave::Exp;
            ++i;
            bool paren = i < t.size() && t[i] == "(";
            if (paren) ++i;
            // Without parentheses the values run on until a word that is not a number, so a DC
            // value after a bare waveform is counted among its arguments.
            while (i < t.size() && t[i] != ")" && is_number_like(t[i], scope)) {
                s.args.push_back(value_of(t[i++], scope, c.at, e.name));
            }
            while (paren && pwl_key(i)) i = pwl_option(i);
            if (paren) {
                if (i >= t.size()) fail(c.at, "missing ')' in '" + e.name + "'");
                if (t[i] != ")")
                    fail(c.at, "bad value '" + t[i] + "' in " + w + " of '" + e.name + "'");
                ++i;
            }
            size_t lo = 0, hi = 0;
            switch (s.wave) {
                case Wave::Sin:
                    lo = 2, hi = 6;  // the frequency defaults to 1 / TSTOP
                    break;
                case Wave::Pulse:
                    lo = 2, hi = 7;
                    break;
                case Wave::Exp:
                    lo = 2, hi = 6;
                    break;
                default:
                    lo = 2, hi = SIZE_MAX;
                    break;
            }
            // Counted before the pwl checks, which rely on at least one pair being present.
            if (s.args.size() < lo) fail(c.at, "missing value in " + w + " of '" + e.name + "'");
            if (s.args.size() > hi) fail(c.at, "extra value in " + w + " of '" + e.name + "'");
            if (s.wave == Wave::Pwl) {
                if (s.args.size() % 2) fail(c.at, "missing value in pwl of '" + e.name + "'");
                // Even places hold times. Equal neighbours are allowed and make a jump: "0 0 1 0 1
                // 5" goes from 0 to 5 at time 1.
                for (size_t k = 2; k < s.args.size(); k += 2) {
                    if (s.args[k] < s.args[k - 2])
                        fail(c.at, "pwl times of '" + e.name + "' go backwards");
                }
            }
        } else if (pwl_key(i)) {
            i = pwl_option(i);
        } else if (is_number_like(w, scope) && !s.has_dc) {
            s.dc = value_of(w, scope, c.at, e.name);
            s.has_dc = true;
            ++i;
        } else if (is_number_like(w, scope)) {
            fail(c.at, "extra value '" + w + "' in '" + e.name + "'");
        } else {
            fail(c.at, "unknown parameter '" + w + "' in '" + e.name + "'");
        }
    }
    if (s.repeat) {
        // The repeated part runs from R= to the last time: R= lies before it.
        const size_t n = s.args.size() / 2;
        // For pwl(0 0 1 5 2 0) there are n = 3 pairs and the last time is args[4] = 2, so r = 1
        // passes and r = 2 fails: the repeated part would have no length. The negated form refuses
        // NaN too.
        if (!(s.repeat_from >= s.args[0] && s.repeat_from < s.args[2 * (n - 1)]))
            fail(c.at, "r= of '" + e.name + "' must lie within its pwl times, before the last");
    }
    return i;
}

// The words of an element card after its nodes, as its kind's card reader sees them.
class CardReader::Args : public CardArgs {
  public:
    // Keeps references to the card, scope, prefix and pins, so it must not outlive the expand call
    // that makes it. first is the word after the nodes, where the cursor starts.
    Args(CardReader& r, const Card& c, const Scope& scope, const std::string& prefix,
         const std::map<std::string, std::string>& pins, const Subckt* inside, size_t first)
        : r_(r),
          c_(c),
          t_(c.tok),
          scope_(scope),
          prefix_(prefix),
          pins_(pins),
          inside_(inside),
          i_(first) {}
    bool done() const override { return i_ >= t_.size(); }
    // Neither this nor next checks the end, so done must be asked first; need does that itself and
    // names the missing word.
    const std::string& peek() const override { return t_[i_]; }
    const std::string& next() override { return t_[i_++]; }
    const std::string& need(const char* what) override {
        if (done()) fail(std::string("missing ") + what + " in '" + own() + "'");
        return next();
    }
    double value(const std::string& tok) override { return r_.value_of(tok, scope_, c_.at, own()); }
    bool number_like(const std::string& tok) const override { return is_number_like(tok, scope_); }
    // Expects the cursor on the '=' with the key already taken, and moves past the '=' and the
    // value.
    double keyval(const std::string& key) override {
        if (i_ + 1 >= t_.size() || t_[i_] != "=")
            fail("missing value for '" + key + "' in '" + own() + "'");
        double v = value(t_[i_ + 1]);
        i_ += 2;
        return v;
    }
    // Inside instance "x1", "v1" becomes "x1.v1" if the body defines v1; otherwise the name is
    // kept and means a top-level element.
    std::string local(const std::string& ref) const override {
        return inside_ && inside_->members.count(ref) ? prefix_ + ref : ref;
    }
    // source_spec keeps its own position, so the cursor is set from its result; without that the
    // words would be reported as extra.
    void source(ElementCard& e) override { i_ = r_.source_spec(t_, i_, scope_, c_, e); }
    [[noreturn]] void fail(const std::string& what) const override { r_.fail(c_.at, what); }
    const std::string& own() const override { return t_[0]; }
    // Ground comes first and is the same in every subcircuit. A pin then wins over a '.global'
    // node of the same name, and what remains is local: in "x1", with pin "in" tied to "a", "in"
    // gives "a" and "m" gives "x1.m".
    std::string node(const std::string& n) const override {
        if (n == "0" || n == "gnd") return "0";
        auto it = pins_.find(n);
        if (it != pins_.end()) return it->second;
        return r_.globals_nodes_.count(n) ? n : prefix_ + n;
    }
    bool is_model(const std::string& name) const override {
        return r_.model_names_.count(name) > 0;
    }
    std::shared_ptr<const Expr> expression(const std::string& tok) override {
        ExprNames names{[this](const std::string& n) { return node(n); },
                        [this](const std::string& n) { return local(n); }};
        return std::make_shared<const Expr>(compile_expr(tok, scope_, c_.at, names));
    }

  private:
    CardReader& r_;
    const Card& c_;
    const std::vector<std::string>& t_;
    const Scope& scope_;
    const std::string& prefix_;
    const std::map<std::string, std::string>& pins_;
    const Subckt* inside_;
    size_t i_;
};

// Adds one element to the flat list, or hands an 'x' card to instance, which calls back here for
// its body. The first letter picks the device row, which gives the number of nodes and the reader
// for the remaining words.
void CardReader::expand(const Card& c, const Scope& scope, const std::string& prefix,
                        const std::map<std::string, std::string>& pins, const Subckt* inside,
                        std::vector<std::string>& stack) {
    const std::vector<std::string>& t = c.tok;
    const std::string& own = t[0];
    char type = own[0];
    if (type == 'x') {
        instance(t, c, scope, prefix, pins, stack);
        return;
    }
    const DeviceRow* row = device_row(type);
    if (!row) fail(c.at, "unknown element '" + own + "'");
    const int nn = row->nodes;
    if (out_->elements.size() >= kMaxElements) fail(c.at, "circuit too large");
    ElementCard e;
    e.type = type;
    e.name = prefix + own;
    e.at = c.at;
    if (t.size() < 1 + static_cast<size_t>(nn)) fail(c.at, "missing node in '" + own + "'");
    Args args(*this, c, scope, prefix, pins, inside, 1 + nn);
    for (int k = 0; k < nn; ++k) {
        const std::string& n = t[1 + k];
        // Punctuation in a node's place means that too few nodes were given and the words after
        // them have moved up.
        if (n == "(" || n == ")" || n == "=") fail(c.at, "missing node in '" + own + "'");
        e.nodes.push_back(args.node(n));
    }
    row->read(args, e);
    // The reader must use up the card, so a mistyped or surplus word is an error and is not
    // dropped.
    if (!args.done()) fail(c.at, "extra value '" + args.peek() + "' in '" + own + "'");
    // A value whose reciprocal or products overflow, or that lost its precision, would surface
    // later as a singular matrix far from its cause.
    double mag = std::fabs(e.value);
    if (!std::isfinite(e.value) || (mag != 0.0 && (mag < 1e-300 || mag > 1e300))) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.3g", e.value);
        fail(c.at, std::string("value ") + buf + " of '" + own + "' is out of range");
    }
    out_->elements.push_back(std::move(e));
}

// Replaces an 'x' card by the elements of its subcircuit. Pins are tied to outer nodes, parameters
// get their own scope, and the body is expanded under a longer prefix, which may lead back here
// for inner instances.
void CardReader::instance(const std::vector<std::string>& t, const Card& c, const Scope& scope,
                          const std::string& prefix, const std::map<std::string, std::string>& pins,
                          std::vector<std::string>& stack) {
    const std::string& own = t[0];
    size_t end = t.size();
    // The first "key =" marks where nodes and name end. In "x1 a b amp gain = 10" end is 4, so the
    // name is word 3, "amp", and 4 - 2 = 2 nodes are given.
    for (size_t k = 1; k + 1 < t.size(); ++k) {
        if (t[k + 1] == "=") {
            end = k;
            break;
        }
    }
    if (end < t.size() && t[end - 1] == "params:") --end;
    if (end < 2) fail(c.at, "missing subcircuit name in '" + own + "'");
    const std::string& name = t[end - 1];
    auto it = subckts_.find(name);
    if (it == subckts_.end()) fail(c.at, "unknown subcircuit '" + name + "' in '" + own + "'");
    const Subckt& sc = it->second;
    size_t given = end - 2;
    if (given < sc.pins.size()) {
        fail(c.at, "missing node in '" + own + "': subcircuit '" + name + "' has " +
                       std::to_string(sc.pins.size()) + " pins");
    }
    if (given > sc.pins.size()) {
        fail(c.at, "extra node '" + t[1 + sc.pins.size()] + "' in '" + own + "': subcircuit '" +
                       name + "' has " + std::to_string(sc.pins.size()) + " pins");
    }
    // The stack holds the names now being expanded, so a subcircuit that reaches itself, directly
    // or through others, is caught at its second entry. Two instances side by side are fine, as
    // the first has left the stack.
    for (const std::string& s : stack) {
        if (s == name) fail(c.at, "subcircuit '" + name + "' calls itself");
    }
    if (stack.size() >= static_cast<size_t>(kMaxSubcktDepth))
        fail(c.at, "subcircuits nested too deeply");
    std::map<std::string, std::string> inner_pins;
    for (size_t k = 0; k < sc.pins.size(); ++k) {
        const std::string& n = t[1 + k];
        std::string outer;
        if (n == "0" || n == "gnd") {
            outer = "0";
        } else {
            auto p = pins.find(n);
            // Follows the same order as Args::node; a node must get the same name whether an
            // element or an instance mentions it. The names in pins are already flat, so nested
            // instances pass them on unchanged.
            outer = p != pins.end() ? p->second : globals_nodes_.count(n) ? n : prefix + n;
        }
        inner_pins[sc.pins[k]] = outer;
    }
    Scope inner;
    // The parent is the global scope and not the caller's, so a body sees nothing of the caller's
    // parameters except what the instance passes.
    inner.parent = &globals_;
    // Taken in the order written and stored at once, so a later default may use an earlier one.
    for (const auto& [k, v] : sc.defaults)
        inner.own[k] = value_of(v, inner, sc.at, ".subckt " + name);
    size_t k = end;
    if (k < t.size() && t[k] == "params:") ++k;
    for (; k < t.size(); k += 3) {
        bool known = false;
        for (const auto& d : sc.defaults) known = known || d.first == t[k];
        if (!known) fail(c.at, "unknown parameter '" + t[k] + "' of subcircuit '" + name + "'");
        if (k + 2 >= t.size() || t[k + 1] != "=")
            fail(c.at, "missing value for '" + t[k] + "' in '" + own + "'");
        // Evaluated in the caller's scope, so "w = {w}" passes the caller's w on to the
        // subcircuit's parameter of the same name.
        inner.own[t[k]] = value_of(t[k + 2], scope, c.at, own);
    }
    stack.push_back(name);
    // Inner names collect the path: an "r1" in "x2" inside "x1" becomes "x1.x2.r1".
    std::string inner_prefix = prefix + own + ".";
    for (const Card& b : sc.body) {
        // The body is worked through in order, so a '.param' here counts for the elements below
        // it; at the top level elements wait for the whole list.
        if (b.tok[0] == ".param") {
            param_card(b, inner);
        } else if (b.tok[0] == ".func") {
            // Functions are global wherever they stand, as models are.
        } else if (b.tok[0][0] == '.') {
            fail(b.at, "'" + b.tok[0] + "' inside a subcircuit");
        } else {
            expand(b, inner, inner_prefix, inner_pins, &sc, stack);
        }
    }
    stack.pop_back();
}

// Cards are stored in the order they stand, which must stay that way: apply_step pairs them with
// the point's values by position.
void CardReader::step_card(const Card& c) {
    StepSpec st = step_spec(
        c, [&](const std::string& tok) { return value_of(tok, globals_, c.at, ".step"); });
    if (out_->steps.size() >= 3) fail(c.at, "more than three '.step' cards");
    for (const StepSpec& old : out_->steps) {
        if (old.kind == st.kind && old.name == st.name)
            fail(c.at, "'" + st.name + "' stepped twice");
    }
    out_->steps.push_back(std::move(st));
}

void CardReader::mc_card(const Card& c) {
    double n = number(c, 1, globals_, ".mc");
    if (n < 1 || n != std::floor(n) || n > 100000) fail(c.at, "bad number of runs in '.mc'");
    out_->mc_runs = static_cast<int>(n);
    out_->mc_at = c.at;
}

// Junction devices whose models have no temperature rule keep their TNOM values at every
// temperature: said once per kind, naming its first element, when the temperature is swept.
void CardReader::warn_fixed_temperature(const Origin& at) {
    std::map<const DeviceRow*, std::pair<std::string, size_t>> fixed;
    // The map is ordered by pointer, which may differ between runs, so the kinds are also listed
    // in order of first appearance for a stable order of warnings.
    std::vector<const DeviceRow*> order;
    for (const ElementCard& e : out_->elements) {
        const DeviceRow* row = device_row(e.type);
        if (!row || !device_knows_param(*row, "is") || device_knows_param(*row, "tnom")) continue;
        auto [it, fresh] = fixed.try_emplace(row, e.name, 0);
        if (fresh) order.push_back(row);
        ++it->second.second;
    }
    for (const DeviceRow* row : order) {
        const auto& [name, count] = fixed[row];
        // The first element is named, so three of a kind read "(and 2 more)".
        std::string more = count > 1 ? " (and " + std::to_string(count - 1) + " more)" : "";
        warn(at, std::string("the ") + row->what + " " + name + more +
                     " stays at its TNOM values when 'temp' is stepped");
    }
}

// The step's temperature and source values, once every card is read.
void CardReader::apply_step() {
    // Parameter steps were dealt with through overrides_ before the cards were read; temperature
    // and sources are left. Running last, it replaces a temperature set by '.temp' or '.options'.
    if (!point_) return;
    for (size_t k = 0; k < out_->steps.size() && k < point_->values.size(); ++k) {
        const StepSpec& st = out_->steps[k];
        double v = point_->values[k];
        if (st.kind == StepKind::Temp) {
            out_->options.temp = v;
        } else if (st.kind == StepKind::Source) {
            bool found = false;
            for (ElementCard& e : out_->elements) {
                // The name must be the flattened one, such as "x1.v1", and belong to a voltage or
                // current source. Its DC value is replaced, while a waveform or AC part stays as
                // it is.
                if (e.name == st.name && (e.type == 'v' || e.type == 'i')) {
                    e.src.dc = v;
                    e.src.has_dc = true;
                    found = true;
                }
            }
            if (!found) fail(st.at, "unknown source '" + st.name + "' in '.step'");
        }
    }
    for (const SweepValue& v : point_->sweeps) {
        if (v.kind == StepKind::Temp) out_->options.temp = v.value;
    }
}

// Builds the Netlist from cards that it does not change, so the same LineReader can serve many
// points. Errors leave by SimError; the return value is true whenever it returns.
bool finish(const LineReader& lines, const StepPoint* point, Netlist* out) {
    out->title = lines.title;
    out->inputs = lines.inputs;
    if (point) out->step_values = point->values, out->mc_run = point->mc_run;
    std::mt19937_64 rng;
    std::mt19937_64* draws = nullptr;
    // The nominal netlist and run 0 get no generator, and the reader's scope then holds a null
    // pointer in its place.
    if (point && point->mc_run > 0) {
        // Each run draws from its own sequence, so runs on any thread give the same values.
        std::seed_seq seq{static_cast<unsigned long long>(lines.seed),
                          static_cast<unsigned long long>(point->mc_run)};
        rng.seed(seq);
        draws = &rng;
    }
    CardReader reader(out, point, draws);
    reader.run(lines.cards);
    return true;
}

}  // namespace
}  // namespace detail

namespace {

bool read_netlist(std::shared_ptr<detail::LineReader> lines, Netlist* out, std::string* error) {
    try {
        detail::finish(*lines, nullptr, out);
        // .options seed is known only now; every run draws from it.
        lines->seed = out->options.seed;
        // Keeping the cards is what makes netlist_restep possible; it is done after finish has
        // succeeded, so a netlist that failed has no source.
        out->source = std::move(lines);
        return true;
    } catch (const detail::SimError& e) {
        *error = e.msg;
        return false;
    }
}

}  // namespace

bool netlist_parse_text(const std::string& text, const std::string& name, bool allow_include,
                        Netlist* out, std::string* error) {
    *out = Netlist();
    auto lines = std::make_shared<detail::LineReader>();
    // Set before reading, as the caller decides whether text from memory may pull in files.
    lines->allow_include = allow_include;
    try {
        lines->read_text(text, name, true, 0);
    } catch (const detail::SimError& e) {
        *error = e.msg;
        return false;
    }
    return read_netlist(std::move(lines), out, error);
}

bool netlist_read(const std::string& path, Netlist* out, std::string* error) {
    *out = Netlist();
    auto lines = std::make_shared<detail::LineReader>();
    try {
        lines->read_file(path, nullptr, 0);
    } catch (const detail::SimError& e) {
        *error = e.msg;
        return false;
    }
    return read_netlist(std::move(lines), out, error);
}

// Builds a fresh Netlist for one point and shares the nominal one's cards. out must be a different
// object from nominal: it is cleared first, which would drop the very cards to be read.
bool netlist_restep(const Netlist& nominal, const StepPoint& point, Netlist* out,
                    std::string* error) {
    *out = Netlist();
    if (!nominal.source) {
        *error = "netlist_restep: Internal Error: no cards";
        return false;
    }
    try {
        detail::finish(*nominal.source, &point, out);
        out->source = nominal.source;
        return true;
    } catch (const detail::SimError& e) {
        *error = e.msg;
        return false;
    }
}

}  // namespace korva
