/*
 * Writes a measurement request as the command lines that carry it out. measure_complete comes
 * first: it sets the span from the cursors or the view and tidies the expressions. measure_lines
 * then checks the request and builds the text through Lines, which holds the shared command head,
 * the span and the result name. Helper results are written before the lines that refer to them by
 * name, so the order of the returned lines matters.
 */
#include "frontend/records/measure_panel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

// The name doubles as the result's name when the request gives none, so it has to pass plain_word.
struct KindText {
    MeasureKind kind;
    const char* name;
    const char* label;
};

// clang-format off
constexpr KindText kKinds[] = {
    {MeasureKind::RiseTime,   "rise_time",   "Rise time"},
    {MeasureKind::FallTime,   "fall_time",   "Fall time"},
    {MeasureKind::Delay,      "delay",       "Delay at 50 %"},
    {MeasureKind::Overshoot,  "overshoot",   "Overshoot (%)"},
    {MeasureKind::Undershoot, "undershoot",  "Undershoot (%)"},
    {MeasureKind::Period,     "period",      "Period"},
    {MeasureKind::Frequency,  "frequency",   "Frequency"},
    {MeasureKind::PulseWidth, "pulse_width", "Pulse width"},
    {MeasureKind::Bandwidth,  "bandwidth",   "-3 dB bandwidth"},
    {MeasureKind::UnityGain,  "unity_gain",  "Phase margin frequency (0 dB)"},
    {MeasureKind::Min,        "minimum",     "Minimum"},
    {MeasureKind::Max,        "maximum",     "Maximum"},
    {MeasureKind::PeakToPeak, "peak_to_peak", "Peak to peak"},
    {MeasureKind::Average,    "average",     "Average"},
    {MeasureKind::Rms,        "rms_value",   "RMS"},
};
// clang-format on

const KindText& text_of(MeasureKind kind) {
    for (const KindText& k : kKinds)
        if (k.kind == kind) return k;
    // A kind without a row falls back to the first one, so callers always get a valid name and
    // label.
    return kKinds[0];
}

std::string number(double v) {
    char buf[40];
    // Nine significant digits, in exponent form where that is shorter; the longest such text fits
    // the buffer easily.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

bool plain_word(const std::string& w) {
    // The name is pasted into command text, where a blank or an operator would split it. The cast
    // matters because the character tests are undefined for negative char values.
    if (w.empty() || !(std::isalpha(static_cast<unsigned char>(w[0])) || w[0] == '_')) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Builds the lines of one request.
class Lines {
  public:
    Lines(const MeasureRequest& r, std::string name) : name_(std::move(name)) {
        // Each part brings its own leading blank, so the span can be appended to a command
        // directly and adds nothing when no bounds are set. From 0.001 to 0.002 becomes "
        // from=0.001 to=0.002".
        if (r.from) span_ += " from=" + number(*r.from);
        if (r.to) span_ += " to=" + number(*r.to);
        head_ = r.analysis.empty() ? "meas " : "meas " + r.analysis + " ";
    }
    std::vector<std::string> out;

    // meas NAME KIND EXPR over the span.
    void stat(const std::string& name, const char* kind, const std::string& expr) {
        out.push_back(head_ + name + " " + kind + " " + expr + span_);
    }
    // The extremes of expr as NAME_lo and NAME_hi, and the level pct % between them.
    std::string level(const std::string& tag, const std::string& expr, double pct) {
        // Written once per tag: a rise time asks for two levels of the same curve, yet its
        // extremes are measured only once.
        if (!extremes_of_.count(tag)) {
            stat(name_ + tag + "_lo", "min", expr);
            stat(name_ + tag + "_hi", "max", expr);
            extremes_of_.insert(tag);
        }
        const std::string lo = name_ + tag + "_lo", hi = name_ + tag + "_hi";
        // The level stays a formula over the measured names, worked out when the commands run. For
        // 10 % the factor is 0.1, so extremes of 0 and 5 put the level at 0.5. The text holds no
        // blanks and stands as one word after val=.
        return lo + "+" + number(pct / 100) + "*(" + hi + "-" + lo + ")";
    }
    // trig EXPR val=A EDGE1 targ EXPR2 val=B EDGE2, both searched within the span.
    void edges(const std::string& name, const std::string& e1, const std::string& v1,
               const char* edge1, const std::string& e2, const std::string& v2, const char* edge2) {
        out.push_back(head_ + name + " trig " + e1 + " val=" + v1 + " " + edge1 + span_ + " targ " +
                      e2 + " val=" + v2 + " " + edge2 + span_);
    }
    void derived(const std::string& formula) {
        out.push_back("let " + name_ + " = " + formula);
        out.push_back("print " + name_);
    }
    const std::string& span() const { return span_; }
    const std::string& head() const { return head_; }

  private:
    std::string name_;
    std::string span_;
    std::string head_;
    // Tags whose _lo and _hi lines are already in out.
    std::set<std::string> extremes_of_;
};

}  // namespace

const char* measure_default_name(MeasureKind kind) { return text_of(kind).name; }
const char* measure_label(MeasureKind kind) { return text_of(kind).label; }

namespace {

std::string trimmed(const std::string& t) {
    const std::size_t a = t.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(" \t") + 1 - a);
}

// The argument of an outer db( ... ) that spans the whole expression; the expression otherwise.
std::string without_db(const std::string& e) {
    // Five characters is the shortest form with an argument, as in db(x). The match is
    // case-sensitive.
    if (e.size() < 5 || e.compare(0, 3, "db(") != 0 || e.back() != ')') return e;
    int depth = 0;
    // Starts at the opening bracket of db(, so a depth of 0 before the last character means that
    // the first term ends early.
    for (std::size_t i = 2; i < e.size(); i++) {
        if (e[i] == '(') depth++;
        if (e[i] == ')' && --depth == 0 && i + 1 != e.size()) return e;  // db(a)-db(b)
    }
    // Drops the three leading characters and the closing bracket: db(v(out)) has ten characters
    // and leaves the six of v(out).
    return e.substr(3, e.size() - 4);
}

}  // namespace

bool measure_complete(MeasureRequest& r, MeasureSpan span, const MeasureSources& src,
                      std::string* error) {
    // Cleared first, so a request used again does not carry an earlier span, even when this call
    // fails.
    r.from.reset();
    r.to.reset();
    if (span == MeasureSpan::Cursors) {
        if (!src.cursor_a || !src.cursor_b) {
            if (error) *error = "place both cursors first (Axis > Cursors, or the keys a and b)";
            return false;
        }
        // The cursors may have been placed in either order, while from has to be the lower bound.
        r.from = std::min(*src.cursor_a, *src.cursor_b);
        r.to = std::max(*src.cursor_a, *src.cursor_b);
    } else if (span == MeasureSpan::View && src.view_low && src.view_high) {
        // Used only when both ends of the view are known; otherwise the request still succeeds,
        // with no span set.
        r.from = *src.view_low;
        r.to = *src.view_high;
    }
    r.expr = trimmed(r.expr);
    r.target = trimmed(r.target);
    if (r.kind == MeasureKind::Bandwidth || r.kind == MeasureKind::UnityGain) {
        // measure_lines wraps these expressions in db( ) itself, so one that is already in
        // decibels would be converted twice.
        r.expr = without_db(r.expr);
        // Replaces whatever analysis the request named, since both kinds look for a frequency.
        r.analysis = "ac";
    }
    return true;
}

std::vector<std::string> measure_lines(const MeasureRequest& r, std::string* error) {
    // Every refusal returns an empty list; the reason is stored only if the caller passed
    // somewhere to put it.
    auto refuse = [error](const char* why) {
        if (error) *error = why;
        return std::vector<std::string>{};
    };
    const std::string name = r.name.empty() ? measure_default_name(r.kind) : r.name;
    if (!plain_word(name)) return refuse("the name must be a plain word (letters, digits, _)");
    if (r.expr.find_first_not_of(" \t") == std::string::npos) return refuse("no curve to measure");
    const std::string& e = r.expr;
    Lines l(r, name);
    switch (r.kind) {
        case MeasureKind::RiseTime:
        case MeasureKind::FallTime: {
            // Stated as what must hold and then negated, so a NaN level is refused too.
            if (!(r.low_percent > 0 && r.low_percent < r.high_percent && r.high_percent < 100))
                return refuse("the levels must lie between 0 and 100 %, the low one first");
            // These calls also write the lines that measure the extremes, so they have to come
            // before edges(), which uses the names.
            const std::string lo = l.level("", e, r.low_percent);
            const std::string hi = l.level("", e, r.high_percent);
            // A rise runs from the low level to the high one, and a fall the other way round, so
            // the levels trade places.
            if (r.kind == MeasureKind::RiseTime)
                l.edges(name, e, lo, "rise=1", e, hi, "rise=1");
            else
                l.edges(name, e, hi, "fall=1", e, lo, "fall=1");
            break;
        }
        case MeasureKind::Delay: {
            if (r.target.find_first_not_of(" \t") == std::string::npos)
                return refuse("a delay needs a second curve");
            // Each curve gets its own tag, because the 50 % level depends on that curve's own
            // extremes; one shared tag would reuse the first curve's for the second.
            const std::string a = l.level("_a", e, 50), b = l.level("_b", r.target, 50);
            l.edges(name, e, a, "cross=1", r.target, b, "cross=1");
            break;
        }
        case MeasureKind::Overshoot:
        case MeasureKind::Undershoot: {
            // Both bounds are needed because the start and end values of the step are read exactly
            // there.
            if (!r.from || !r.to)
                return refuse("an overshoot needs the span of a step: place both cursors");
            const bool over = r.kind == MeasureKind::Overshoot;
            l.stat(name + "_peak", over ? "max" : "min", e);
            l.out.push_back(l.head() + name + "_start find " + e + " at=" + number(*r.from));
            l.out.push_back(l.head() + name + "_end find " + e + " at=" + number(*r.to));
            const std::string peak = name + "_peak", start = name + "_start", end = name + "_end";
            // For an overshoot with start 0, end 5 and peak 5.5 the formula gives 100 * 0.5 / 5 =
            // 10 %.
            l.derived(over ? "100*(" + peak + "-" + end + ")/(" + end + "-" + start + ")"
                           : "100*(" + end + "-" + peak + ")/(" + end + "-" + start + ")");
            break;
        }
        case MeasureKind::Period:
        case MeasureKind::Frequency: {
            const std::string mid = l.level("", e, 50);
            if (r.kind == MeasureKind::Period) {
                l.edges(name, e, mid, "rise=1", e, mid, "rise=2");
            } else {
                // The period goes under a helper name, leaving the plain name for its inverse: 2
                // ms between the first two rising crossings gives 500.
                l.edges(name + "_period", e, mid, "rise=1", e, mid, "rise=2");
                l.derived("1/" + name + "_period");
            }
            break;
        }
        case MeasureKind::PulseWidth: {
            const std::string mid = l.level("", e, 50);
            l.edges(name, e, mid, "rise=1", e, mid, "fall=1");
            break;
        }
        case MeasureKind::Bandwidth:
            l.stat(name + "_ref", "max", "db(" + e + ")");
            // The reference is the maximum in decibels, so a peak of 20 dB looks for the first
            // fall through 17 dB. It has to be measured before this line can use it.
            l.out.push_back(l.head() + name + " when db(" + e + ")=" + name + "_ref-3 fall=1" +
                            l.span());
            break;
        case MeasureKind::UnityGain:
            l.out.push_back(l.head() + name + " when db(" + e + ")=0 fall=1" + l.span());
            // Reads the phase at the frequency the line above has just found, so the two cannot
            // change places.
            l.out.push_back(l.head() + name + "_phase find ph(" + e + ") at=" + name);
            break;
        // From here on one built-in statistic answers the request, with no helper results.
        case MeasureKind::Min:
            l.stat(name, "min", e);
            break;
        case MeasureKind::Max:
            l.stat(name, "max", e);
            break;
        case MeasureKind::PeakToPeak:
            l.stat(name, "pp", e);
            break;
        case MeasureKind::Average:
            l.stat(name, "avg", e);
            break;
        case MeasureKind::Rms:
            l.stat(name, "rms", e);
            break;
    }
    return l.out;
}
