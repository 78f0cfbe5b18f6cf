// Control cards of the netlist reader that shape the results rather than the circuit: what is
// written (.save, .probe) and what is swept (.step).
#include <cmath>

#include "sim/netlist_internal.h"
#include "sim/number.h"

namespace korva::detail {
namespace {

// Ranges are checked against these limits before any value is stored; a list is checked once it
// has been collected.
constexpr size_t kMaxStepValues = 100'000;
constexpr size_t kMaxDcValues = 10'000'000;

// save_card skips these words wherever they stand alone, so '.save tran out' saves only v(out). A
// node with such a name has to be written in brackets, as in v(op), because the bracketed form
// takes in its words before this test sees them.
bool is_analysis_word(const std::string& w) {
    return w == "tran" || w == "ac" || w == "dc" || w == "op" || w == "noise";
}

// Values from start to stop: by incr, or n a decade or octave; card names the card in messages.
std::vector<double> sweep_values(const Card& c, const std::string& card, size_t most,
                                 const std::string& spacing, double start, double stop, double by) {
    std::vector<double> v;
    auto fail = [&](const std::string& what) { throw SimError{where(c.at) + what}; };
    const std::string in = " in '" + card + "'";
    if (spacing == "lin") {
        // Must come before the division by the step below.
        if (by == 0) fail("zero step" + in);
        // The product is negative only when the step's sign opposes the direction, so 5 to 0 needs
        // a negative step. With start equal to stop it is zero, and the sweep has one value.
        if ((stop - start) * by < 0) fail("step of '" + card + "' goes away from stop");
        // The small addition keeps the end point when division rounds low: 0 to 0.3 by 0.1 gives
        // 2.9999999999999996, which would floor to 2 and lose 0.3.
        double n = std::floor((stop - start) / by + 1e-9);
        // Written as a negated comparison so that NaN fails too; it has to precede the cast to
        // long, which is undefined for values out of range.
        if (!(n + 1 <= double(most))) fail("too many values" + in);
        // Each value is computed from its index, so rounding errors do not add up along the sweep.
        for (long k = 0; k <= static_cast<long>(n); ++k) v.push_back(start + k * by);
        return v;
    }
    if (!(start > 0) || !(stop > 0))
        fail("'" + card + " " + spacing + "' needs positive start and stop");
    // NaN is refused here as well, since it differs from its own floor.
    if (by < 1 || by != std::floor(by)) fail("bad number of points" + in);
    double base = spacing == "dec" ? 10.0 : 2.0;
    // Length of the sweep in decades or octaves, negative when it runs downwards. From 1 to 1000
    // with 'dec' and 10 points it is about 3, so n becomes 30 and 31 values come out.
    double span = std::log(stop / start) / std::log(base);
    double n = std::floor(std::fabs(span) * by + 1e-9);
    if (!(n + 1 <= double(most))) fail("too many values" + in);
    double dir = span < 0 ? -1.0 : 1.0;
    // The grid is anchored at start, and stop appears only if it falls on it: 1 to 50 at one point
    // a decade gives 1 and 10.
    for (long k = 0; k <= static_cast<long>(n); ++k)
        v.push_back(start * std::pow(base, dir * double(k) / by));
    return v;
}

bool is_spacing(const std::string& w) { return w == "lin" || w == "dec" || w == "oct"; }

bool is_value_word(const std::string& w) {
    double v = 0.0;
    // A brace expression is recognised by its first character alone; its contents are not
    // evaluated here.
    return !w.empty() && (w[0] == '{' || sim_parse_number(w, &v));
}

}  // namespace

void save_card(const Card& c, Netlist* out) {
    const std::vector<std::string>& t = c.tok;
    for (size_t k = 1; k < t.size(); ++k) {
        const std::string& w = t[k];
        if (is_analysis_word(w)) continue;
        // Without a bracket after it, 'v' or 'i' is an ordinary node name and ends up as v(v) or
        // v(i) below.
        if ((w == "v" || w == "i") && k + 1 < t.size() && t[k + 1] == "(") {
            std::string name = w + "(";
            size_t j = k + 2;
            // The tokenizer dropped the comma, so it is put back between names: the words v ( a b
            // ) become "v(a,b)".
            for (bool first = true; j < t.size() && t[j] != ")"; ++j, first = false) {
                name += (first ? "" : ",") + t[j];
            }
            if (j >= t.size()) throw SimError{where(c.at) + "missing ')' in '" + t[0] + "'"};
            out->saves.push_back({name + ")", c.at});
            // Leaves k on the ')' so that the loop's own increment moves past it.
            k = j;
        } else if (w == "(" || w == ")" || w == "=") {
            throw SimError{where(c.at) + "unexpected '" + w + "' in '" + t[0] + "'"};
        } else if (w == "all" || w[0] == '@') {
            out->saves.push_back({w, c.at});
        } else {
            out->saves.push_back({"v(" + w + ")", c.at});
        }
    }
}

FourSpec four_card(const Card& c, const std::function<double(const std::string&)>& number) {
    FourSpec f;
    f.at = c.at;
    if (c.tok.size() < 2) throw SimError{where(c.at) + "missing frequency in '.four'"};
    f.freq = number(c.tok[1]);
    if (!(f.freq > 0)) throw SimError{where(c.at) + "frequency of '.four' must be positive"};
    // The outputs follow the grammar of .save, so save_card parses them into a scratch netlist and
    // only the names are kept. The substitute card keeps '.four' as word 0, which save_card skips
    // and quotes in its errors.
    Netlist names;
    Card rest{c.at, {".four"}};
    rest.tok.insert(rest.tok.end(), c.tok.begin() + 2, c.tok.end());
    save_card(rest, &names);
    for (const SaveSpec& s : names.saves) f.outputs.push_back(s.name);
    // Reached also when the words after the frequency are all analysis names, which save_card
    // passes over.
    if (f.outputs.empty()) throw SimError{where(c.at) + "missing output in '.four'"};
    return f;
}

StepSpec step_spec(const Card& c, const std::function<double(const std::string&)>& number) {
    const std::vector<std::string>& t = c.tok;
    auto fail = [&](const std::string& what) { throw SimError{where(c.at) + what}; };
    StepSpec st;
    st.at = c.at;
    std::string spacing = "lin";
    size_t k = 1;
    bool named = false;
    // Spacing words may precede the swept quantity; the loop stops once that quantity is named,
    // leaving k on the word after it.
    while (k < t.size() && !named) {
        const std::string& w = t[k++];
        if (w == "lin" || w == "dec" || w == "oct") {
            spacing = w;
        } else if (w == "param") {
            if (k >= t.size()) fail("missing parameter name in '.step'");
            st.kind = StepKind::Param;
            st.name = t[k++];
            named = true;
        } else if (w == "temp") {
            st.kind = StepKind::Temp;
            st.name = "temp";
            named = true;
        } else if (w[0] == 'v' || w[0] == 'i') {
            // Only the first letter is tested here, after the keywords have had their turn;
            // whether such a source exists is not checked in this function.
            st.kind = StepKind::Source;
            st.name = w;
            named = true;
        } else {
            fail("unknown sweep '" + w + "' in '.step' (param NAME, temp or a source)");
        }
    }
    if (!named) fail("missing sweep in '.step'");
    // A spacing word after the name overrides one before it.
    if (k < t.size() && (t[k] == "lin" || t[k] == "dec" || t[k] == "oct")) spacing = t[k++];
    if (k < t.size() && t[k] == "list") {
        // A list runs to the end of the card and ignores the spacing.
        for (++k; k < t.size(); ++k) st.values.push_back(number(t[k]));
        if (st.values.empty()) fail("missing value in '.step'");
        if (st.values.size() > kMaxStepValues) fail("too many values in '.step'");
        return st;
    }
    // Exactly three words must remain: start, stop, and the step or the points per decade or
    // octave.
    if (k + 3 > t.size()) fail("missing value in '.step'");
    if (k + 3 < t.size()) fail("extra value '" + t[k + 3] + "' in '.step'");
    st.values = sweep_values(c, ".step", kMaxStepValues, spacing, number(t[k]), number(t[k + 1]),
                             number(t[k + 2]));
    return st;
}

AnalysisCard dc_card(const Card& c, const std::function<double(const std::string&)>& number) {
    const std::vector<std::string>& t = c.tok;
    auto fail = [&](const std::string& what) { throw SimError{where(c.at) + what}; };
    AnalysisCard a;
    a.at = c.at;
    a.kind = AnalysisKind::Dc;
    size_t k = 1;
    while (k < t.size()) {
        // Tested before a further sweep is parsed, so anything after two complete sweeps is an
        // error.
        if (a.dc.size() == 2) fail("extra value '" + t[k] + "' in '.dc'");
        DcSweepSpec d;
        std::string spacing = "lin";
        if (is_spacing(t[k])) spacing = t[k++];
        if (k >= t.size()) fail("missing sweep in '.dc'");
        if (t[k] == "param") {
            if (++k >= t.size()) fail("missing parameter name in '.dc'");
            d.kind = StepKind::Param;
            d.name = t[k++];
        } else if (t[k] == "temp") {
            d.kind = StepKind::Temp;
            d.name = "temp";
            ++k;
        } else if (is_value_word(t[k])) {
            fail("missing sweep before '" + t[k] + "' in '.dc'");
        } else {
            // Any other word is taken as a source name, and d.kind keeps its initial value.
            d.name = t[k++];
        }
        if (k < t.size() && is_spacing(t[k])) spacing = t[k++];
        if (k < t.size() && t[k] == "list") {
            // The list ends at the first word that is not a value, which lets a second sweep
            // follow, as in 'v1 list 0 1 v2 0 5 1'.
            for (++k; k < t.size() && is_value_word(t[k]); ++k) d.values.push_back(number(t[k]));
            if (d.values.empty()) fail("missing value in '.dc'");
            if (d.values.size() > kMaxDcValues) fail("too many values in '.dc'");
        } else {
            // Surplus words are not an error here, as they may start the second sweep. In 'v1 0 5
            // 1 7' the 7 is refused on the next pass for having no sweep before it.
            if (k + 3 > t.size()) fail("missing value in '.dc'");
            d.values = sweep_values(c, ".dc", kMaxDcValues, spacing, number(t[k]), number(t[k + 1]),
                                    number(t[k + 2]));
            k += 3;
        }
        // Kind and name must both match, so a parameter called temp can be swept along with the
        // temperature.
        for (const DcSweepSpec& old : a.dc) {
            if (old.kind == d.kind && old.name == d.name)
                fail("'.dc' sweeps '" + d.name + "' twice");
        }
        a.dc.push_back(std::move(d));
    }
    if (a.dc.empty()) fail("missing value in '.dc'");
    return a;
}

AnalysisCard sens_card(const Card& c, std::vector<std::string>* warnings) {
    const std::vector<std::string>& t = c.tok;
    auto fail = [&](const std::string& what) { throw SimError{where(c.at) + what}; };
    AnalysisCard a;
    a.at = c.at;
    a.kind = AnalysisKind::Sens;
    // The reader made words of the brackets and the comma.
    if (t.size() < 4 || (t[1] != "v" && t[1] != "i") || t[2] != "(")
        fail("missing output 'v(NODE)' or 'i(SOURCE)' in '.sens'");
    // Words 0 to 3 are the card name, v or i, '(' and the first name, so 4 is either a reference
    // node or the ')'.
    size_t k = 4;
    if (t[1] == "i") {
        a.out_branch = t[3];
    } else {
        // Ground is stored as "0" whichever way the card spells it.
        a.out_node = t[3] == "gnd" ? "0" : t[3];
        a.ref_node = "0";
        if (k < t.size() && t[k] != ")") a.ref_node = t[k] == "gnd" ? "0" : t[k], ++k;
    }
    if (k >= t.size() || t[k] != ")") fail("missing ')' in '.sens'");
    // Only DC sensitivities are computed: a card asking for AC ones gets those, and is told.
    if (++k < t.size() && t[k] == "dc") ++k;
    if (k < t.size()) {
        // Built by hand because where() begins its text with "Error: ".
        warnings->push_back("Warning: " + c.at.file_name() + ":" + std::to_string(c.at.line) +
                            ": '.sens' computes DC sensitivities only: '" + t[k] +
                            "' and what follows ignored");
    }
    return a;
}

AnalysisCard small_signal_card(const Card& c,
                               const std::function<double(const std::string&)>& number) {
    const std::vector<std::string>& t = c.tok;
    const std::string& w = t[0];
    auto fail = [&](const std::string& what) { throw SimError{where(c.at) + what}; };
    AnalysisCard a;
    a.at = c.at;
    // Every card name other than '.noise' is handled as a transfer function card.
    a.kind = w == ".noise" ? AnalysisKind::Noise : AnalysisKind::Tf;
    // The output: v(out) or v(out,ref) (the reader made words of the brackets and comma).
    size_t k = 1;
    if (k + 2 >= t.size() || t[k] != "v" || t[k + 1] != "(")
        fail("missing output 'v(NODE)' in '" + w + "'");
    a.out_node = t[k + 2];
    a.ref_node = "0";
    k += 3;
    // Without a second name the reference stays at ground, "0".
    if (k < t.size() && t[k] != ")") a.ref_node = t[k++];
    if (k >= t.size() || t[k] != ")") fail("missing ')' in '" + w + "'");
    ++k;
    if (a.out_node == "gnd") a.out_node = "0";
    if (a.ref_node == "gnd") a.ref_node = "0";
    if (k >= t.size()) fail("missing input source in '" + w + "'");
    a.input = t[k++];
    if (a.kind == AnalysisKind::Tf) {
        if (k < t.size()) fail("extra value '" + t[k] + "' in '.tf'");
        return a;
    }
    if (k >= t.size()) fail("missing value in '.noise'");
    const std::string& sweep = t[k++];
    if (sweep == "dec") {
        a.sweep = Sweep::Dec;
    } else if (sweep == "oct") {
        a.sweep = Sweep::Oct;
    } else if (sweep == "lin") {
        a.sweep = Sweep::Lin;
    } else {
        fail("unknown sweep type '" + sweep + "' in '.noise' (dec, oct or lin)");
    }
    if (k + 3 > t.size()) fail("missing value in '.noise'");
    double n = number(t[k]);
    a.fstart = number(t[k + 1]);
    a.fstop = number(t[k + 2]);
    k += 3;
    // Still evaluated, so that a malformed value can be reported, but the result is dropped.
    if (k < t.size()) number(t[k++]);  // points per summary: the summary is not printed
    if (k < t.size()) fail("extra value '" + t[k] + "' in '.noise'");
    // The upper bound also keeps the cast to int in range.
    if (n < 1 || n != std::floor(n) || n > 1e7) fail("bad number of points in '.noise'");
    a.points = static_cast<int>(n);
    if (a.fstart <= 0) fail("start frequency must be positive");
    // Equal frequencies are accepted.
    if (a.fstop < a.fstart) fail("stop frequency below start in '.noise'");
    // For 'lin' n is the total count, so the factor is 1. Otherwise the span is in octaves, which
    // for 'dec' overstates the total: 1 to 1000 at 10 points a decade counts as about 100, not 30,
    // so the limit bites earlier.
    double span = a.sweep == Sweep::Lin ? 1.0 : std::log2(a.fstop / a.fstart);
    if (span * n > 1e7) fail("too many points in '.noise'");
    return a;
}

}  // namespace korva::detail
