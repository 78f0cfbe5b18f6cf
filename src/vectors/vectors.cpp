// Life cycle of vectors: placing, freeing, collecting temporaries, copying, naming, sorting
// and splitting by dimensions.
#include "vectors/vectors.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "interp/keywords.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

bool is_permanent(const Vector* v) { return (v->flags & FLAG_PERMANENT) != 0; }

// Every plot that may hold a vector pointing at a vector of p: the listed plots and p itself
// (a plot the reader is still building is not listed yet).
template <typename Fn>
void for_each_vector_near(Session& s, Plot* p, Fn fn) {
    bool p_listed = false;
    for (const std::unique_ptr<Plot>& pl : s.vec.plot_list) {
        if (pl.get() == p) p_listed = true;
        for (const std::unique_ptr<Vector>& w : pl->vectors) fn(w.get());
    }
    if (!p_listed && p)
        for (const std::unique_ptr<Vector>& w : p->vectors) fn(w.get());
}

// Compares the digit runs at a[i] and b[j] by value, whatever their length; moves both past
// their runs.
int compare_digit_runs(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && string_is_digit(a[i + 1])) i++;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && string_is_digit(b[j + 1])) j++;
    std::size_t ei = i, ej = j;
    while (ei < a.size() && string_is_digit(a[ei])) ei++;
    while (ej < b.size() && string_is_digit(b[ej])) ej++;
    int result = 0;
    if (ei - i != ej - j) {
        result = (ei - i < ej - j) ? -1 : 1;
    } else {
        int c = a.substr(i, ei - i).compare(b.substr(j, ej - j));
        result = (c > 0) - (c < 0);
    }
    i = ei;
    j = ej;
    return result;
}

std::string_view plot_short_name(const Vector* v) {
    return v->plot ? std::string_view(v->plot->short_name) : std::string_view();
}

bool sorts_before(const Vector* a, const Vector* b) {
    int c = natural_compare(plot_short_name(a), plot_short_name(b));
    if (c != 0) return c < 0;
    return natural_compare(a->name, b->name) < 0;
}

// The values of one member of a split vector: count values from start.
void copy_values(const Vector* from, Vector* to, std::size_t start, std::size_t count) {
    if (from->is_real())
        to->real_data.assign(from->real_data.begin() + start,
                             from->real_data.begin() + start + count);
    else
        to->complex_data.assign(from->complex_data.begin() + start,
                                from->complex_data.begin() + start + count);
}

// The number of members and the member length of a splittable vector; false when its sizes
// do not describe its data (then it is not split, so no member reads past the data).
bool split_sizes(const Vector* v, std::size_t* members, std::size_t* member_length) {
    if (v->num_dims < 2 || v->num_dims > kMaxDims) return false;
    std::uint64_t product = 1;
    for (int d = 0; d < v->num_dims; d++) {
        if (v->dims[d] <= 0) return false;
        product *= static_cast<std::uint64_t>(v->dims[d]);
        if (product > static_cast<std::uint64_t>(v->length())) return false;
    }
    if (product != static_cast<std::uint64_t>(v->length())) return false;
    *member_length = static_cast<std::size_t>(v->dims[v->num_dims - 1]);
    *members = static_cast<std::size_t>(product) / *member_length;
    return true;
}

// A temporary copy of count values of the scale from start, under the scale's own name (the
// axis caption), placed in the current plot; null after an internal error.
Vector* scale_slice(Session& s, const Vector* scale, std::size_t start, std::size_t count) {
    auto slice = std::make_unique<Vector>();
    slice->name = scale->name;
    slice->type = scale->type;
    slice->flags = static_cast<std::uint16_t>(scale->flags & ~FLAG_PERMANENT);
    slice->min_value = scale->min_value;
    slice->max_value = scale->max_value;
    slice->grid_type = scale->grid_type;
    slice->plot_type = scale->plot_type;
    slice->num_dims = 1;
    slice->dims[0] = static_cast<int>(count);
    copy_values(scale, slice.get(), start, count);
    return vec_new(s, std::move(slice));
}

std::string member_name(const Vector* v, std::size_t k) {
    // Leading indices in row-major order: the last leading index varies fastest.
    std::vector<int> index(v->num_dims - 1);
    for (int d = v->num_dims - 2; d >= 0; d--) {
        index[d] = static_cast<int>(k % static_cast<std::size_t>(v->dims[d]));
        k /= static_cast<std::size_t>(v->dims[d]);
    }
    std::string name = v->name;
    for (int i : index) name += string_printf("[%d]", i);
    return name;
}

}  // namespace

Vector* vec_new(Session& s, std::unique_ptr<Vector> v) {
    if (!v) return nullptr;
    if (!s.vec.current_plot) {
        out_errorf(s, s.cp.err_stream, "vec_new: Internal Error: no cur plot\n");
        return nullptr;
    }
    if (v->name.empty()) {
        out_errorf(s, s.cp.err_stream, "vec_new: Internal Error: vector without a name\n");
        return nullptr;
    }
    if (!v->plot) v->plot = s.vec.current_plot;
    // The first permanent vector of a plot becomes its scale: the plot it goes into, which
    // is not always the current one.
    if (is_permanent(v.get()) && !v->plot->scale) v->plot->scale = v.get();
    Vector* placed = v.get();
    v->plot->vectors.push_back(std::move(v));
    return placed;
}

void vec_free(Session& s, Vector* v) {
    if (!v) return;
    Plot* p = v->plot;
    if (!p) {
        out_errorf(s, s.cp.err_stream, "vec_free: Internal Error: plot ptr is 0\n");
        return;
    }
    auto it = std::find_if(p->vectors.begin(), p->vectors.end(),
                           [v](const std::unique_ptr<Vector>& w) { return w.get() == v; });
    if (it == p->vectors.end()) {
        out_errorf(s, s.cp.err_stream, "vec_free: Internal Error: %s not in plot\n",
                   v->name.c_str());
        return;
    }
    for_each_vector_near(s, p, [v](Vector* w) {
        if (w->scale == v) w->scale = nullptr;
    });
    p->vectors.erase(it);
    if (p->scale == v) p->scale = p->vectors.empty() ? nullptr : p->vectors.back().get();
}

void vec_gc(Session& s) {
    // One pass over every vector: a scale that is about to go is dropped (its users fall back
    // to their plot's scale), result lists are cleared, and plots with temporaries are noted.
    std::vector<Plot*> to_sweep;
    for (const std::unique_ptr<Plot>& pl : s.vec.plot_list) {
        bool has_temporary = false;
        for (const std::unique_ptr<Vector>& w : pl->vectors) {
            if (w->scale && !is_permanent(w->scale)) w->scale = nullptr;
            w->list_next = nullptr;
            w->listed = false;
            if (!is_permanent(w.get())) has_temporary = true;
        }
        if (has_temporary) to_sweep.push_back(pl.get());
    }
    for (Plot* p : to_sweep) {
        if (s.var.debug.vecdb) {
            for (auto it = p->vectors.rbegin(); it != p->vectors.rend(); ++it)
                if (!is_permanent(it->get()))
                    out_errorf(s, s.cp.err_stream, "vec_gc: throwing away %s.%s\n",
                               p->short_name.c_str(), (*it)->name.c_str());
        }
        bool scale_freed = p->scale && !is_permanent(p->scale);
        std::erase_if(p->vectors,
                      [](const std::unique_ptr<Vector>& w) { return !is_permanent(w.get()); });
        if (scale_freed) p->scale = p->vectors.empty() ? nullptr : p->vectors.back().get();
    }
}

std::unique_ptr<Vector> vec_dup(const Vector* v, bool with_values) {
    if (!v) return nullptr;
    auto d = std::make_unique<Vector>();
    d->name = v->name;
    d->type = v->type;
    d->flags = static_cast<std::uint16_t>(v->flags & ~FLAG_PERMANENT);
    d->plot = v->plot;
    d->min_value = v->min_value;
    d->max_value = v->max_value;
    d->grid_type = v->grid_type;
    d->plot_type = v->plot_type;
    d->default_color = v->default_color;
    d->scale = v->scale;
    d->copy_of = vec_original(v);
    d->num_dims = std::clamp(v->num_dims, 0, kMaxDims);
    std::copy(v->dims, v->dims + d->num_dims, d->dims);
    if (!with_values) return d;
    // The copy shares the values; whichever is changed first gets a block of its own.
    if (v->is_real())
        d->real_data = v->real_data;
    else
        d->complex_data = v->complex_data;
    return d;
}

std::string vec_plain_name(const Vector* v) {
    std::string_view name = v->name;
    std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && v->plot &&
        string_eq_nocase(name.substr(0, dot), v->plot->short_name))
        name = name.substr(dot + 1);
    while (!name.empty() && string_is_space(name.front())) name.remove_prefix(1);
    while (!name.empty() && string_is_space(name.back())) name.remove_suffix(1);
    std::string plain(name);
    string_lower(plain);
    return plain;
}

bool vec_fits(Session& s, std::size_t count, bool complex, std::size_t copies,
              std::string_view what) {
    if (mem_fits(count, complex ? sizeof(Complex) : sizeof(double), copies)) return true;
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", std::string(what).c_str());
    return false;
}

std::unique_ptr<Vector> vec_dup_checked(Session& s, const Vector* v) {
    if (!v) return nullptr;
    // A copy shares the values: only values still to be made from their file need memory.
    const bool unmade = v->is_real() ? v->real_data.is_unmade() : v->complex_data.is_unmade();
    if (unmade &&
        !vec_fits(s, static_cast<std::size_t>(v->known_length()), !v->is_real(), 1, v->name))
        return nullptr;
    try {
        return vec_dup(v);
    } catch (const std::bad_alloc&) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", v->name.c_str());
        return nullptr;
    }
}

const Vector* vec_original(const Vector* v) { return v && v->copy_of ? v->copy_of : v; }

bool vec_identical(const Vector* a, const Vector* b) {
    return a && b && vec_original(a) == vec_original(b);
}

bool vec_same(const Vector* a, const Vector* b) {
    if (!a || !b || a->plot != b->plot) return false;
    return vec_plain_name(a) == vec_plain_name(b);
}

void vec_release(Session& s, std::string_view name) {
    Plot* p = s.vec.current_plot;
    if (!p) return;
    for (auto it = p->vectors.rbegin(); it != p->vectors.rend(); ++it) {
        Vector* v = it->get();
        if (is_permanent(v) && string_eq_nocase(v->name, name)) {
            v->flags = static_cast<std::uint16_t>(v->flags & ~FLAG_PERMANENT);
            kword_remove(s, kKeywordVectors, v->name);
            return;
        }
    }
}

int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && j < b.size() && a[i] == b[j] && !string_is_digit(a[i])) {
            i++;
            j++;
        }
        if (i == a.size() || j == b.size()) {
            // A leading part sorts before the longer text.
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        }
        if (!(string_is_digit(a[i]) && string_is_digit(b[j])))
            return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[j]);
        int c = compare_digit_runs(a, i, b, j);
        if (c != 0) return c;
    }
}

Vector* vec_sort_list(Vector* list) {
    if (!list || !list->list_next) return list;
    std::vector<Vector*> items;
    for (Vector* v = list; v; v = v->list_next) items.push_back(v);
    std::stable_sort(items.begin(), items.end(), sorts_before);
    for (std::size_t k = 0; k + 1 < items.size(); k++) items[k]->list_next = items[k + 1];
    items.back()->list_next = nullptr;
    return items.front();
}

Vector* vec_split_dims(Session& s, Vector* v) {
    std::size_t members = 0, length = 0;
    if (!v || !split_sizes(v, &members, &length)) return v;
    // A scale as long as the whole vector runs along with it: each member gets its own run
    // of the scale, not the scale's first run with the rest cut off.
    const Vector* scale = v->scale ? v->scale : (v->plot ? v->plot->scale : nullptr);
    bool slice_scale = scale && scale != v && scale->length() == v->length();
    Vector* head = nullptr;
    Vector* tail = nullptr;
    for (std::size_t k = 0; k < members; k++) {
        auto m = std::make_unique<Vector>();
        m->name = member_name(v, k);
        m->type = v->type;
        // Members exist for one drawing only: they are never permanent.
        m->flags = static_cast<std::uint16_t>(v->flags & ~FLAG_PERMANENT);
        m->min_value = v->min_value;
        m->max_value = v->max_value;
        m->grid_type = v->grid_type;
        m->plot_type = v->plot_type;
        m->scale = v->scale;
        m->num_dims = 1;
        m->dims[0] = static_cast<int>(length);
        copy_values(v, m.get(), k * length, length);
        if (slice_scale) m->scale = scale_slice(s, scale, k * length, length);
        Vector* placed = vec_new(s, std::move(m));
        if (!placed) break;
        (tail ? tail->list_next : head) = placed;
        tail = placed;
    }
    return head;
}
