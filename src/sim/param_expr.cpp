// The expression language of parameters, values and behavioural sources: numbers with
// suffixes, parameter names, + - * / ^ **, comparisons, && || !, the conditional a ? b : c,
// the usual functions and the user's .func functions. Parsed into a flat tree whose constant
// parts are folded as they are read; a parameter's value is what is left.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "sim/netlist_internal.h"
#include "sim/number.h"

namespace korva::detail {
namespace {

// Counts live ternary(), power(), unary() and call() frames, not brackets. A plain number already
// takes three and each bracket pair three more, so 32 nested pairs reach 99 and a 33rd goes over.
constexpr int kMaxDepth = 100;
constexpr size_t kMaxNodes = 100'000;  // after .func calls are written out in place
// A condition cannot end a recursion, because both branches of ?: are read whatever the condition
// is. A .func that calls itself is therefore stopped here, at the 21st nested call.
constexpr int kMaxCalls = 20;          // .func calls inside .func calls

struct Builtin {
    const char* name;
    ExprOp op;
};
// "log" is the natural logarithm, the same as "ln"; base ten is "log10". call() searches this
// table last, so a .func of the same name hides an entry.
constexpr Builtin kBuiltins[] = {
    {"abs", ExprOp::Abs},     {"sqrt", ExprOp::Sqrt},   {"exp", ExprOp::Exp},
    {"ln", ExprOp::Ln},       {"log", ExprOp::Ln},      {"log10", ExprOp::Log10},
    {"sin", ExprOp::Sin},     {"cos", ExprOp::Cos},     {"tan", ExprOp::Tan},
    {"asin", ExprOp::Asin},   {"acos", ExprOp::Acos},   {"atan", ExprOp::Atan},
    {"sinh", ExprOp::Sinh},   {"cosh", ExprOp::Cosh},   {"tanh", ExprOp::Tanh},
    {"u", ExprOp::Step},      {"step", ExprOp::Step},   {"uramp", ExprOp::Uramp},
    {"sgn", ExprOp::Sgn},     {"floor", ExprOp::Floor}, {"ceil", ExprOp::Ceil},
    {"pow", ExprOp::Pow},     {"pwr", ExprOp::Pwr},     {"min", ExprOp::Min},
    {"max", ExprOp::Max},     {"atan2", ExprOp::Atan2}, {"if", ExprOp::Cond},
    {"limit", ExprOp::Limit},
};

// The argument trees a .func body refers to by name: first and last node of each.
using Bindings = std::map<std::string, std::pair<int, int>>;

// Recursive descent that writes nodes to out_ operands first: a tree just read is an unbroken run
// at the end of the list with its root as the last node. Folding in make(), duplication in copy()
// and the removals in draw() and user_call() rely on that layout, so a new rule must push operands
// before their operation and nothing after the root.
class Parser {
  public:
    Parser(const std::string& text, const Scope& scope, const Origin& at, const ExprNames* names,
           Expr& out, const Bindings* bound, int calls)
        : s_(text),
          scope_(scope),
          at_(at),
          names_(names),
          out_(out),
          bound_(bound),
          calls_(calls) {}

    // The whole text as one expression; its root node.
    int parse() {
        int root = ternary();
        skip();
        // Without this check leftover text would be dropped silently: "2 3" would give 2.
        if (pos_ < s_.size()) fail("unexpected '" + s_.substr(pos_) + "'");
        return root;
    }

  private:
    using Nodes = std::vector<ExprNode>;

    [[noreturn]] void fail(const std::string& what) const {
        throw SimError{where(at_) + "bad expression {" + s_ + "}: " + what};
    }
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Matches a prefix, not a whole token: "<" also matches the start of "<=". Callers try the
    // longer operator first or use eat_single(). Blanks are consumed even when nothing matches.
    bool eat(const char* op) {
        skip();
        size_t n = std::char_traits<char>::length(op);
        if (s_.compare(pos_, n, op) != 0) return false;
        pos_ += n;
        return true;
    }
    // One character that is not the start of a longer operator.
    bool eat_single(char c, const char* not_followed_by) {
        skip();
        if (pos_ >= s_.size() || s_[pos_] != c) return false;
        if (pos_ + 1 < s_.size() && std::strchr(not_followed_by, s_[pos_ + 1])) return false;
        ++pos_;
        return true;
    }
    // Holds one level of depth_ while a parsing function runs and gives it back on return, so
    // nesting counts but length does not: a long sum 1+1+1 stays at the same depth.
    struct Deeper {
        int& d;
        explicit Deeper(Parser& p) : d(p.depth_) {
            if (++d > kMaxDepth) p.fail("nested too deeply");
        }
        ~Deeper() { --d; }
    };

    bool is_const(int k) const { return out_.nodes[k].op == ExprOp::Const; }
    int push(const ExprNode& n) {
        // Nested .func calls can multiply copies of their arguments, so a short text may grow into
        // a huge tree; the limit is tested on each node added rather than on the text.
        if (out_.nodes.size() >= kMaxNodes) fail("too large");
        out_.nodes.push_back(n);
        return static_cast<int>(out_.nodes.size()) - 1;
    }
    int constant(double v) {
        ExprNode n;
        n.value = v;
        return push(n);
    }
    // An operation on operands that are the last trees read; on constants it is done at once.
    int make(ExprOp op, int a, int b = -1, int c = -1) {
        const int arity = expr_arity(op);
        const int last = static_cast<int>(out_.nodes.size()) - 1;
        const int ops[3] = {a, b, c};
        // Operands fold only when they are exactly the last nodes, so that cutting off arity nodes
        // removes them and nothing else. In 2+3*4 the list holds 2, 3, 4; the product replaces the
        // last two with 12, then the sum leaves the single node 14.
        bool fold = true;
        for (int k = 0; k < arity; ++k)
            fold = fold && is_const(ops[k]) && ops[k] == last - arity + 1 + k;
        if (fold) {
            double va = out_.nodes[a].value, vb = arity > 1 ? out_.nodes[b].value : 0.0,
                   vc = arity > 2 ? out_.nodes[c].value : 0.0;
            // Raised while reading, even in a branch of ?: that would not be chosen. An infinity
            // let through could vanish again, as in 1/(1/0), and the finite check on the final
            // value would not notice.
            if (op == ExprOp::Div && vb == 0.0) fail("division by zero");
            out_.nodes.resize(out_.nodes.size() - arity);
            return constant(expr_apply(op, va, vb, vc));
        }
        ExprNode n;
        n.op = op, n.a = a, n.b = b, n.c = c;
        return push(n);
    }
    int input(char kind, const std::string& name) {
        ExprInput in{kind, name};
        auto it = std::find(out_.inputs.begin(), out_.inputs.end(), in);
        ExprNode n;
        n.op = ExprOp::Input;
        // Computed before push_back, which may invalidate the iterator; for a new input it equals
        // the old size, the slot the entry then gets. A quantity used twice has two nodes but one
        // entry in inputs.
        n.input = static_cast<int>(it - out_.inputs.begin());
        if (it == out_.inputs.end()) out_.inputs.push_back(std::move(in));
        return push(n);
    }

    // The last operand recurses here, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
    int ternary() {
        Deeper d(*this);
        int c = logic_or();
        if (!eat("?")) return c;
        int x = ternary();
        if (!eat(":")) fail("missing ':'");
        int y = ternary();
        return make(ExprOp::Cond, c, x, y);
    }
    // The operators of two operands by binding, loosest first; at each level they group left
    // to right.
    struct Binary {
        const char* text;
        ExprOp op;
    };
    // Rows with fewer than four operators end at an entry whose text is null. The longer operator
    // must come first in its row: with "<" ahead of "<=", reading a<=b would stop at a stray "=".
    static constexpr Binary kLevels[][4] = {
        {{"||", ExprOp::Or}},
        {{"&&", ExprOp::And}},
        {{"==", ExprOp::Eq}, {"!=", ExprOp::Ne}},
        {{"<=", ExprOp::Le}, {">=", ExprOp::Ge}, {"<", ExprOp::Lt}, {">", ExprOp::Gt}},
        {{"+", ExprOp::Add}, {"-", ExprOp::Sub}},
        {{"*", ExprOp::Mul}, {"/", ExprOp::Div}},
    };
    static constexpr size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];

    int logic_or() { return binary(0); }
    // Each level reads its operands one level tighter, until power() takes over past the last row.
    // The loop feeds its result back as the left operand, so 8/4/2 becomes 2/2 and then 1.
    int binary(size_t level) {
        if (level == kLevelCount) return power();
        int v = binary(level + 1);
        for (;;) {
            const Binary* found = nullptr;
            for (const Binary& b : kLevels[level]) {
                if (!b.text) break;
                // "*" is not the start of "**", the power.
                bool ok = b.op == ExprOp::Mul ? eat_single('*', "*") : eat(b.text);
                if (ok) {
                    found = &b;
                    break;
                }
            }
            if (!found) return v;
            v = make(found->op, v, binary(level + 1));
        }
    }
    // The power binds right to left, its base taking a sign: -2^2 is 4, 2^-1 is 0.5.
    int power() {
        Deeper d(*this);
        int base = unary();
        // The exponent is read by power() again, not by unary(), which groups to the right: 2^3^2
        // is 2^9, or 512.
        if (eat("**") || eat("^")) return make(ExprOp::Pow, base, power());
        return base;
    }
    // Signs and ! bind tighter than the operators of two operands, so !a==b means (!a)==b.
    int unary() {
        Deeper d(*this);
        if (eat("-")) return make(ExprOp::Neg, unary());
        if (eat("+")) return unary();
        if (eat_single('!', "=")) return make(ExprOp::Not, unary());
        return primary();
    }
    int primary() {
        skip();
        if (eat("(")) {
            int v = ternary();
            if (!eat(")")) fail("missing ')'");
            return v;
        }
        if (eat("{")) {
            int v = ternary();
            if (!eat("}")) fail("missing '}'");
            return v;
        }
        double v = 0.0;
        size_t used = 0;
        // Text that starts with a digit or point but is refused by the number reader falls through
        // and is tried as a name.
        if (pos_ < s_.size() &&
            (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.') &&
            sim_read_number(std::string_view(s_).substr(pos_), &v, &used)) {
            pos_ += used;
            return constant(v);
        }
        size_t b = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                    s_[pos_] == '_' || s_[pos_] == '.'))
            ++pos_;
        if (b == pos_)
            fail(pos_ < s_.size() ? "unexpected '" + s_.substr(pos_) + "'" : "missing value");
        std::string name = s_.substr(b, pos_ - b);
        // The bracket alone decides between a function and a parameter, so a parameter called v or
        // i can exist beside v(...) and i(...).
        if (eat("(")) return call(name);
        return named(name);
    }
    // The order of lookup settles clashes: a .func argument hides a parameter of the same name,
    // and a parameter called pi or time hides the predefined one.
    int named(const std::string& name) {
        if (bound_) {
            auto it = bound_->find(name);
            if (it != bound_->end()) return copy(it->second.first, it->second.second);
        }
        if (const double* known = scope_.find(name)) return constant(*known);
        if (name == "pi") return constant(M_PI);
        if (names_ && name == "time") return input('t', "time");
        throw SimError{where(at_) + "unknown parameter '" + name + "'"};
    }
    // A copy of the tree of nodes first..last at the end.
    int copy(int first, int last) {
        const int shift = static_cast<int>(out_.nodes.size()) - first;
        for (int k = first; k <= last; ++k) {
            // Taken by value, since push() may reallocate the list. With five nodes present, a
            // tree at 0..2 gets a shift of 5: operands 0 and 1 become 5 and 6, and the root lands
            // at 7.
            ExprNode n = out_.nodes[k];
            for (int* o : {&n.a, &n.b, &n.c}) {
                if (*o >= 0) *o += shift;
            }
            push(n);
        }
        return last + shift;
    }
    // A node name of v(...), an element name of i(...): everything up to ',' or ')'.
    std::string word_in_call() {
        // The name is taken raw, not parsed as an expression: v(1) means a node called 1, and
        // characters such as + or - can belong to a name.
        skip();
        size_t b = pos_;
        while (pos_ < s_.size() && !std::strchr(" \t,)", s_[pos_])) ++pos_;
        if (b == pos_) fail("missing name");
        return s_.substr(b, pos_ - b);
    }
    int quantity(const std::string& name) {
        if (name == "v") {
            int a = input('v', names_->node(word_in_call()));
            // Two names make a difference of two inputs: v(a,b) is built as v(a)-v(b).
            if (eat(",")) a = make(ExprOp::Sub, a, input('v', names_->node(word_in_call())));
            if (!eat(")")) fail("missing ')'");
            return a;
        }
        int a = input('i', names_->element(word_in_call()));
        if (!eat(")")) fail("missing ')'");
        return a;
    }
    // The argument trees of a call, each as its first and last node.
    std::vector<std::pair<int, int>> arguments() {
        std::vector<std::pair<int, int>> args;
        if (eat(")")) return args;
        do {
            // Noted before ternary() adds nodes. An argument folded to a constant, such as 1+2,
            // fills one node, so both ends of its pair are equal.
            int first = static_cast<int>(out_.nodes.size());
            args.emplace_back(first, ternary());
        } while (eat(","));
        if (!eat(")")) fail("missing ')'");
        return args;
    }
    int call(const std::string& name) {
        Deeper d(*this);
        // Tested before .func and built-in functions, so neither can redefine v() or i().
        if (name == "v" || name == "i") {
            if (!names_) fail("'" + name + "()' is allowed only in a behavioural source");
            return quantity(name);
        }
        const std::map<std::string, UserFunc>* funcs = scope_.functions();
        if (funcs) {
            auto it = funcs->find(name);
            if (it != funcs->end()) return user_call(name, it->second);
        }
        std::vector<std::pair<int, int>> args = arguments();
        if (name == "gauss" || name == "unif") return draw(name, args);
        for (const Builtin& f : kBuiltins) {
            if (name != f.name) continue;
            const size_t n = static_cast<size_t>(expr_arity(f.op));
            if (args.size() != n) fail("'" + name + "' takes " + std::to_string(n) + " arguments");
            return make(f.op, args[0].second, n > 1 ? args[1].second : -1,
                        n > 2 ? args[2].second : -1);
        }
        fail("unknown function '" + name + "'");
    }
    // A .func call: its body read again with the arguments' trees in place of its argument
    // names, the trees themselves then dropped.
    int user_call(const std::string& name, const UserFunc& f) {
        std::vector<std::pair<int, int>> args = arguments();
        if (args.size() != f.args.size())
            fail("'" + name + "' takes " + std::to_string(f.args.size()) + " arguments");
        if (calls_ >= kMaxCalls) fail("'" + name + "' calls functions too deeply");
        Bindings bound;
        for (size_t k = 0; k < args.size(); ++k) bound[f.args[k]] = args[k];
        const int args_first =
            args.empty() ? static_cast<int>(out_.nodes.size()) : args.front().first;
        const int body_first = static_cast<int>(out_.nodes.size());
        // The body is read in the caller's scope but with only its own arguments bound, so a
        // nested .func cannot see the arguments of the one calling it. Errors in the body are
        // reported at f.at.
        Parser body(f.body, scope_, f.at, names_, out_, &bound, calls_ + 1);
        // Carries the nesting over, so that the depth limit holds across calls and not for each
        // body separately.
        body.depth_ = depth_;
        int root = body.parse();
        const int gap = body_first - args_first;
        if (gap == 0) return root;
        Nodes& nodes = out_.nodes;
        // The body refers to copies of the arguments, never to the originals before body_first, so
        // it can slide down over them. With f(x)=x*x and f(v(a)+1) as the whole text, the argument
        // fills 0..2 and the body 3..9; gap is 3, the body moves to 0..6 and its root to 6. This
        // also puts a constant result back where make() can fold it further.
        for (size_t k = static_cast<size_t>(body_first); k < nodes.size(); ++k) {
            ExprNode n = nodes[k];
            for (int* o : {&n.a, &n.b, &n.c}) {
                if (*o >= body_first) *o -= gap;
            }
            nodes[k - gap] = n;
        }
        nodes.resize(nodes.size() - gap);
        return root - gap;
    }

    // gauss(nominal, rel, sigmas): normal, rel of the nominal at sigmas standard deviations
    // (sigmas 1 when left out); unif(nominal, rel): uniform within rel of the nominal. Outside
    // an .mc run both give the nominal value.
    int draw(const std::string& name, const std::vector<std::pair<int, int>>& args) {
        size_t most = name == "gauss" ? 3 : 2;
        if (args.size() < 2 || args.size() > most)
            fail("'" + name + "' takes 2" + (most == 3 ? " or 3" : "") + " arguments");
        std::vector<double> v;
        for (const auto& a : args) {
            if (!is_const(a.second)) fail("'" + name + "' takes constant arguments");
            v.push_back(out_.nodes[a.second].value);
        }
        // Removes the argument nodes first, so that the drawn constant takes their place and can
        // still be folded by an enclosing operation.
        out_.nodes.resize(static_cast<size_t>(args.front().first));
        std::mt19937_64* rng = scope_.draws();
        if (!rng) return constant(v[0]);
        if (name == "unif") {
            // unif(100, 0.1) falls between 90 and 110.
            return constant(v[0] *
                            (1 + v[1] * std::uniform_real_distribution<double>(-1, 1)(*rng)));
        }
        double sigmas = v.size() == 3 ? v[2] : 1.0;
        // Written as a negated comparison so that NaN is refused too; the value is a divisor
        // below.
        if (!(sigmas > 0)) fail("'gauss' needs a positive sigma count");
        // gauss(100, 0.3, 3) has a standard deviation of 100*0.3/3, or 10. A .func body is read
        // anew for each call, so each call draws its own value.
        return constant(v[0] * (1 + v[1] / sigmas * std::normal_distribution<double>(0, 1)(*rng)));
    }

    std::string s_;
    const Scope& scope_;
    const Origin& at_;
    const ExprNames* names_;  // null: only constants
    // Shared with the parsers of .func bodies, which append to the same tree.
    Expr& out_;
    // Null outside a .func body.
    const Bindings* bound_;
    int calls_;
    int depth_ = 0;
    size_t pos_ = 0;
};

// The braces are optional for callers: "{2*r}" and "2*r" both give 2*r.
std::string inner_text(const std::string& text) {
    return text.size() >= 2 && text.front() == '{' ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

// Without ExprNames, v(), i() and time are refused, so what remains folds to a single constant
// node. Anything else means that folding has been broken, hence the internal error.
double eval_braces(const std::string& text, const Scope& scope, const Origin& at) {
    std::string inner = inner_text(text);
    Expr e;
    Parser p(inner, scope, at, nullptr, e, nullptr, 0);
    p.parse();
    if (!e.constant()) throw SimError{"eval_braces: Internal Error: not a constant"};
    double v = e.nodes[0].value;
    if (!std::isfinite(v)) {
        throw SimError{where(at) + "bad expression {" + inner + "}: value is not finite"};
    }
    return v;
}

// Unlike eval_braces(), this may return a tree with inputs. Its value is not known yet, so the
// finite check covers only an expression that folded to a constant.
Expr compile_expr(const std::string& text, const Scope& scope, const Origin& at,
                  const ExprNames& names) {
    std::string inner = inner_text(text);
    Expr e;
    Parser(inner, scope, at, &names, e, nullptr, 0).parse();
    if (e.constant() && !std::isfinite(e.nodes[0].value)) {
        throw SimError{where(at) + "bad expression {" + inner + "}: value is not finite"};
    }
    return e;
}

}  // namespace korva::detail
