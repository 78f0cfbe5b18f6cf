// Drives the expression engine with arbitrary text: each input line is run as "let r = LINE"
// and "display LINE" through cp_evloop, and parsed and evaluated directly, in a fresh session
// holding two plots with real, complex, matrix-shaped and one-value vectors. After every step
// each vector of the database must hold as many values as its length says, and every result
// list must end.
//
// Inputs that name vector() or unitvec() are skipped: their argument is a size, and sizes of
// gigabytes are legal requests that only exhaust the fuzzer's memory limit.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/vectors.h"

namespace {

std::unique_ptr<Vector> real_vector(const char* name, std::vector<double> values) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->length = static_cast<int>(values.size());
    v->real_data = std::move(values);
    return v;
}

void add_plot(Session& s, double step, bool with_extras) {
    auto p = plot_create(s, "tran");
    p->title = "fuzz";
    p->analysis_name = "Transient Analysis";
    std::vector<double> time, out;
    for (int i = 0; i < 10; ++i) {
        time.push_back(step * i);
        out.push_back(std::sin(0.7 * i) * 3);
    }
    p->vectors.push_back(real_vector("time", time));
    p->scale = p->vectors.back().get();
    p->vectors.push_back(real_vector("v(out)", out));
    if (with_extras) {
        p->vectors.push_back(real_vector("k", {2.5}));
        p->vectors.push_back(real_vector("vin#branch", {0, -1, 4, 9}));
        auto m = real_vector("m", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        m->num_dims = 2;
        m->dims[0] = 2;
        m->dims[1] = 5;
        p->vectors.push_back(std::move(m));
        auto z = std::make_unique<Vector>();
        z->name = "z";
        z->flags = FLAG_COMPLEX | FLAG_PERMANENT;
        for (int i = 0; i < 10; ++i) z->complex_data.push_back({1.0 * i, -0.5 * i});
        z->length = 10;
        p->vectors.push_back(std::move(z));
    }
    for (auto& v : p->vectors) v->plot = p.get();
    plot_register(s, std::move(p));
}

void check_whole(Session& s) {
    for (const auto& p : s.vec.plot_list)
        for (const auto& v : p->vectors) {
            const std::size_t have = v->is_real() ? v->real_data.size() : v->complex_data.size();
            if (v->length < 0 || have < static_cast<std::size_t>(v->length)) std::abort();
        }
}

void check_result(const Vector* list) {
    int guard = 0;
    for (const Vector* v = list; v; v = v->list_next) {
        const std::size_t have = v->is_real() ? v->real_data.size() : v->complex_data.size();
        if (v->length <= 0 || have < static_cast<std::size_t>(v->length)) std::abort();
        if (++guard > 1000) std::abort();
    }
}

// The line without bytes that would leave the expression: command separators, backquoted
// commands, variable references (a "$<" reads the input stream) and line ends.
std::string expression_text(std::string_view line) {
    std::string out;
    for (char c : line)
        if (c != ';' && c != '`' && c != '$' && c != '\r' && c != '\0') out.push_back(c);
    return out;
}

bool names_a_size(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("vec") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (names_a_size(text)) return 0;
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.cp.interactive = false;
    s.cp.cd_allowed = false;  // a line's "; cd .." must not move the process
    cp_evloop(s, "set noglob");
    add_plot(s, 1e-3, false);
    add_plot(s, 0.5e-3, true);

    int lines = 0;
    std::size_t start = 0;
    while (start <= text.size() && lines++ < 8) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string expr = expression_text(text.substr(start, end - start));
        start = end + 1;

        cp_evloop(s, "let r = " + expr);
        check_whole(s);
        cp_evloop(s, "display " + expr);
        check_whole(s);
        vec_gc(s);
        for (bool check : {true, false}) {
            ParseNodePtr roots = parse_expressions_text(s, expr, check);
            for (const ParseNode* r = roots.get(); r; r = r->next.get())
                check_result(ft_evaluate(s, r));
            check_whole(s);
        }
        vec_gc(s);
    }
    return 0;
}
