// Finding vectors by the names users type: plot selectors, "all", the v(x) and i(x) forms
// and the constants plot as the fallback.
#include <vector>

#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/vectors.h"

namespace {

bool is_permanent(const Vector* v) { return (v->flags & FLAG_PERMANENT) != 0; }

// A vector already handed out in this command comes back as a placed copy, so that chaining
// the new result cannot rewire a list made earlier.
Vector* hand_out(Session& s, Vector* v) {
    if (v->list_next || v->listed) {
        std::unique_ptr<Vector> copy = vec_dup_checked(s, v);
        if (!copy) return nullptr;
        v = vec_new(s, std::move(copy));
        if (!v) return nullptr;
    }
    v->listed = true;
    return v;
}

Vector* find_named(Plot* plot, std::string_view name) {
    // List order: newest first.
    for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend(); ++it)
        if (is_permanent(it->get()) && string_eq_nocase((*it)->name, name)) return it->get();
    return nullptr;
}

Vector* find_all(Session& s, Plot* plot) {
    std::vector<Vector*> found;
    for (auto it = plot->vectors.rbegin(); it != plot->vectors.rend(); ++it)
        if (is_permanent(it->get())) found.push_back(it->get());
    // The copies hand_out places go to the back of the plot, so they are made after the walk.
    Vector* head = nullptr;
    Vector* tail = nullptr;
    for (Vector* v : found) {
        Vector* item = hand_out(s, v);
        if (!item) continue;
        (tail ? tail->list_next : head) = item;
        tail = item;
    }
    return head;
}

// The inner word of a name shaped like x(word), when it has that shape.
bool inner_word(std::string_view name, std::string_view* inner) {
    if (name.size() < 2 || name[1] != '(') return false;
    std::string_view rest = name.substr(2);
    while (!rest.empty() && string_is_space(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !string_is_space(rest[end])) end++;
    std::string_view word = rest.substr(0, end);
    if (word.empty() || word.back() != ')') return false;
    *inner = word.substr(0, word.size() - 1);
    return true;
}

// vec_find_in_plot, then the inner word of v(x) and x(x) forms, and x#branch for i(x).
Vector* find_full(Session& s, std::string_view name, Plot* plot) {
    Vector* found = vec_find_in_plot(s, name, plot);
    std::string_view inner;
    if (found || !inner_word(name, &inner)) return found;
    if (name.substr(0, 2) == "i(") return vec_find_in_plot(s, std::string(inner) + "#branch", plot);
    return vec_find_in_plot(s, inner, plot);
}

void append_list(Vector** head, Vector* list) {
    if (!list) return;
    if (!*head) {
        *head = list;
        return;
    }
    Vector* tail = *head;
    while (tail->list_next) tail = tail->list_next;
    tail->list_next = list;
}

Vector* lookup_every_plot(Session& s, std::string_view name) {
    Vector* result = nullptr;
    for (const std::unique_ptr<Plot>& pl : s.vec.plot_list) {
        if (string_eq_nocase(pl->short_name, "constants")) continue;
        append_list(&result, find_full(s, name, pl.get()));
    }
    if (!result) {
        out_errorf(s, s.cp.err_stream, "Error: plot wildcard (name %s) matches nothing\n",
                   std::string(name).c_str());
    }
    return result;
}

}  // namespace

bool plot_name_match(std::string_view selector, std::string_view short_name) {
    if (selector.empty()) return true;
    if (!string_has_prefix(selector, short_name)) return false;
    return short_name.size() == selector.size() || !string_is_digit(selector.back());
}

Vector* vec_find_in_plot(Session& s, std::string_view name, Plot* plot) {
    if (!plot) return nullptr;
    if (string_eq_nocase(name, "all")) return find_all(s, plot);
    Vector* v = find_named(plot, name);
    if (!v) v = find_named(plot, "v(" + std::string(name) + ")");
    return v ? hand_out(s, v) : nullptr;
}

Vector* vec_lookup(Session& s, std::string_view name_in) {
    const std::string name(name_in);
    std::string_view vector_name = name;
    Plot* plot = s.vec.current_plot;
    bool every_plot = false;
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string_view selector = std::string_view(name).substr(0, dot);
        if (string_eq_nocase(selector, "all")) {
            every_plot = true;
            vector_name = std::string_view(name).substr(dot + 1);
        } else {
            for (const std::unique_ptr<Plot>& pl : s.vec.plot_list)
                if (plot_name_match(selector, pl->short_name)) {
                    plot = pl.get();
                    vector_name = std::string_view(name).substr(dot + 1);
                    break;
                }
        }
    }
    Vector* result = nullptr;
    if (every_plot) {
        result = lookup_every_plot(s, vector_name);
        if (!result) return nullptr;
    } else {
        result = find_full(s, vector_name, plot);
        if (!result) result = find_full(s, vector_name, s.vec.constants_plot);
    }
    if (!result && !vector_name.empty() && vector_name.front() == '@') {
        out_errorf(s, s.cp.err_stream, "Error: circuit parameters only available with korva\n");
        return nullptr;
    }
    return vec_sort_list(result);
}
