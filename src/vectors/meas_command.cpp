// The meas command: reads its keyword form, evaluates the expressions it names, measures with
// the routines of measure.cpp and stores the value as a one-point vector of the current plot.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "interp/keywords.h"
#include "interp/variables.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/evaluate.h"
#include "vectors/measure.h"
#include "vectors/parse.h"

namespace {

// The option words a part of the command may carry: key=value, key = value, key= value.
const char* const kKeys[] = {"from", "to", "at", "val", "rise", "fall", "cross"};

// The match is on the whole word and its case, so "From" or "values" is no option word and
// read_section leaves it in the expression.
bool is_key(const std::string& word) {
    for (const char* k : kKeys)
        if (word == k) return true;
    return false;
}

// One part of the command: the words of its expression and its options.
struct Section {
    // The words that are no options, in their order and joined by single blanks; empty when the
    // part holds options only.
    std::string expr;
    // Option word to its raw text, not yet evaluated. read_section refuses a second entry for the
    // same key, so one part cannot carry two levels or two limits.
    std::map<std::string, std::string> options;
};

// Yields false so that a bool routine can end with "return bad_syntax(s)"; routines that yield an
// optional call it and then return nullopt.
bool bad_syntax(Session& s) {
    out_errorf(s, s.cp.err_stream, "Error: bad meas syntax\n");
    return false;
}

// Sorts the words from begin up to but not including end into options and expression. In "v(1) val
// = 0.5 rise=2" the first word goes to expr, "val" takes its value two words further on, and
// "rise" has its value in the same word. The bound end also stops the value search, so a trig part
// cannot take the word "targ" as a value.
bool read_section(Session& s, const WordList& words, std::size_t begin, std::size_t end,
                  Section* out) {
    for (std::size_t i = begin; i < end; i++) {
        const std::string& w = words[i].text;
        const std::size_t eq = w.find('=');
        std::string key = eq == std::string::npos ? w : w.substr(0, eq);
        std::string value;
        // Only a known key makes key=value an option. A word such as "v(1)=0.5" stays whole in the
        // expression, where split_level later finds its level for the when form.
        if (eq != std::string::npos && eq > 0 && is_key(key)) {
            value = w.substr(eq + 1);
        } else if (eq == std::string::npos && is_key(w) && i + 1 < end &&
                   words[i + 1].text.rfind('=', 0) == 0) {
            // The next word begins with "=": what follows the sign is the value, and i moves on so
            // that the word is not read again as part of the expression. A lone "=" gives an empty
            // value here.
            value = words[++i].text.substr(1);
        } else {
            if (!out->expr.empty()) out->expr += ' ';
            out->expr += w;
            continue;
        }
        // Reached with an empty value by "val= 0.5" and "val = 0.5" alike; the word after is then
        // the value, and a part that ends here is a syntax error.
        if (value.empty()) {
            if (i + 1 >= end) return bad_syntax(s);
            value = words[++i].text;
        }
        if (out->options.count(key)) return bad_syntax(s);
        out->options[key] = value;
    }
    return true;
}

// The first value (its real part) of an expression: a number, or an expression of vectors.
std::optional<double> number_of(Session& s, const std::string& text) {
    ParseNodePtr roots = parse_expressions_text(s, text, true);
    if (!roots) return std::nullopt;
    std::vector<Vector*> v;
    std::vector<std::string> names;
    // An expression may give several vectors; only the first one counts, and of that only its
    // first point.
    if (!ft_evaluate_in_place(s, roots.get(), v, names) || v.empty()) return std::nullopt;
    return v[0]->is_real() ? v[0]->real_data[0] : v[0]->complex_data[0].re;
}

// The signal an expression gives, with its scale's real values; holds copies only where the
// data are not real values already.
struct Signal {
    // Borrowed, not owned: the evaluated vector has to outlive this record.
    const Vector* vector = nullptr;
    // Filled only when the scale is complex. It must not be resized once series.x points into it.
    std::vector<double> own_x;
    // Points into the data of vector and into the scale or own_x. A copy of a Signal that uses
    // own_x would still point at the first one's array.
    MeasSeries series;
};

bool signal_of(Session& s, const std::string& text, Signal* out) {
    if (text.empty()) return bad_syntax(s);
    ParseNodePtr roots = parse_expressions_text(s, text, true);
    if (!roots) return false;
    std::vector<Vector*> vecs;
    std::vector<std::string> names;
    if (!ft_evaluate_in_place(s, roots.get(), vecs, names) || vecs.empty()) return false;
    if (vecs.size() > 1) out_errorf(s, s.cp.err_stream, "Warning: extra wildcard values ignored\n");
    const Vector* v = vecs[0];
    if (!v->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: argument has complex data\n");
        return false;
    }
    const Vector* scale = ft_effective_scale(v);
    if (!scale) {
        out_errorf(s, s.cp.err_stream, "Error: no scale for vector %s\n", v->name.c_str());
        return false;
    }
    const std::size_t n = v->real_data.size();
    // The series has one count for both arrays, so a shorter scale would be read past its end.
    if (static_cast<std::size_t>(scale->length()) != n) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match\n");
        return false;
    }
    out->vector = v;
    out->series.y = v->real_data.data();
    out->series.n = n;
    // A real scale is used where it lies; only a complex one needs its real parts gathered into
    // own_x below.
    if (scale->is_real()) {
        out->series.x = scale->real_data.data();
        return true;
    }
    try {
        ft_size_array(out->own_x, n);
    } catch (const std::bad_alloc&) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for meas\n");
        return false;
    } catch (const std::length_error&) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for meas\n");
        return false;
    }
    for (std::size_t i = 0; i < n; i++) out->own_x[i] = scale->complex_data[i].re;
    out->series.x = out->own_x.data();
    return true;
}

// The edge and count of a crossing: rise=N, fall=N or cross=N (N a count or "last"); the
// first crossing of either direction when none is given.
bool edge_of(Session& s, const Section& sec, MeasEdge* edge, long* count) {
    *edge = MeasEdge::Cross;
    *count = 1;
    // Counts how many of the three options are present; the loop looks at them all and the check
    // for more than one comes at the end.
    int given = 0;
    const std::pair<const char*, MeasEdge> kinds[] = {
        {"rise", MeasEdge::Rise}, {"fall", MeasEdge::Fall}, {"cross", MeasEdge::Cross}};
    for (const auto& [key, kind] : kinds) {
        auto it = sec.options.find(key);
        if (it == sec.options.end()) continue;
        given++;
        *edge = kind;
        // Count 0 stands for the last crossing: meas_crossing compares the count with numbers from
        // 1 upwards, never meets it and so runs to the end of the series.
        if (it->second == "last") {
            *count = 0;
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(it->second.c_str(), &end, 10);
        // The whole text must be a number, so "2x" is refused. Zero is refused too, since it would
        // otherwise mean "last".
        if (*end != '\0' || n < 1) return bad_syntax(s);
        *count = n;
    }
    return given <= 1 || bad_syntax(s);
}

// Refuses options that have no meaning for the form at hand, for example "from" in a trig part,
// instead of dropping them silently.
bool only_options(Session& s, const Section& sec, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : sec.options) {
        bool ok = false;
        for (const char* a : allowed) ok |= key == a;
        if (!ok) return bad_syntax(s);
    }
    return true;
}

bool nothing_found(Session& s, const std::string& name) {
    out_errorf(s, s.cp.err_stream, "Error: meas %s: no crossing found\n", name.c_str());
    return false;
}

// The time of a trig or targ part, or of a when: at=X, or where EXPR passes val.
// A signal evaluated once for a command: trig and targ often name the same expression, and a
// second evaluation would copy a named vector (a name looked up twice in one command is).
struct SignalCache {
    // The text the signal was made from. It is compared letter by letter, but blanks between words
    // do not matter because read_section joins them the same way.
    std::string expr;
    Signal signal;
    // Set only once signal_of has succeeded, so a half-filled signal is not taken for a cached
    // one.
    bool valid = false;
};

// The from= and to= of a crossing's part: where its search begins and ends.
bool window_of(Session& s, const Section& sec, std::optional<double>* lo,
               std::optional<double>* hi) {
    for (auto [key, out] : {std::pair{"from", lo}, std::pair{"to", hi}}) {
        auto it = sec.options.find(key);
        if (it == sec.options.end()) continue;
        *out = number_of(s, it->second);
        if (!*out) return false;
    }
    return true;
}

// The crossing counted from lo on and found no later than hi, on a rising abscissa (a falling
// one is searched whole). The search runs over the samples in the window and one beyond either
// end; one segment crosses a level once, so a crossing before lo is at most the first one.
std::optional<double> crossing_within(const MeasSeries& series, double level, MeasEdge edge,
                                      long count, std::optional<double> lo,
                                      std::optional<double> hi) {
    if (series.n < 2 || series.x[0] > series.x[series.n - 1])
        return meas_crossing(series, level, edge, count);
    const double* begin = series.x;
    const double* end = series.x + series.n;
    std::size_t first =
        lo ? static_cast<std::size_t>(std::lower_bound(begin, end, *lo) - begin) : 0;
    std::size_t last =
        hi ? static_cast<std::size_t>(std::upper_bound(begin, end, *hi) - begin) : series.n;
    if (first > 0) first--;
    // "last" looks back from hi: the segment past it is left out.
    if (last < series.n && count != 0) last++;
    if (last <= first) return std::nullopt;
    const MeasSeries window{series.x + first, series.y + first, last - first};
    long skip = 0;
    if (count != 0 && lo) {
        std::optional<double> t1 = meas_crossing(window, level, edge, 1);
        if (t1 && *t1 < *lo) skip = 1;
    }
    std::optional<double> t = meas_crossing(window, level, edge, count == 0 ? 0 : count + skip);
    if (!t || (lo && *t < *lo) || (hi && *t > *hi)) return std::nullopt;
    return t;
}

std::optional<double> crossing_of(Session& s, const std::string& name, const Section& sec,
                                  const std::string& expr, const std::string& level_text, int* type,
                                  SignalCache* cache) {
    MeasEdge edge;
    long count;
    if (!edge_of(s, sec, &edge, &count)) return std::nullopt;
    if (!cache->valid || cache->expr != expr) {
        cache->valid = false;
        cache->signal = Signal{};
        if (!signal_of(s, expr, &cache->signal)) return std::nullopt;
        cache->expr = expr;
        cache->valid = true;
    }
    const Signal& sig = cache->signal;
    *type = ft_effective_scale(sig.vector)->type;  // a time or a frequency
    std::optional<double> level = number_of(s, level_text);
    if (!level) return std::nullopt;
    std::optional<double> lo, hi;
    if (!window_of(s, sec, &lo, &hi)) return std::nullopt;
    std::optional<double> t = lo || hi ? crossing_within(sig.series, *level, edge, count, lo, hi)
                                       : meas_crossing(sig.series, *level, edge, count);
    if (!t) nothing_found(s, name);
    return t;
}

std::optional<double> trig_time(Session& s, const std::string& name, const Section& sec, int* type,
                                SignalCache* cache) {
    if (!only_options(s, sec, {"at", "val", "rise", "fall", "cross", "from", "to"}))
        return std::nullopt;
    if (sec.options.count("at")) {
        if (sec.options.size() > 1 || !sec.expr.empty()) {
            bad_syntax(s);
            return std::nullopt;
        }
        return number_of(s, sec.options.at("at"));
    }
    if (!sec.options.count("val")) {
        bad_syntax(s);
        return std::nullopt;
    }
    return crossing_of(s, name, sec, sec.expr, sec.options.at("val"), type, cache);
}

// Splits "EXPR=VALUE" at its last "=" that is no part of "<=" or ">=".
bool split_level(const std::string& text, std::string* expr, std::string* value) {
    // The test lowers i before the body runs, which lets an unsigned index reach 0 and stop. From
    // the right, "a=b=2" splits into "a=b" and "2", while "x = y>=1" passes over the ">=" and
    // splits into "x" and "y>=1".
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] != '=') continue;
        if (i > 0 && (text[i - 1] == '<' || text[i - 1] == '>')) continue;
        *expr = text.substr(0, i);
        *value = text.substr(i + 1);
        // Text of blanks only becomes empty: the first erase then removes everything, and the
        // second works out to erase(0) on an empty string.
        auto trim = [](std::string& t) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
        };
        trim(*expr);
        trim(*value);
        return !expr->empty() && !value->empty();
    }
    return false;
}

// No value means the word is no statistic; cmd_meas then goes on to try "find" and "when".
std::optional<MeasStat> stat_of(const std::string& kind) {
    const std::pair<const char*, MeasStat> kStats[] = {
        {"max", MeasStat::Max}, {"min", MeasStat::Min}, {"pp", MeasStat::Pp},
        {"avg", MeasStat::Avg}, {"rms", MeasStat::Rms}, {"integ", MeasStat::Integ}};
    for (const auto& [word, stat] : kStats)
        if (kind == word) return stat;
    return std::nullopt;
}

std::optional<double> measure_window(Session& s, const std::string& name, MeasStat stat,
                                     const Section& sec, int* type) {
    if (!only_options(s, sec, {"from", "to"})) return std::nullopt;
    // A missing limit stays infinite, so without from and to the whole signal is measured. If from
    // lies above to, no stretch fits and the "no points in range" message follows.
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    if (sec.options.count("from")) {
        std::optional<double> v = number_of(s, sec.options.at("from"));
        if (!v) return std::nullopt;
        lo = *v;
    }
    if (sec.options.count("to")) {
        std::optional<double> v = number_of(s, sec.options.at("to"));
        if (!v) return std::nullopt;
        hi = *v;
    }
    Signal sig;
    if (!signal_of(s, sec.expr, &sig)) return std::nullopt;
    // An integral is no longer in the signal's unit.
    *type = stat == MeasStat::Integ ? 0 : sig.vector->type;
    std::optional<double> r = meas_window(sig.series, stat, lo, hi);
    if (!r) out_errorf(s, s.cp.err_stream, "Error: meas %s: no points in range\n", name.c_str());
    return r;
}

std::optional<double> measure_find(Session& s, const std::string& name, const Section& sec,
                                   int* type) {
    if (!only_options(s, sec, {"at"}) || !sec.options.count("at")) {
        bad_syntax(s);
        return std::nullopt;
    }
    // The place may itself be an expression, of which the first value is used.
    std::optional<double> at = number_of(s, sec.options.at("at"));
    if (!at) return std::nullopt;
    Signal sig;
    if (!signal_of(s, sec.expr, &sig)) return std::nullopt;
    *type = sig.vector->type;
    std::optional<double> r = meas_value_at(sig.series, *at);
    if (!r) out_errorf(s, s.cp.err_stream, "Error: meas %s: no points in range\n", name.c_str());
    return r;
}

std::optional<double> measure_when(Session& s, const std::string& name, const Section& sec,
                                   int* type) {
    if (!only_options(s, sec, {"rise", "fall", "cross", "from", "to"})) return std::nullopt;
    std::string expr, level;
    if (!split_level(sec.expr, &expr, &level)) {
        bad_syntax(s);
        return std::nullopt;
    }
    SignalCache cache;
    return crossing_of(s, name, sec, expr, level, type, &cache);
}

// trig ... targ ...: the targ time less the trig time.
std::optional<double> measure_delay(Session& s, const std::string& name, const WordList& args,
                                    int* type) {
    // Zero means not found, which is unambiguous because the search starts at word 2. If "targ"
    // occurs more than once, the last one divides the command.
    std::size_t targ = 0;
    for (std::size_t i = 2; i < args.size(); i++)
        if (args[i].text == "targ") targ = i;
    if (targ == 0) {
        bad_syntax(s);
        return std::nullopt;
    }
    Section trig, target;
    if (!read_section(s, args, 2, targ, &trig) ||
        !read_section(s, args, targ + 1, args.size(), &target))
        return std::nullopt;
    // Shared by both parts, so the same expression on each side is evaluated once.
    SignalCache cache;
    std::optional<double> t1 = trig_time(s, name, trig, type, &cache);
    if (!t1) return std::nullopt;
    std::optional<double> t2 = trig_time(s, name, target, type, &cache);
    if (!t2) return std::nullopt;
    // The sign is kept: with trig at 5 and targ at 3 the result is -2.
    return *t2 - *t1;
}

// Stores the value as the permanent one-point vector name of the current plot.
void store(Session& s, const std::string& name, double value, int type) {
    // Without a current plot there is no place for the vector, and the value is not printed
    // either.
    if (!s.vec.current_plot) return;
    // The old vector of this name is released before the new one is placed, so a repeated
    // measurement can use the same name.
    vec_release(s, name);
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = type;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data.assign(1, value);
    v->plot = s.vec.current_plot;
    // Ownership passes to vec_new. If it yields null, neither the keyword nor the printed line may
    // follow, as both speak of a stored vector.
    if (!vec_new(s, std::move(v))) return;
    cp_addkword(s, kKeywordVectors, name);
    out_fprintf(s, s.cp.out_stream, "%s = %s\n", name.c_str(), cp_printnum(s, value).c_str());
}

// True when the result would replace the plot's scale or a vector read from a file: the
// permanent vector store() would release.
bool replaces_data(Session& s, const std::string& name) {
    Plot* p = s.vec.current_plot;
    if (!p) return false;
    for (const std::unique_ptr<Vector>& v : p->vectors) {
        if ((v->flags & FLAG_PERMANENT) && string_eq_nocase(v->name, name))
            return v.get() == p->scale || v->loaded;
    }
    return false;
}

// The analysis words a measurement may begin with, as other simulators' measurement lines do.
const char* const kAnalysisWords[] = {"tran", "ac", "dc", "noise", "sp"};

bool is_measurement_kind(const std::string& word) {
    return stat_of(word) || word == "find" || word == "when" || word == "trig";
}

// With an analysis word first (and a measurement kind after the name that follows it) the
// word is checked against the current plot's analysis and dropped; false when it does not
// match. "meas tran max v(1)" names a value "tran": the word is then the name.
bool take_analysis_word(Session& s, WordList& args) {
    const std::string word = args[0].text;
    bool analysis = false;
    for (const char* w : kAnalysisWords) analysis |= word == w;
    if (!analysis || args.size() < 4 || is_measurement_kind(args[1].text)) return true;
    // The plot's kind is its short name without the number (tran1, ac2), as the user sees it.
    const Plot* p = s.vec.current_plot;
    std::string kind = p ? p->short_name : "";
    kind.erase(kind.find_last_not_of("0123456789") + 1);
    if (kind != word) {
        out_errorf(s, s.cp.err_stream, "Error: meas %s: plot %s holds no %s analysis\n",
                   word.c_str(), p ? p->short_name.c_str() : "(none)", word.c_str());
        return false;
    }
    args.erase(args.begin());
    return true;
}

}  // namespace

void cmd_meas(Session& s, const WordList& given) {
    WordList args = given;
    if (!take_analysis_word(s, args)) return;
    const std::string& name = args[0].text;
    if (name == "all" || name.find('@') != std::string::npos ||
        name.find('[') != std::string::npos) {
        out_errorf(s, s.cp.err_stream, "Error: bad variable name %s\n", name.c_str());
        return;
    }
    // The result replaces a vector of that name: never the scale or data read from a file,
    // which every later command of the plot relies on.
    if (replaces_data(s, name)) {
        out_errorf(s, s.cp.err_stream,
                   "Error: meas: %s is a vector of the plot; choose another name\n", name.c_str());
        out_command_failed(s);
        return;
    }
    const std::string& kind = args[1].text;
    std::optional<double> value;
    int type = 0;
    if (kind == "trig") {
        value = measure_delay(s, name, args, &type);
    } else {
        Section sec;
        if (!read_section(s, args, 2, args.size(), &sec)) return;
        if (std::optional<MeasStat> stat = stat_of(kind))
            value = measure_window(s, name, *stat, sec, &type);
        else if (kind == "find")
            value = measure_find(s, name, sec, &type);
        else if (kind == "when")
            value = measure_when(s, name, sec, &type);
        else
            bad_syntax(s);
    }
    if (value) store(s, name, *value, type);
}
