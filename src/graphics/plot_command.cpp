// The plot command: the keywords and their saved settings, the expressions with their "vs"
// abscissas, the data limits (tidied so that the grid code gets sound ranges), then the graph
// and its curves.
#include "graphics/plot_command.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "graphics/curve.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/modern.h"
#include "graphics/modern_ticks.h"
#include "interp/numparse.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/types.h"

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Limits this much closer to each other than to 0 are too narrow to label.
constexpr double kNarrowness = 1e9;
// Data limits are pulled in by this share of their distance, so that data ending barely past
// a round value do not widen the grid by a whole step.
constexpr double kTighten = 0.001;
// The largest limit a graph is drawn with: beyond it the grid's steps and the rounded-out
// limits would overflow.
constexpr double kMaxLimit = 1e300;

template <class Kind>
struct Named {
    const char* name;
    Kind value;
};

// clang-format off
constexpr Named<GridType> kGridKeywords[] = {
    {"lingrid", GridType::Linear}, {"loglog", GridType::LogLog}, {"nogrid", GridType::None},
    {"xlog",    GridType::XLog},   {"ylog",   GridType::YLog},   {"polar",  GridType::Polar},
    {"smith",   GridType::Smith},
};
constexpr Named<PlotType> kPlotKeywords[] = {
    {"linplot", PlotType::Lines}, {"combplot", PlotType::Comb}, {"pointplot", PlotType::Points},
};
// clang-format on

std::size_t find_word(const WordList& words, std::string_view keyword) {
    for (std::size_t i = 0; i < words.size(); i++)
        if (!words[i].null && words[i].text == keyword) return i;
    return kNone;
}

void syntax_error(Session& s, bool report) {
    if (report) out_errorf(s, s.cp.err_stream, "Syntax error.\n");
}

std::optional<std::vector<double>> numbers_after(Session& s, WordList& words,
                                                 std::string_view keyword, int count, bool report) {
    std::size_t at = find_word(words, keyword);
    if (at == kNone) return std::nullopt;
    if (at == 0 || words.size() - at - 1 < static_cast<std::size_t>(count)) {
        syntax_error(s, report);
        return std::nullopt;
    }
    std::vector<double> values;
    for (int k = 1; k <= count; k++) {
        std::string_view text = words[at + k].text;
        std::optional<double> v = numparse(s, &text, false);
        if (!v) {
            if (report)
                out_errorf(s, s.cp.err_stream, "Error: bad %.*s parameters.\n",
                           static_cast<int>(keyword.size()), keyword.data());
            return std::nullopt;
        }
        values.push_back(*v);
    }
    words.erase(words.begin() + static_cast<long>(at),
                words.begin() + static_cast<long>(at) + count + 1);
    return values;
}

// The keyword, or its long form only when the short one is absent.
std::optional<std::vector<double>> numbers_either(Session& s, WordList& words, const char* first,
                                                  const char* second, int count) {
    if (find_word(words, first) != kNone) return take_numbers(s, words, first, count);
    return take_numbers(s, words, second, count);
}

// With samep a setting already saved stays; otherwise the value found (or none) is saved.
template <class T>
void keep_or_save(bool samep, std::optional<T>& saved, std::optional<T> found) {
    if (samep && saved) return;
    saved = std::move(found);
}

// The first keyword of the table that is present; each further one is removed with a warning.
template <class Kind, std::size_t n>
std::optional<Kind> take_kind(Session& s, WordList& words, const Named<Kind> (&table)[n],
                              const char* warning) {
    std::optional<Kind> found;
    for (std::size_t i = 0; i < n; i++) {
        if (!take_flag(words, table[i].name)) continue;
        if (found)
            out_errorf(s, s.cp.err_stream, "%s", warning);
        else
            found = table[i].value;
    }
    return found;
}

// A style option: its value by name; an unknown name gives fallback with the warning.
template <class Kind, std::size_t n>
std::optional<Kind> style_option(Session& s, const char* option, const Named<Kind> (&table)[n],
                                 Kind fallback, const char* warning) {
    std::string value;
    if (!cp_getvar(s, option, VAR_STRING, &value)) return std::nullopt;
    for (std::size_t i = 0; i < n; i++)
        if (value == table[i].name) return table[i].value;
    out_errorf(s, s.cp.err_stream, warning, value.c_str());
    return fallback;
}

// Characters that the lexer or a substitution pass would treat specially when the stored line
// runs again (blanks split the word, quotes, history, variables, patterns, braces, command
// separators, the quote-next key).
bool needs_quotes(std::string_view word) {
    if (word.empty()) return true;
    for (char c : word) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f ||
            std::string_view(" '\"`$*?[]{}~!^#;&|<>\\").find(c) != std::string_view::npos)
            return true;
    }
    return false;
}

// The word as the lexer must see it to hand it back unchanged: in single quotes, a single quote
// inside it closed over and given with the quote-next key.
std::string quoted_for_line(std::string_view word) {
    if (!needs_quotes(word)) return std::string(word);
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\x16''";
        else
            out += c;
    }
    return out + "'";
}

// The command line kept with the graph: the arguments without their limits, so that a plot
// window can give new ones, each word quoted so that the line runs again as it ran now.
std::string stored_command_line(Session& s, const WordList& args) {
    WordList copy;
    copy.emplace_back("");
    for (const Word& w : args) copy.push_back(w);
    for (const char* keyword : {"xl", "xlimit", "yl", "ylimit"})
        numbers_after(s, copy, keyword, 2, false);
    copy.erase(copy.begin());
    std::string line = "plot";
    for (const Word& w : copy) {
        if (w.null) continue;
        line += ' ';
        line += quoted_for_line(w.text);
    }
    return line;
}

// What the keywords said, after the saved settings were applied.
struct Keywords {
    bool samep = false;
    bool grid_given = false;
    bool plot_given = false;
};

Keywords take_keywords(Session& s, WordList& words) {
    PlotSettings& saved = s.gr.plot_settings;
    Keywords k;
    k.samep = take_flag(words, "samep") != 0;
    keep_or_save(k.samep, saved.xlim, numbers_either(s, words, "xl", "xlimit", 2));
    keep_or_save(k.samep, saved.ylim, numbers_either(s, words, "yl", "ylimit", 2));
    keep_or_save(k.samep, saved.xcompress, numbers_either(s, words, "xcompress", "xcomp", 1));
    keep_or_save(k.samep, saved.xindices, numbers_either(s, words, "xindices", "xind", 2));
    keep_or_save(k.samep, saved.xdelta, numbers_either(s, words, "xdelta", "xdel", 1));
    keep_or_save(k.samep, saved.ydelta, numbers_either(s, words, "ydelta", "ydel", 1));

    std::optional<GridType> grid =
        take_kind(s, words, kGridKeywords, "Warning: too many grid types given\n");
    std::optional<PlotType> plot =
        take_kind(s, words, kPlotKeywords, "Warning: too many plot types given\n");
    keep_or_save(k.samep, saved.xlabel, take_word(s, words, "xlabel"));
    keep_or_save(k.samep, saved.ylabel, take_word(s, words, "ylabel"));
    keep_or_save(k.samep, saved.title, take_word(s, words, "title"));
    int nointerp = take_flag(words, "nointerp");
    if (!k.samep || nointerp) saved.nointerp = nointerp;

    // Only a keyword, a set style option or (with samep) a saved choice decides the grid and
    // plot types; otherwise the vectors' own preferences do.
    if (!k.samep) {
        if (!grid)
            grid = style_option(s, "gridstyle", kGridKeywords, GridType::Linear,
                                "Warning: strange grid type %s\n");
        if (!plot)
            plot = style_option(s, "plotstyle", kPlotKeywords, PlotType::Lines,
                                "Warning: strange plot type %s\n");
    }
    if (grid) keep_or_save(k.samep, saved.grid_type, grid);
    if (plot) keep_or_save(k.samep, saved.plot_type, plot);
    k.grid_given = grid.has_value() || (k.samep && saved.grid_type);
    k.plot_given = plot.has_value() || (k.samep && saved.plot_type);
    return k;
}

bool is_vs(const ParseNode* n) {
    return n->is_leaf() && n->owned && n->value == n->owned.get() && n->value->name == "vs" &&
           n->value->length() == 0;
}

// Evaluates the expressions into the list of vectors to draw, giving each the scale of the
// "vs" that follows it. False after a message.
bool evaluate_all(Session& s, const ParseNode* roots, std::vector<Vector*>* list,
                  const std::map<const ParseNode*, std::string>& labels,
                  std::map<const Vector*, std::string>* labelled) {
    std::size_t since_vs = 0;
    for (const ParseNode* n = roots; n; n = n->next.get()) {
        if (is_vs(n)) {
            if (list->size() == since_vs) {
                out_errorf(s, s.cp.err_stream, "Error: misplaced vs arg\n");
                return false;
            }
            n = n->next.get();
            if (!n) {
                out_errorf(s, s.cp.err_stream, "Error: missing vs arg\n");
                return false;
            }
            Vector* scale = ft_evaluate(s, n);
            if (!scale) return false;
            for (std::size_t i = since_vs; i < list->size(); i++) (*list)[i]->scale = scale;
            since_vs = list->size();
            continue;
        }
        Vector* result = ft_evaluate(s, n);
        if (!result) return false;
        auto label = labels.find(n);
        for (Vector* v = result; v; v = v->list_next) {
            list->push_back(v);
            if (label != labels.end()) (*labelled)[v] = label->second;
        }
    }
    return true;
}

// Empty vectors are refused; vectors of several dimensions become their members.
bool check_and_split(Session& s, std::vector<Vector*>* list) {
    std::vector<Vector*> out;
    for (Vector* v : *list) {
        if (v->length() == 0) {
            out_errorf(s, s.cp.err_stream, "Error: %s: no such vector\n", v->name.c_str());
            return false;
        }
        if (v->num_dims >= 2) {
            for (Vector* m = vec_split_dims(s, v); m; m = m->list_next) out.push_back(m);
        } else {
            out.push_back(v);
        }
    }
    *list = std::move(out);
    return true;
}

bool is_type(Session& s, const Vector* v, std::string_view name) {
    const char* t = type_name(s, v->type);
    return t && name == t;
}

bool is_pole_or_zero(Session& s, const Vector* v) {
    return is_type(s, v, "pole") || is_type(s, v, "zero");
}

// The grid the vectors ask for: an xlog scale, ylog data (both: loglog), a polar or Smith
// preference; linear when none.
GridType grid_from_vectors(const std::vector<Vector*>& list) {
    GridType grid = GridType::Linear;
    for (const Vector* v : list)
        if (v->scale && v->scale->grid_type == GridType::XLog) grid = GridType::XLog;
    for (const Vector* v : list) {
        if (v->grid_type == GridType::YLog)
            grid = (grid == GridType::XLog || grid == GridType::LogLog) ? GridType::LogLog
                                                                        : GridType::YLog;
    }
    for (const Vector* v : list) {
        if (v->grid_type == GridType::Smith || v->grid_type == GridType::Polar) {
            grid = v->grid_type;
            break;
        }
    }
    return grid;
}

// Lengths matched to the scales, then the index range and compression applied to each vector
// and to a compressed copy of its scale (one copy per scale).
void fit_lengths(Session& s, const std::vector<Vector*>& list) {
    const PlotSettings& saved = s.gr.plot_settings;
    for (Vector* v : list)
        if (v->scale != v && v->length() != v->scale->length()) vec_extend(*v, v->scale->length());
    if (!saved.xcompress && !saved.xindices) return;
    const std::vector<double>* comp = saved.xcompress ? &*saved.xcompress : nullptr;
    const std::vector<double>* ind = saved.xindices ? &*saved.xindices : nullptr;
    std::map<const Vector*, Vector*> copies;
    for (Vector* v : list) {
        vec_compress(*v, comp, ind);
        if (v->scale == v) continue;
        auto found = copies.find(v->scale);
        if (found != copies.end()) {
            v->scale = found->second;
            continue;
        }
        std::unique_ptr<Vector> copy = vec_dup_checked(s, v->scale);
        if (!copy) continue;
        vec_compress(*copy, comp, ind);
        Vector* placed = vec_new(s, std::move(copy));
        if (!placed) continue;
        copies[v->scale] = placed;
        v->scale = placed;
    }
}

MinMax widen_for_smith(MinMax m) {
    m.low *= m.low >= 0 ? 0.9 : 1.1;
    m.high *= m.high >= 0 ? 1.1 : 0.9;
    return m;
}

void merge(MinMax& into, MinMax m) {
    into.low = std::min(into.low, m.low);
    into.high = std::max(into.high, m.high);
}

struct Layout {
    GridType grid = GridType::Linear;
    bool one_value = false;
    bool xlog = false;
    bool ylog = false;
};

MinMax y_limits(Session& s, const std::vector<Vector*>& list, const Layout& l) {
    const PlotSettings& saved = s.gr.plot_settings;
    MinMax r{HUGE_VAL, -HUGE_VAL};
    if (saved.ylim) {
        if (l.grid != GridType::Smith) return {(*saved.ylim)[0], (*saved.ylim)[1]};
        double x0 = saved.xlim ? (*saved.xlim)[0] : 0.0, x1 = saved.xlim ? (*saved.xlim)[1] : 0.0;
        double u;
        smith_point(x0, (*saved.ylim)[0], &u, &r.low);
        smith_point(x1, (*saved.ylim)[1], &u, &r.high);
        return r;
    }
    for (const Vector* v : list) {
        if (l.one_value && l.grid == GridType::Smith)
            merge(r, widen_for_smith(smith_minmax(*v, true)));
        else
            merge(r, vec_minmax(*v, !l.one_value, l.ylog));
    }
    if (l.one_value) return r;
    for (const Vector* v : list) {
        if ((v->flags & FLAG_MIN_SET) && v->min_value > r.low) r.low = v->min_value;
        if ((v->flags & FLAG_MAX_SET) && v->max_value < r.high) r.high = v->max_value;
    }
    return r;
}

MinMax x_limits(Session& s, const std::vector<Vector*>& list, const Layout& l) {
    const PlotSettings& saved = s.gr.plot_settings;
    MinMax r{HUGE_VAL, -HUGE_VAL};
    if (saved.xlim) {
        if (l.grid != GridType::Smith) return {(*saved.xlim)[0], (*saved.xlim)[1]};
        double y0 = saved.ylim ? (*saved.ylim)[0] : 0.0, y1 = saved.ylim ? (*saved.ylim)[1] : 0.0;
        double v;
        smith_point((*saved.xlim)[0], y0, &r.low, &v);
        smith_point((*saved.xlim)[1], y1, &r.high, &v);
        return r;
    }
    if (l.one_value) {
        for (const Vector* v : list) {
            if (l.grid == GridType::Smith)
                merge(r, widen_for_smith(smith_minmax(*v, false)));
            else
                merge(r, vec_minmax(*v, true, l.xlog));
        }
        return r;
    }
    for (const Vector* v : list) merge(r, vec_minmax(*v->scale, true, l.xlog));
    for (const Vector* v : list) {
        const Vector* sc = v->scale;
        if ((sc->flags & FLAG_MIN_SET) && sc->min_value > r.low) r.low = sc->min_value;
        if ((sc->flags & FLAG_MAX_SET) && sc->max_value < r.high) r.high = sc->max_value;
    }
    return r;
}

void widen_equal(MinMax& m) {
    m.low *= m.low > 0 ? 0.9 : 1.1;
    m.high *= m.high > 0 ? 1.1 : 0.9;
}

void tidy(MinMax& x, MinMax& y, GridType grid, bool tighten) {
    if (x.low == 0 && x.high == 0) x = {-1, 1};
    if (y.low == 0 && y.high == 0) y = {-1, 1};
    if (x.low > x.high) std::swap(x.low, x.high);
    if (y.low > y.high) std::swap(y.low, y.high);
    if (x.low == x.high) widen_equal(x);
    double dy = y.high / 2 - y.low / 2;
    if (y.low == y.high || std::fabs(y.low) / 2 / dy > kNarrowness ||
        std::fabs(y.high) / 2 / dy > kNarrowness)
        widen_equal(y);
    // The share of the distance is taken of each limit, so a distance beyond the largest
    // double does not turn the limits into infinities.
    // The modern style keeps limits as they are: it adds headroom of its own.
    if (!tighten) return;
    if (grid != GridType::LogLog && grid != GridType::XLog && grid != GridType::Smith) {
        double d = kTighten * x.high - kTighten * x.low;
        x = {x.low + d, x.high - d};
    }
    if (grid != GridType::LogLog && grid != GridType::YLog && grid != GridType::Smith) {
        double d = kTighten * y.high - kTighten * y.low;
        y = {y.low + d, y.high - d};
    }
}

// Limits the grid can be drawn over: finite, with a finite distance, within kMaxLimit. Limits
// the user gave are refused otherwise; limits the data gave are kept within kMaxLimit (values
// beyond it lie off the picture).
bool settle_range(Session& s, MinMax& m, bool given, const std::vector<double>* typed, char axis) {
    bool sound = std::isfinite(m.low) && std::isfinite(m.high) && std::isfinite(m.high - m.low) &&
                 std::fabs(m.low) <= kMaxLimit && std::fabs(m.high) <= kMaxLimit;
    if (sound) return true;
    if (given) {
        double a = typed ? (*typed)[0] : m.low, b = typed ? (*typed)[1] : m.high;
        out_errorf(s, s.cp.err_stream, "Error: %c limits out of range: %lg, %lg\n", axis, a, b);
        return false;
    }
    m.low = std::isnan(m.low) ? -kMaxLimit : std::clamp(m.low, -kMaxLimit, kMaxLimit);
    m.high = std::isnan(m.high) ? kMaxLimit : std::clamp(m.high, -kMaxLimit, kMaxLimit);
    if (!(m.low < m.high)) m = {-kMaxLimit, kMaxLimit};
    return true;
}

// Limits that no value gave (every value left out) fall back to 0 and 0 on a linear axis; a
// logarithmic axis without a positive value is refused.
bool settle_empty(Session& s, MinMax& m, bool log, char axis) {
    if (!(m.low == HUGE_VAL && m.high == -HUGE_VAL)) return true;
    if (log) {
        out_errorf(s, s.cp.err_stream, "Error: %c values must be > 0 for log scale\n", axis);
        return false;
    }
    m = {0, 0};
    return true;
}

// A logarithmic axis: negative limits are refused; a low limit of 0 becomes the smallest
// positive value of the data on that axis.
bool check_log(Session& s, MinMax& m, bool log, char axis, MinMax positive) {
    if (!log) return true;
    if (m.low < 0) {
        out_errorf(s, s.cp.err_stream, "Error: %c values must be >= 0 for log scale\n", axis);
        return false;
    }
    if (m.low == 0) m.low = positive.low;
    if (!(m.low > 0) || !std::isfinite(m.low) || !(m.high > 0)) {
        out_errorf(s, s.cp.err_stream, "Error: %c values must be > 0 for log scale\n", axis);
        return false;
    }
    return true;
}

MinMax positive_range(const std::vector<Vector*>& list, bool x_axis, bool one_value) {
    MinMax r{HUGE_VAL, -HUGE_VAL};
    for (const Vector* v : list) {
        if (x_axis)
            merge(r, vec_minmax(one_value ? *v : *v->scale, true, true));
        else
            merge(r, vec_minmax(*v, !one_value, true));
    }
    return r;
}

// The type all vectors share, or 0.
int shared_type(const std::vector<Vector*>& list) {
    int t = list.front()->type;
    for (const Vector* v : list)
        if (v->type != t) return 0;
    return t;
}

// A vector's plot type as read from a file may be any number: beyond the three styles it
// draws as the nearest one.
PlotType known_plot_type(PlotType t) {
    return static_cast<PlotType>(std::clamp(static_cast<int>(t), 0, 2));
}

const char* text_or_null(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }

double value_at(const Vector& v, bool real, int j) {
    if (v.is_real()) return v.real_data[j];
    return real ? v.complex_data[j].re : v.complex_data[j].im;
}

}  // namespace

std::optional<std::vector<double>> take_numbers(Session& s, WordList& words,
                                                std::string_view keyword, int count) {
    return numbers_after(s, words, keyword, count, true);
}

std::optional<std::string> take_word(Session& s, WordList& words, std::string_view keyword) {
    std::size_t at = find_word(words, keyword);
    if (at == kNone) return std::nullopt;
    if (at == 0 || at + 1 >= words.size()) {
        syntax_error(s, true);
        return std::nullopt;
    }
    std::string word = words[at + 1].text;
    // A caption given in double quotes keeps its marks through the lexer; one pair goes here.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    words.erase(words.begin() + static_cast<long>(at), words.begin() + static_cast<long>(at) + 2);
    return word;
}

int take_flag(WordList& words, std::string_view keyword) {
    std::size_t at = find_word(words, keyword);
    if (at == kNone) return 0;
    words.erase(words.begin() + static_cast<long>(at));
    return 1;
}

void smith_point(double x, double y, double* u, double* v) {
    double d = (x + 1) * (x + 1) + y * y;
    *u = (x * x + y * y - 1) / d;
    *v = 2 * y / d;
}

MinMax smith_minmax(const Vector& v, bool imaginary) {
    MinMax m{HUGE_VAL, -HUGE_VAL};
    for (int j = 0; j < v.length(); j++) {
        double x = value_at(v, true, j), y = v.is_real() ? 0.0 : v.complex_data[j].im;
        double u, w;
        smith_point(x, y, &u, &w);
        double d = imaginary ? w : u;
        if (!std::isfinite(d)) continue;
        m.low = std::min(m.low, d);
        m.high = std::max(m.high, d);
    }
    return m;
}

// Words of the expressions with the label an unquoted "as" gives the expression before it:
// "v(out) as Output v(in)" labels v(out). The parsed roots are chained in order and each
// labelled root is entered in labels.
ParseNodePtr parse_labelled(Session& s, const WordList& words,
                            std::map<const ParseNode*, std::string>* labels) {
    std::vector<std::pair<WordList, std::string>> groups(1);
    for (std::size_t i = 0; i < words.size(); i++) {
        const Word& w = words[i];
        bool keyword = !w.null && w.text == "as" && !w.is_quoted(0) && i + 1 < words.size() &&
                       !groups.back().first.empty();
        if (!keyword) {
            groups.back().first.push_back(w);
            continue;
        }
        // As with captions, one pair of double quotes around the label goes.
        groups.back().second = word_trim_dquotes(words[++i]).text;
        groups.emplace_back();
    }
    if (groups.back().first.empty()) groups.pop_back();
    if (groups.size() == 1 && groups.front().second.empty())
        return parse_expressions(s, words, false);
    ParseNodePtr head;
    ParseNode* tail = nullptr;
    for (auto& [group, label] : groups) {
        ParseNodePtr roots = parse_expressions(s, group, false);
        if (!roots) return nullptr;
        ParseNode* last = roots.get();
        while (last->next) last = last->next.get();
        if (!label.empty()) (*labels)[last] = label;
        if (tail)
            tail->next = std::move(roots);
        else
            head = std::move(roots);
        tail = last;
    }
    return head;
}

// The text every element shares, or "" when they differ.
template <class F>
std::string shared_text(const std::vector<Vector*>& list, F text) {
    std::string first = list.empty() ? "" : text(*list.front());
    for (const Vector* v : list)
        if (text(*v) != first) return "";
    return first;
}

namespace {

// The curves of a modern graph split by unit: when exactly two units appear (every curve has
// one) and the user gave no y limits, the first unit's curves go on the left axis and the
// second's on a right axis of their own. Log y axes and charts keep one axis.
struct AxisSplit {
    bool on = false;
    std::vector<Vector*> left, right;
    std::string right_unit;
};

AxisSplit split_axes(Session& s, const std::vector<Vector*>& list, const Layout& l) {
    AxisSplit a;
    if (l.one_value || l.ylog || s.gr.plot_settings.ylim || !gr_modern_wanted(s)) return a;
    std::vector<std::string> units;
    for (const Vector* v : list) {
        std::string u = gr_curve_unit(s, *v);
        if (u.empty()) return a;
        if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
    }
    if (units.size() != 2) return a;
    for (Vector* v : list) (gr_curve_unit(s, *v) == units[0] ? a.left : a.right).push_back(v);
    a.on = true;
    a.right_unit = units[1];
    return a;
}

bool on_right(const AxisSplit& a, const Vector* v) {
    return a.on && std::find(a.right.begin(), a.right.end(), v) != a.right.end();
}

// The right axis' limits, settled as the left's are; its values map onto the left axis by
// the affine map that takes the one data range onto the other.
bool right_axis(Session& s, AxisSplit& a, const Layout& l, MinMax left) {
    if (!a.on) return true;
    MinMax r = y_limits(s, a.right, l);
    if (!settle_empty(s, r, false, 'Y')) return false;
    MinMax x{0, 1};
    tidy(x, r, l.grid, false);
    if (!settle_range(s, r, false, nullptr, 'Y')) return false;
    ModernRequest& req = s.gr.modern_request;
    req.two_axes = true;
    req.y2_unit = a.right_unit;
    req.y2_quantity =
        shared_text(a.right, [&](const Vector& v) { return gr_curve_quantity(s, v); });
    req.y2_scale = (r.high - r.low) / (left.high - left.low);
    req.y2_offset = r.low - req.y2_scale * left.low;
    if (!std::isfinite(req.y2_scale) || !std::isfinite(req.y2_offset) || !(req.y2_scale > 0))
        req.two_axes = false;
    return true;
}

// Draws a right-axis curve against the right axis' window: the graph's y window is the
// left's mapped for the time of the curve.
void plot_on_right(Session& s, Graph& g, Vector* v, const Vector* xs) {
    const ModernRequest& req = s.gr.modern_request;
    const DataWindow left = g.data_window;
    const double aspect = g.aspect_y;
    g.data_window.ymin = req.y2_offset + req.y2_scale * left.ymin;
    g.data_window.ymax = req.y2_offset + req.y2_scale * left.ymax;
    g.data_window.height = g.data_window.ymax - g.data_window.ymin;
    g.aspect_y = aspect * req.y2_scale;
    std::size_t before = g.curves.size();
    plotcurve(s, v, xs);
    g.data_window = left;
    g.aspect_y = aspect;
    if (g.curves.size() > before) g.curves.front().y_axis = 1;
}

}  // namespace

void request_modern(Session& s, const std::vector<Vector*>& list, const Layout& l) {
    ModernRequest& req = s.gr.modern_request;
    req = ModernRequest();
    req.x_typed = s.gr.plot_settings.xlim.has_value();
    req.y_typed = s.gr.plot_settings.ylim.has_value();
    if (l.grid == GridType::Polar && !req.x_typed && !req.y_typed && gr_modern_wanted(s)) {
        auto take = [&req](double r) {
            if (std::isfinite(r)) req.polar_radius = std::max(req.polar_radius, r);
        };
        for (const Vector* v : list) {
            if (v->is_real())
                for (double x : v->real_data) take(std::fabs(x));
            else
                for (const Complex& z : v->complex_data) take(std::hypot(z.re, z.im));
        }
    }
    if (l.one_value || list.empty()) return;
    req.x_unit = gr_curve_unit(s, *list.front()->scale);
    // With a right axis the left one names only its own curves' unit.
    AxisSplit split = split_axes(s, list, l);
    if (split.on) {
        req.y_unit = gr_curve_unit(s, *split.left.front());
        req.y_quantity =
            shared_text(split.left, [&](const Vector& v) { return gr_curve_quantity(s, v); });
        return;
    }
    req.y_unit = shared_text(list, [&](const Vector& v) { return gr_curve_unit(s, v); });
    req.y_quantity = shared_text(list, [&](const Vector& v) { return gr_curve_quantity(s, v); });
}

namespace {

// The plot a curve's data come from: the plot of a loaded or assigned vector; for a result
// computed in the command (placed in the current plot while it lives), the plot of its scale,
// which the computation carries over from its operands.
// Says nothing: the ghosts of a comparison are drawn when they can be, and missed quietly.
class MuteSink : public OutputSink {
  public:
    void report(OutKind, std::string_view) override {}
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
};

// The expressions evaluated again on the session's ghost plot, one vector for each of list
// (on their own scales); empty when there is no such plot, it is the current one, or any
// expression fails there or comes out otherwise than on the current plot. roots keeps what
// the values may point into until the graph is drawn.
std::vector<Vector*> ghost_vectors(Session& s, const WordList& words,
                                   const std::vector<Vector*>& list, ParseNodePtr* roots) {
    if (s.gr.ghost_plot.empty()) return {};
    Plot* ghost = nullptr;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
        if (p->short_name == s.gr.ghost_plot) ghost = p.get();
    Plot* current = s.vec.current_plot;
    if (!ghost || ghost == current) return {};
    MuteSink mute;
    OutputSink* sink = s.out.sink;
    PaintFlags* flags = s.out.flags;
    const int failures = s.out.failures;
    s.out.sink = &mute;
    s.out.flags = nullptr;
    s.vec.current_plot = ghost;
    // Parsed again: names are looked up as they are parsed, here on the ghost plot.
    std::vector<Vector*> out;
    std::map<const ParseNode*, std::string> labels;
    std::map<const Vector*, std::string> unused;
    *roots = parse_labelled(s, words, &labels);
    bool ok =
        *roots && evaluate_all(s, roots->get(), &out, labels, &unused) && check_and_split(s, &out);
    s.vec.current_plot = current;
    s.out.sink = sink;
    s.out.flags = flags;
    s.out.failures = failures;
    if (!ok || out.size() != list.size()) return {};
    for (std::size_t i = 0; i < out.size(); i++) {
        Vector* v = out[i];
        // A name that reached past the ghost plot (tran1.v(1), a constant) is no ghost.
        if (v->plot == current || v == list[i] || v->length() == 0) return {};
        if (!v->scale) v->scale = (v->plot && v->plot->scale) ? v->plot->scale : v;
    }
    return out;
}

const Plot* source_plot(Session& s, const Vector& v) {
    if (v.flags & FLAG_PERMANENT || !v.scale) return v.plot ? v.plot : s.vec.current_plot;
    if (v.scale->plot && v.scale->plot != s.vec.constants_plot) return v.scale->plot;
    return v.plot ? v.plot : s.vec.current_plot;
}

}  // namespace

int plot_command(Session& s, const WordList& args) {
    std::string command_line = stored_command_line(s, args);

    WordList words;
    words.emplace_back("");
    for (const Word& w : args) words.push_back(w);
    Keywords k = take_keywords(s, words);
    words.erase(words.begin());
    if (words.empty()) {
        out_errorf(s, s.cp.err_stream, "Error: no vectors given\n");
        return 0;
    }
    std::map<const ParseNode*, std::string> labels;
    ParseNodePtr roots = parse_labelled(s, words, &labels);
    if (!roots) return 0;
    std::vector<Vector*> list;
    std::map<const Vector*, std::string> labelled;
    if (!evaluate_all(s, roots.get(), &list, labels, &labelled) || !check_and_split(s, &list))
        return 0;
    if (list.empty()) {
        out_errorf(s, s.cp.err_stream, "Error: no vectors given\n");
        return 0;
    }
    for (Vector* v : list)
        if (!v->scale) v->scale = (v->plot && v->plot->scale) ? v->plot->scale : v;
    ParseNodePtr ghost_roots;
    PlotDraw d;
    d.ghosts = ghost_vectors(s, words, list, &ghost_roots);
    d.ghost_label = s.gr.ghost_label;
    d.list = std::move(list);
    d.labelled = std::move(labelled);
    d.grid_given = k.grid_given;
    d.plot_given = k.plot_given;
    d.command_line = std::move(command_line);
    // A plot drawn for a window is kept, so that the window can draw it again for another view.
    std::shared_ptr<PlotReplay> keep = s.gr.current_window ? plot_keep(s, d) : nullptr;
    const int drawn = plot_draw(s, d);
    if (s.gr.current_window) {
        if (drawn && keep) plot_keep_source(*keep, d);
        s.gr.current_window->replay = drawn ? std::move(keep) : nullptr;
    }
    return drawn;
}

int plot_draw(Session& s, PlotDraw& d) {
    PlotSettings& saved = s.gr.plot_settings;
    std::vector<Vector*>& list = d.list;
    std::vector<Vector*>& ghosts = d.ghosts;
    if (!d.grid_given) saved.grid_type = grid_from_vectors(list);
    if (!d.plot_given) {
        saved.plot_type = PlotType::Lines;
        for (const Vector* v : list) {
            if (v->plot_type != PlotType::Lines) {
                saved.plot_type = v->plot_type;
                break;
            }
        }
    }
    Layout l;
    l.grid = *saved.grid_type;
    l.xlog = l.grid == GridType::LogLog || l.grid == GridType::XLog;
    l.ylog = l.grid == GridType::LogLog || l.grid == GridType::YLog;
    bool pole_zero = is_pole_or_zero(s, list.front());
    for (const Vector* v : list) {
        if (is_pole_or_zero(s, v) != pole_zero) {
            out_errorf(s, s.cp.err_stream,
                       "Error: plot must be either all pole-zero or contain no poles or zeros\n");
            return 0;
        }
    }
    l.one_value = pole_zero || l.grid == GridType::Polar || l.grid == GridType::Smith;
    fit_lengths(s, list);
    AxisSplit split = split_axes(s, list, l);
    // Ghosts share the limits with the curves; with two y axes there are none.
    if (split.on || l.one_value) ghosts.clear();
    fit_lengths(s, ghosts);
    std::vector<Vector*> limited = ghosts;
    limited.insert(limited.end(), list.begin(), list.end());
    MinMax y = y_limits(s, split.on ? split.left : limited, l);
    MinMax x = x_limits(s, limited, l);
    if (!settle_empty(s, x, l.xlog, 'X') || !settle_empty(s, y, l.ylog, 'Y')) return 0;
    const bool modern = gr_modern_wanted(s);
    tidy(x, y, l.grid, !modern);
    if (!settle_range(s, x, saved.xlim.has_value(), saved.xlim ? &*saved.xlim : nullptr, 'X') ||
        !settle_range(s, y, saved.ylim.has_value(), saved.ylim ? &*saved.ylim : nullptr, 'Y'))
        return 0;
    if (!check_log(s, x, l.xlog, 'X', positive_range(list, true, l.one_value)) ||
        !check_log(s, y, l.ylog, 'Y', positive_range(list, false, l.one_value)))
        return 0;
    if (l.grid == GridType::Polar && !saved.xlim && !saved.ylim) {
        double m =
            std::max({std::fabs(x.low), std::fabs(x.high), std::fabs(y.low), std::fabs(y.high)});
        x = y = {-m, m};
    } else if (l.grid == GridType::Smith && !saved.xlim && !saved.ylim) {
        x = y = {-1, 1};
    }

    const Vector* first = list.front();
    double xl[2] = {x.low, x.high}, yl[2] = {y.low, y.high};
    // The graph is captioned with the plot its data come from, whichever plot is current.
    if (!d.source_given) {
        const Plot* source = source_plot(s, *first);
        d.source_title = source ? std::optional<std::string>(source->title) : std::nullopt;
        d.source_name = source ? std::optional<std::string>(source->short_name) : std::nullopt;
    }
    const char* title = saved.title ? saved.title->c_str() : text_or_null(d.source_title);
    const char* short_name = text_or_null(d.source_name);
    request_modern(s, list, l);
    if (!right_axis(s, split, l, y)) return 0;
    int ok =
        gr_init(s, xl, yl, l.one_value ? nullptr : first->scale->name.c_str(), title, nullptr,
                static_cast<int>(list.size()), saved.xdelta ? (*saved.xdelta)[0] : 0.0,
                saved.ydelta ? (*saved.ydelta)[0] : 0.0, l.grid, known_plot_type(*saved.plot_type),
                text_or_null(saved.xlabel), text_or_null(saved.ylabel), first->scale->type,
                shared_type(list), short_name, d.command_line.c_str());
    Graph* g = ok ? s.gr.current_graph : nullptr;
    // A grid that could not be set up (a chart too large for its rings) draws no curves.
    if (!g || !g->grid.valid) {
        if (g && g->modern.on) gr_modern_finish(s, *g);
        return 0;
    }
    g->ghost_curves = static_cast<int>(ghosts.size());
    for (std::size_t i = 0; i < ghosts.size(); i++) {
        auto label = d.labelled.find(list[i]);
        std::string name = label != d.labelled.end() ? label->second : list[i]->name;
        // An expression's name keeps the blanks typed around it.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        name += " (" + d.ghost_label + ")";
        std::size_t before = g->curves.size();
        s.gr.next_legend = name;
        plotcurve(s, ghosts[i], ghosts[i]->scale);
        s.gr.next_legend.clear();
        if (g->curves.size() > before) g->curves.front().label = name;
    }
    for (Vector* v : list) {
        std::size_t before = g->curves.size();
        if (g->modern.two_axes && on_right(split, v))
            plot_on_right(s, *g, v, v->scale);
        else
            plotcurve(s, v, l.one_value ? nullptr : v->scale);
        auto label = d.labelled.find(v);
        if (label != d.labelled.end() && g->curves.size() > before)
            g->curves.front().label = label->second;
    }
    if (g->modern.on) gr_modern_finish(s, *g);
    DevFlush(s);
    if (s.gr.current_device && s.gr.current_device->name == "VXG") vxg_leave_drawing(s);
    return 1;
}

void cmd_plot(Session& s, const WordList& args) { plot_command(s, args); }
