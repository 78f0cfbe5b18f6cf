// Drives the expression engine with arbitrary text: each input line is run as "let r = LINE"
// and "display LINE" through cp_evloop, and parsed and evaluated directly, in a fresh session
// holding two plots with real, complex, matrix-shaped and one-value vectors. After every step
// each vector of the database must hold as many values as its length says, and every result
// list must end.
//
// Inputs that name vector() or unitvec() are skipped: their argument is a size, and sizes of
// gigabytes are legal requests that only exhaust the fuzzer's memory limit.
//
// An input starting with '#' is read instead as a program of a deep-nesting grammar, two bytes
// a step (what, how many): define a function as calls of an earlier one nested up to
// thousands of times, as an earlier one applied to itself (trees that square in size), or of
// two parameters; evaluate, display or list; long chains of one operator; nested brackets and
// unary operators. Trees then reach the depth and size bounds from every side.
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
#include "vectors/userfunc.h"
#include "vectors/vectors.h"

namespace {

std::unique_ptr<Vector> real_vector(const char* name, std::vector<double> values) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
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
        p->vectors.push_back(std::move(z));
    }
    for (auto& v : p->vectors) v->plot = p.get();
    plot_register(s, std::move(p));
}

void check_whole(Session& s) {
    for (const auto& p : s.vec.plot_list)
        for (const auto& v : p->vectors) {
            const std::size_t have = v->is_real() ? v->real_data.size() : v->complex_data.size();
            if (v->length() < 0 || have < static_cast<std::size_t>(v->length())) std::abort();
        }
}

void check_result(const Vector* list) {
    int guard = 0;
    for (const Vector* v = list; v; v = v->list_next) {
        const std::size_t have = v->is_real() ? v->real_data.size() : v->complex_data.size();
        if (v->length() <= 0 || have < static_cast<std::size_t>(v->length())) std::abort();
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

std::string nest(const std::string& f, int n, const std::string& inner) {
    std::string text;
    for (int i = 0; i < n; ++i) text += f + "(";
    text += inner;
    text.append(static_cast<std::size_t>(n), ')');
    return text;
}

// Runs a deep-nesting program (see the top of the file). Definitions and expressions go to
// the define command and the evaluator directly: a command line holds only 511 characters.
void run_grammar(Session& s, const std::uint8_t* data, std::size_t size) {
    static const char* const kBuiltins[] = {"mag", "-", "not", "sqrt", "mean"};
    static const char* const kOperands[] = {"v(out)", "1", "z", "m", "time", "k[0]"};
    static const char* const kOperators[] = {"+", "*", "-", "/", ",", "^", "&", "<"};
    std::vector<std::string> functions(std::begin(kBuiltins), std::end(kBuiltins));
    std::vector<std::string> pairs;  // functions of two parameters
    auto pick = [](const std::vector<std::string>& from, unsigned k) -> const std::string& {
        return from[k % from.size()];
    };
    for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
        const unsigned what = data[i], n = data[i + 1];
        const std::string operand = kOperands[n % 6];
        const std::string name = "u" + std::to_string(functions.size());
        std::string head, body, expr, command;
        switch (what % 10) {
            case 0:  // calls nested up to 7,650 deep
                head = name + "(x)";
                body = nest(pick(functions, what / 10), static_cast<int>(n) * 30, "x");
                break;
            case 1:  // an earlier function applied to itself: trees that square
                head = name + "(x)";
                body = nest(pick(functions, n), 2, "x");
                break;
            case 2:  // two parameters, each used twice
                head = name + "(x,y)";
                body = pick(functions, n) + "(x" + kOperators[what % 8] + "y)*(y" +
                       kOperators[n % 8] + "x)";
                break;
            case 3:
                expr = nest(pick(functions, n), 1 + static_cast<int>(n % 4), operand);
                break;
            case 4:
                command = "display " + nest(pick(functions, n), 1 + static_cast<int>(n % 3), "k");
                break;
            case 5:
                if (pairs.empty()) continue;
                expr = pick(pairs, n) + "(" + nest(pick(functions, what), 2, operand) + ", " +
                       operand + ")";
                break;
            case 6:  // a chain of one operator up to 12,750 long
                expr = operand;
                for (unsigned k = 0; k < n * 50; ++k)
                    expr += std::string(kOperators[what % 8]) + "1";
                break;
            case 7:  // brackets past the parser's stack
                expr = nest("", static_cast<int>(n), operand);
                break;
            case 8:  // unary operators, one after another
                for (unsigned k = 0; k < n * 20; ++k) expr += (what & 16) ? "-" : "~";
                expr += operand;
                break;
            default:
                command = n & 1 ? "define" : "define " + pick(functions, n);
                break;
        }
        if (!head.empty()) {
            cmd_define(s, wlist_from_array(std::vector<std::string>{head, body}));
            (head.find(',') == std::string::npos ? functions : pairs).push_back(name);
        }
        if (!expr.empty()) {
            ParseNodePtr roots = parse_expressions_text(s, expr, what & 32);
            for (const ParseNode* r = roots.get(); r; r = r->next.get())
                check_result(ft_evaluate(s, r));
        }
        if (!command.empty()) cp_evloop(s, command);
        check_whole(s);
        vec_gc(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool grammar = size > 0 && data[0] == '#';
    if (!grammar && names_a_size(text)) return 0;
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.cp.interactive = false;
    s.cp.cd_allowed = false;  // a line's "; cd .." must not move the process
    cp_evloop(s, "set noglob");
    add_plot(s, 1e-3, false);
    add_plot(s, 0.5e-3, true);
    if (grammar) {
        run_grammar(s, data + 1, size - 1);
        return 0;
    }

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
