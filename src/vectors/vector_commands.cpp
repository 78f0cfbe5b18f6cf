// The commands that work on the vector database directly: let (store an expression's value),
// display (list vectors), destroy (throw plots away) and write (save vectors as rawfiles).
#include "vectors/vector_commands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/keywords.h"
#include "interp/variables.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/types.h"

namespace {

bool is_permanent(const Vector* v) { return (v->flags & FLAG_PERMANENT) != 0; }

std::size_t data_size(const Vector* v) { return static_cast<std::size_t>(v->length()); }

// True when the plot's own list holds v (so v is not a definition's or a tree's vector).
bool placed_in_plot(const Vector* v) {
    if (!v->plot) return false;
    for (const std::unique_ptr<Vector>& w : v->plot->vectors)
        if (w.get() == v) return true;
    return false;
}

// ---- let ----

// The target name and the expression's words of a let, or false after "bad let syntax".
bool split_let(Session& s, const WordList& words, std::string* name, WordList* expr) {
    const Word first = word_trim_dquotes(words[0]);
    const std::size_t eq = first.text.find('=');
    std::size_t rest = 1;
    Word after;
    if (eq != std::string::npos) {
        *name = first.text.substr(0, eq);
        after = first.substr(eq + 1);
    } else {
        if (words.size() < 2 || words[1].text.empty() || words[1].text[0] != '=') {
            out_errorf(s, s.cp.err_stream, "Error: bad let syntax\n");
            return false;
        }
        *name = first.text;
        after = words[1].substr(1);
        rest = 2;
    }
    if (!after.empty()) expr->push_back(after);
    for (std::size_t i = rest; i < words.size(); ++i) expr->push_back(words[i]);
    return true;
}

// The indices of a target such as a[3] or m[1][2]: one or more bracketed runs of digits.
bool parse_indices(std::string_view text, std::vector<long>* indices) {
    if (text.empty()) return false;
    while (!text.empty()) {
        if (text[0] != '[') return false;
        std::size_t i = 1;
        long value = 0;
        while (i < text.size() && string_is_digit(text[i])) {
            // Anything past the largest vector is clamped later; keep the number bounded.
            if (value < 1000000000L) value = value * 10 + (text[i] - '0');
            ++i;
        }
        if (i == 1 || i >= text.size() || text[i] != ']') return false;
        indices->push_back(value);
        text.remove_prefix(i + 1);
    }
    return true;
}

// The permanent vector behind a lookup result (a lookup may hand out a placed copy).
Vector* permanent_original(Vector* found) {
    if (!found || is_permanent(found) || !found->plot) return found;
    for (auto it = found->plot->vectors.rbegin(); it != found->plot->vectors.rend(); ++it)
        if (is_permanent(it->get()) && string_eq_nocase((*it)->name, found->name)) return it->get();
    return found;
}

// Clamps one index as the "[" operator does, with its warnings.
long clamp_index(Session& s, long i, long size) {
    if (i >= size) {
        out_errorf(s, s.cp.err_stream, "Warning: upper limit %ld should be %ld\n", i, size - 1);
        out_errorf(s, s.cp.err_stream, "Warning: lower limit %ld should be %ld\n", i, size - 1);
        return size - 1;
    }
    return i;
}

// Stores value at the indexed position of target: each index selects along the next
// dimension, outermost first; fewer indices than dimensions fill the whole block selected.
void store_indexed(Session& s, Vector* target, const std::vector<long>& indices, Complex value,
                   bool value_real) {
    const long length = static_cast<long>(data_size(target));
    std::vector<long> dims;
    if (target->num_dims >= 2) {
        long product = 1;
        for (int d = 0; d < target->num_dims && d < kMaxDims; ++d) {
            const long size = target->dims[d];
            if (size <= 0 || product > length / size) {
                product = -1;
                break;
            }
            dims.push_back(size);
            product *= size;
        }
        if (product != length) dims.assign(1, length);
    } else {
        dims.assign(1, length);
    }
    long offset = 0, block = length;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        if (k >= dims.size() || block <= 1) {
            out_errorf(s, s.cp.err_stream, "Error: no indexing on a scalar (%s)\n",
                       target->name.c_str());
            return;
        }
        const long size = dims[k];
        block /= size;
        offset += clamp_index(s, indices[k], size) * block;
    }
    if (!value_real && target->is_real()) {
        // A complex value makes the whole vector complex.
        target->complex_data.resize(target->real_data.size());
        for (std::size_t i = 0; i < target->real_data.size(); ++i)
            target->complex_data.edit()[i] = {target->real_data.edit()[i], 0.0};
        target->real_data = {};
        target->flags = static_cast<std::uint16_t>((target->flags & ~FLAG_REAL) | FLAG_COMPLEX);
    }
    for (long i = offset; i < offset + block; ++i) {
        if (target->is_real())
            target->real_data.edit()[static_cast<std::size_t>(i)] = value.re;
        else
            target->complex_data.edit()[static_cast<std::size_t>(i)] = value;
    }
}

// Evaluates the expression words: the first expression's value, or null after a report.
Vector* evaluate_first(Session& s, const WordList& expr) {
    ParseNodePtr roots = parse_expressions(s, expr, true);
    if (!roots) return nullptr;
    Vector* result = ft_evaluate(s, roots.get());
    if (!result) return nullptr;
    if (result->list_next) {
        out_errorf(s, s.cp.err_stream, "Warning: extra wildcard values ignored\n");
    }
    return result;
}

void let_indexed(Session& s, const std::string& name, std::size_t bracket, const WordList& expr) {
    std::vector<long> indices;
    if (!parse_indices(std::string_view(name).substr(bracket), &indices)) {
        out_errorf(s, s.cp.err_stream, "Error: bad variable name %s\n", name.c_str());
        return;
    }
    Vector* result = evaluate_first(s, expr);
    if (!result) return;
    const std::string base = name.substr(0, bracket);
    Vector* target = permanent_original(vec_lookup(s, base));
    if (!target) {
        out_errorf(s, s.cp.err_stream, "Error: no such vector %s\n", base.c_str());
        return;
    }
    const std::size_t n = data_size(result);
    if (n == 0) return;
    const Complex value =
        result->is_real() ? Complex{result->real_data[n - 1], 0.0} : result->complex_data[n - 1];
    store_indexed(s, target, indices, value, result->is_real());
}

// The scale a stored vector keeps: a temporary one is stored beside it as <name>_scale.
Vector* stored_scale(Session& s, const std::string& name, Vector* result, Vector* scale) {
    if (!scale || scale == result) return nullptr;
    if (is_permanent(scale)) return scale;
    const std::string scale_name = name + "_scale";
    std::unique_ptr<Vector> copy = vec_dup_checked(s, scale);
    if (!copy) return nullptr;
    vec_release(s, scale_name);
    copy->name = scale_name;
    copy->copy_of = nullptr;  // a vector of its own from now on
    copy->plot = s.vec.current_plot;
    copy->flags =
        static_cast<std::uint16_t>((copy->flags | FLAG_PERMANENT) & ~(FLAG_MIN_SET | FLAG_MAX_SET));
    if (copy->scale && !is_permanent(copy->scale)) copy->scale = nullptr;
    Vector* placed = vec_new(s, std::move(copy));
    if (placed) cp_addkword(s, kKeywordVectors, scale_name);
    return placed;
}

}  // namespace

void cmd_let(Session& s, const WordList& args) {
    if (args.empty()) {
        cmd_display(s, args);
        return;
    }
    std::string name;
    WordList expr;
    if (!split_let(s, args, &name, &expr)) return;
    if (name.empty() || name == "all" || name.find('@') != std::string::npos) {
        out_errorf(s, s.cp.err_stream, "Error: bad variable name %s\n", name.c_str());
        return;
    }
    const std::size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        let_indexed(s, name, bracket, expr);
        return;
    }
    Vector* result = evaluate_first(s, expr);
    if (!result || !s.vec.current_plot) return;
    Plot* plot = s.vec.current_plot;
    // A temporary result is thrown away at the next command, so its data can be taken; a
    // permanent one is copied, before the old vector of the name goes.
    const bool take = !is_permanent(result) && placed_in_plot(result);
    if (!take && !vec_fits(s, data_size(result), !result->is_real(), 1, name)) return;
    // The vector vec_release makes temporary: the newest permanent one of that name.
    Vector* old = nullptr;
    for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend() && !old; ++it)
        if (is_permanent(it->get()) && string_eq_nocase((*it)->name, name)) old = it->get();

    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = result->type;
    // The bounds flags vouch for values that are not taken over.
    v->flags = static_cast<std::uint16_t>((result->flags | FLAG_PERMANENT) &
                                          ~(FLAG_MIN_SET | FLAG_MAX_SET));
    v->plot = plot;
    if (result->is_real()) {
        v->real_data = take ? std::move(result->real_data) : result->real_data;
    } else {
        v->complex_data = take ? std::move(result->complex_data) : result->complex_data;
    }
    vec_release(s, name);
    Vector* effective =
        result->scale ? result->scale : (result->plot ? result->plot->scale : nullptr);
    Vector* placed = vec_new(s, std::move(v));
    if (!placed) return;
    cp_addkword(s, kKeywordVectors, name);
    // A plot whose scale was the old vector of this name keeps the new one as its scale, and
    // new values of a scale are their own abscissa (let time = time * 1e6).
    if (old && plot->scale == old) {
        plot->scale = placed;
        if (effective == old) effective = nullptr;
    }
    // No scale of its own means the plot's scale, so that one is not stored twice.
    if (effective == plot->scale) effective = nullptr;
    // One point has no abscissa worth keeping (let tcross = time[k]); the <name>_scale of an
    // earlier value of the name goes with that value.
    if (placed->length() <= 1) {
        if (old && old->scale && old->scale->name == name + "_scale" && is_permanent(old->scale))
            vec_release(s, old->scale->name);
        return;
    }
    placed->scale = stored_scale(s, name, result, effective);
}

// ---- display ----

namespace {

void status_line(Session& s, const Vector* v) {
    const char* type = type_name(s, v->type);
    out_pagef(s, "    %-20s: %s, %s, %d long", v->name.c_str(), type ? type : "",
              v->is_real() ? "real" : "complex", v->known_length());
    if (v->flags & FLAG_MIN_SET) out_pagef(s, ", min = %lg", v->min_value);
    if (v->flags & FLAG_MAX_SET) out_pagef(s, ", max = %lg", v->max_value);
    switch (v->grid_type) {
        case GridType::LogLog:
            out_page(s, ", grid = loglog", false);
            break;
        case GridType::XLog:
            out_page(s, ", grid = xlog", false);
            break;
        case GridType::YLog:
            out_page(s, ", grid = ylog", false);
            break;
        case GridType::Polar:
            out_page(s, ", grid = polar", false);
            break;
        case GridType::Smith:
            out_page(s, ", grid = smith", false);
            break;
        default:
            break;
    }
    if (v->plot_type == PlotType::Comb) out_page(s, ", plot = comb", false);
    if (v->plot_type == PlotType::Points) out_page(s, ", plot = point", false);
    if (!v->default_color.empty()) out_pagef(s, ", color = %s", v->default_color.c_str());
    if (v->scale) out_pagef(s, ", scale = %s", v->scale->name.c_str());
    if (v->num_dims > 1) {
        out_page(s, ", dims = [", false);
        const int n = std::min(v->num_dims, kMaxDims);
        for (int i = 0; i < n; ++i) out_pagef(s, "%d%s", v->dims[i], i + 1 < n ? ", " : "]");
    }
    const bool is_scale = v->plot && v->plot->scale == v;
    out_page(s, is_scale ? " [default scale]\r\n" : "\r\n", false);
}

void display_current_plot(Session& s) {
    Plot* plot = s.vec.current_plot;
    std::vector<const Vector*> list;
    if (plot) {
        // List order: newest first.
        for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend(); ++it)
            if (is_permanent(it->get())) list.push_back(it->get());
    }
    if (list.empty()) {
        out_fprintf(s, s.cp.out_stream, "There are no vectors currently active.\n");
        return;
    }
    out_page(s, "Here are the vectors currently active:\r\n", false);
    int nosort = 0;
    if (!cp_getvar(s, "nosort", VAR_BOOL, &nosort) || !nosort) {
        std::stable_sort(list.begin(), list.end(), [](const Vector* a, const Vector* b) {
            return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
        });
    }
    out_pagef(s, "Title: %s\r\n", plot->title.c_str());
    out_pagef(s, "Name: %s (%s)\r\nDate: %s\r\n\r\n", plot->short_name.c_str(),
              plot->analysis_name.c_str(), plot->date.c_str());
    for (const Vector* v : list) status_line(s, v);
    out_page(s, "", true);
}

}  // namespace

void cmd_display(Session& s, const WordList& args) {
    if (args.empty()) {
        display_current_plot(s);
        return;
    }
    bool wrote = false;
    for (const Word& w : args) {
        const std::string name = word_trim_dquotes(w).text;
        Vector* found = vec_lookup(s, name);
        if (!found) {
            out_errorf(s, s.cp.err_stream, "Error: no such vector as %s.\n", name.c_str());
            continue;
        }
        for (const Vector* v = found; v; v = v->list_next) {
            status_line(s, v);
            wrote = true;
        }
    }
    if (wrote) out_page(s, "", true);
}

// ---- destroy ----

namespace {

void destroy_checked(Session& s, Plot* plot) {
    if (plot->short_name == "constants") {
        out_errorf(s, s.cp.err_stream, "Error: can't destroy the constant plot\n");
        return;
    }
    plot_destroy(s, plot);
}

}  // namespace

void cmd_destroy(Session& s, const WordList& args) {
    if (args.empty()) {
        if (s.vec.current_plot) destroy_checked(s, s.vec.current_plot);
        return;
    }
    if (args[0].text == "all") {
        std::vector<Plot*> doomed;
        for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
            if (p->short_name != "constants") doomed.push_back(p.get());
        for (Plot* p : doomed) plot_destroy(s, p);
        return;
    }
    for (const Word& w : args) {
        Plot* found = nullptr;
        for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
            if (p->short_name == w.text) {
                found = p.get();
                break;
            }
        if (!found) {
            out_errorf(s, s.cp.err_stream, "Error: no such plot %s\n", w.text.c_str());
            continue;
        }
        destroy_checked(s, found);
    }
}

// ---- write ----

namespace {

bool binary_wanted(Session& s) {
    bool binary = !s.var.env.ascii_rawfile;
    std::string type;
    if (cp_getvar(s, "filetype", VAR_STRING, &type)) {
        if (type == "binary") {
            binary = true;
        } else if (type != "ascii" && type != "oct") {
            out_errorf(s, s.cp.err_stream, "Warning: strange file type %s\n", type.c_str());
        }
    }
    return binary;
}

Plot* plot_of(Session& s, const Vector* v) { return v->plot ? v->plot : s.vec.current_plot; }

bool holds_identical(const Plot& t, const Vector* v) {
    for (const std::unique_ptr<Vector>& w : t.vectors)
        if (vec_identical(w.get(), v)) return true;
    return false;
}

// A vector of the plot to write: v's fields without its values, which values records.
std::unique_ptr<Vector> stand_in(const Vector* v, RawValues& values) {
    std::unique_ptr<Vector> d = vec_dup(v, false);
    auto source = values.find(v);
    values[d.get()] = source == values.end() ? v : source->second;
    return d;
}

// Puts a stand-in for v at the head of the plot's list order (the back of its storage).
Vector* put_at_head(Plot& t, const Vector* v, RawValues& values) {
    t.vectors.push_back(stand_in(v, values));
    return t.vectors.back().get();
}

// The vectors of one plot that go into one written plot: those on one abscissa, and that
// abscissa (the plot's scale, or an own scale they share).
struct WriteGroup {
    const Vector* scale = nullptr;
    std::vector<Vector*> members;
};

const Vector* abscissa_of(const Plot* p, const Vector* v) { return v->scale ? v->scale : p->scale; }

// The list's vectors of plot P by abscissa, in the order the abscissas first appear. A
// vector that is another member's abscissa goes with the vectors it is the abscissa of.
std::vector<WriteGroup> write_groups(Session& s, Plot* p, const std::vector<Vector*>& list) {
    std::vector<Vector*> members;
    for (Vector* v : list)
        if (plot_of(s, v) == p) members.push_back(v);
    auto is_abscissa_of_another = [&](const Vector* v) {
        for (const Vector* u : members)
            if (u != v && vec_identical(abscissa_of(p, u), v)) return true;
        return false;
    };
    std::vector<WriteGroup> groups;
    for (Vector* v : members) {
        const Vector* scale = is_abscissa_of_another(v) ? v : abscissa_of(p, v);
        auto same = [scale](const WriteGroup& g) {
            return g.scale == scale || (g.scale && scale && vec_identical(g.scale, scale));
        };
        auto g = std::find_if(groups.begin(), groups.end(), same);
        if (g == groups.end()) {
            groups.push_back({scale, {}});
            g = groups.end() - 1;
        }
        g->members.push_back(v);
    }
    return groups;
}

// The name a vector is written under: a copy of a database vector keeps that vector's name
// (the expression "all" names its only result "all"), anything computed its own.
std::string written_name(const Vector* v) {
    const Vector* original = vec_original(v);
    return vec_plain_name(original->plot == v->plot ? original : v);
}

// The temporary plot written for one group of P: copies of its members, its abscissa as the
// plot's scale and every vector named as a scale by one of them. Members whose length is not
// the abscissa's are left out with a warning that names them as the user wrote them.
// Nothing is copied: the plot holds stand-ins, and values says where the values of each are.
// The names the vectors were written as in the command.
using WrittenNames = std::unordered_map<const Vector*, std::string>;

std::unique_ptr<Plot> plot_to_write(Session& s, Plot* p, const WriteGroup& group,
                                    const WrittenNames& written_as, RawValues& values) {
    auto t = std::make_unique<Plot>();
    t->title = p->title;
    t->date = p->date;
    t->analysis_name = p->analysis_name;
    t->short_name = p->short_name;
    t->commands = p->commands;
    t->options = p->options;
    t->written = p->written;
    // Values still in their file are written from there without being made.
    const int points = group.scale ? group.scale->readable_length() : -1;
    for (Vector* v : group.members) {
        const bool is_scale = group.scale && vec_identical(v, group.scale);
        const int length = v->readable_length();
        if (points >= 0 && !is_scale && length != points) {
            auto as = written_as.find(v);
            out_errorf(s, s.cp.err_stream, "Warning: %s has %d points, not %d: not written\n",
                       (as == written_as.end() ? v->name : as->second).c_str(), length, points);
            continue;
        }
        std::unique_ptr<Vector> copy = stand_in(v, values);
        copy->name = written_name(v);
        Vector* placed = copy.get();
        // Appending to the list order is inserting at the front of the storage.
        t->vectors.insert(t->vectors.begin(), std::move(copy));
        if (is_scale) t->scale = placed;
    }
    if (!t->scale && group.scale) t->scale = put_at_head(*t, group.scale, values);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < t->vectors.size(); ++i) {
            const Vector* u = t->vectors[i].get();
            if (u->scale && !holds_identical(*t, u->scale)) {
                put_at_head(*t, u->scale, values);
                changed = true;
            }
        }
    }
    if (!t->scale && !t->vectors.empty()) t->scale = t->vectors.back().get();
    // The copies name each other as scales, so the writer can record the relation.
    for (const std::unique_ptr<Vector>& u : t->vectors) {
        const Vector* original = u->scale;
        u->scale = nullptr;
        if (!original) continue;
        for (const std::unique_ptr<Vector>& w : t->vectors)
            if (w != u && vec_identical(w.get(), original)) u->scale = w.get();
    }
    return t;
}

}  // namespace

void cmd_write(Session& s, const WordList& args) {
    const std::string file = args.empty() ? s.var.rawfile : args[0].text;
    const bool binary = binary_wanted(s);
    int append = 0;
    if (!cp_getvar(s, "appendwrite", VAR_BOOL, &append)) append = 0;

    WordList expr;
    if (args.size() > 1) {
        expr.assign(args.begin() + 1, args.end());
    } else {
        expr.emplace_back("all");
    }
    ParseNodePtr roots = parse_expressions(s, expr, true);
    if (!roots) return;
    // The vectors named are written where they are: writing needs no copy of them.
    std::vector<Vector*> list;
    std::vector<Vector*> results;
    std::vector<std::string> names;
    WrittenNames written_as;
    for (const ParseNode* r = roots.get(); r; r = r->next.get()) {
        if (!ft_evaluate_in_place(s, r, results, names)) return;
        list.insert(list.end(), results.begin(), results.end());
        for (std::size_t i = 0; i < results.size(); ++i) written_as[results[i]] = names[i];
    }
    if (list.empty()) return;
    // One file for the whole command: it replaces the old one only once everything is written.
    std::unique_ptr<RawOutput> out = raw_open(s, file, append != 0);
    if (!out) return;
    while (!list.empty()) {
        Plot* p = plot_of(s, list.front());
        if (!p) break;
        p->written = 1;
        // Vectors on different abscissas cannot share a written plot: each abscissa gets one.
        for (const WriteGroup& group : write_groups(s, p, list)) {
            RawValues values;
            std::unique_ptr<Plot> t = plot_to_write(s, p, group, written_as, values);
            raw_write_plot(s, *out, t.get(), binary, &values);
        }
        std::erase_if(list, [&s, p](const Vector* v) { return plot_of(s, v) == p; });
    }
    raw_close(s, std::move(out));
}
