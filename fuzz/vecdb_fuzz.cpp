// Drives the vector database with arbitrary lines: each line is a name to look up, or one of
// the operations "+name" (new permanent vector), "-name" (release), "new", "plot SELECTOR",
// "destroy", "gc", "split N,N,..." and "deftype WORDS". Each line is one command (temporaries
// are collected first) unless it begins with "&", which keeps it in the previous command.
// After every step the database must be whole: result lists end, hold live vectors only,
// scales point at live vectors, and natural_compare stays antisymmetric on the names seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"
#include "util/output.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

WordList words_of(std::string_view text) {
    WordList words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') i++;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ') i++;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::set<const Vector*> live_vectors(Session& s) {
    std::set<const Vector*> live;
    for (const auto& p : s.vec.plot_list)
        for (const auto& v : p->vectors) live.insert(v.get());
    return live;
}

void check_whole(Session& s, const Vector* list) {
    std::set<const Vector*> live = live_vectors(s);
    std::size_t steps = 0;
    for (const Vector* v = list; v; v = v->list_next) {
        if (!live.count(v) || ++steps > live.size()) std::abort();
    }
    for (const auto& p : s.vec.plot_list) {
        if (p->scale && !live.count(p->scale)) std::abort();
        for (const auto& v : p->vectors)
            if ((v->scale && !live.count(v->scale)) || v->name.empty() || v->plot != p.get())
                std::abort();
    }
    if (!s.vec.current_plot || !s.vec.constants_plot) std::abort();
}

std::unique_ptr<Vector> make_vector(std::string_view name, std::size_t length) {
    auto v = std::make_unique<Vector>();
    v->name = std::string(name);
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data.assign(length, 1.0);
    return v;
}

void split(Session& s, std::string_view sizes) {
    auto v = make_vector("w", 0);
    v->flags = FLAG_REAL;
    std::size_t product = 1;
    for (std::size_t i = 0; i < sizes.size() && v->num_dims < kMaxDims;) {
        int n = 0;
        while (i < sizes.size() && sizes[i] >= '0' && sizes[i] <= '9' && n < 100)
            n = n * 10 + (sizes[i++] - '0');
        while (i < sizes.size() && !(sizes[i] >= '0' && sizes[i] <= '9')) i++;
        v->dims[v->num_dims++] = n;
        product *= static_cast<std::size_t>(n);
        if (product > 4096) return;
    }
    // Sometimes a length that does not match the sizes.
    std::size_t length = product + (sizes.size() % 3 == 0 ? 1 : 0);
    v->real_data.assign(length, 2.0);
    Vector* placed = vec_new(s, std::move(v));
    check_whole(s, vec_split_dims(s, placed));
}

void step(Session& s, std::string_view line) {
    if (line.substr(0, 1) == "&")
        line.remove_prefix(1);
    else
        vec_gc(s);
    if (line.substr(0, 1) == "+" && line.size() > 1) {
        vec_new(s, make_vector(line.substr(1), line.size() % 5));
    } else if (line.substr(0, 1) == "-") {
        vec_release(s, line.substr(1));
    } else if (line == "new") {
        plot_make_current(s, "new");
    } else if (line.substr(0, 5) == "plot ") {
        plot_make_current(s, line.substr(5));
    } else if (line == "destroy") {
        if (s.vec.current_plot != s.vec.constants_plot) plot_destroy(s, s.vec.current_plot);
    } else if (line == "gc") {
        vec_gc(s);
    } else if (line.substr(0, 6) == "split ") {
        split(s, line.substr(6));
    } else if (line.substr(0, 8) == "deftype ") {
        cmd_deftype(s, words_of(line.substr(8)));
        std::unique_ptr<Plot> p = plot_create(s, line);
        if (p->short_name.empty()) std::abort();
    } else {
        check_whole(s, vec_lookup(s, line));
    }
    check_whole(s, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.vec.reloading = true;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size() && lines.size() < 512) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (std::string_view line : lines) step(s, line);
    for (std::string_view a : lines)
        for (std::string_view b : lines) {
            int ab = natural_compare(a, b), ba = natural_compare(b, a);
            if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
        }
    return 0;
}
