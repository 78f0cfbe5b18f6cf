// Expression evaluation. Leaves refer to the vectors their names found without copying them;
// operators read those in place and every result is a new temporary, so a copy is made only
// where a leaf's vector itself becomes a result (the root of an expression).
#include "vectors/evaluate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "session.h"
#include "util/memory.h"
#include "util/output.h"

namespace {

const FunctionEntry kMinusEntry = {"minus", ft_negate};
const FunctionEntry kNotEntry = {"not", ft_not};

// Vectors of one evaluated node, first to last. Vectors of a leaf are borrowed (they belong
// to the database or to a definition) and must not be changed or handed out.
struct Values {
    std::vector<Vector*> vecs;
    bool borrowed = false;
    bool ok() const { return !vecs.empty(); }
};

Values eval_node(Session& s, const ParseNode* node, bool check_empty = true);

int data_length(const Vector* v) { return v->length(); }

// A vector's array: real or complex, allocated for n values. False when memory cannot hold it.
bool allocate(Vector& v, bool real, std::size_t n) {
    if (!mem_fits(n, real ? sizeof(double) : sizeof(Complex))) return false;
    try {
        if (real)
            v.real_data.resize(n);
        else
            v.complex_data.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool report_no_memory(Session& s, const char* who) {
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", who);
    return false;
}

// A copy of a borrowed vector, placed as a temporary.
Vector* materialise(Session& s, const Vector* v) {
    std::unique_ptr<Vector> copy = vec_dup_checked(s, v);
    return copy ? vec_new(s, std::move(copy)) : nullptr;
}

// Checks that no vector of the values is empty (a name the parser could not find).
bool all_present(Session& s, const Values& vals) {
    for (const Vector* v : vals.vecs)
        if (data_length(v) == 0) {
            expr_report_missing(s, v->name, false);
            return false;
        }
    return true;
}

Values single(Vector* v) {
    Values r;
    if (v) r.vecs.push_back(v);
    return r;
}

// The value computed ahead for an operand of the operator being applied; false when there is
// none (a leaf, or a node the operator itself evaluates).
bool take_prepared(Session& s, const ParseNode* node, Values& r) {
    std::vector<PreparedValue>& ready = s.expr.prepared;
    for (std::size_t i = s.expr.prepared_window; i < ready.size(); ++i) {
        PreparedValue& p = ready[i];
        if (p.taken || p.node != node) continue;
        p.taken = true;
        r.vecs = std::move(p.vecs);
        r.borrowed = p.borrowed;
        return true;
    }
    return false;
}

// With check_empty, an empty vector among the results fails the node (reported).
Values eval_node(Session& s, const ParseNode* node, bool check_empty) {
    Values r;
    if (!node) return r;
    if (s.expr.prepared.size() > s.expr.prepared_window && take_prepared(s, node, r)) return r;
    Vector* head = nullptr;
    if (node->is_leaf()) {
        if (node->all.empty())
            r.vecs.push_back(node->value);
        else
            r.vecs = node->all;
        r.borrowed = true;
    } else if (node->func) {
        head = apply_function(s, *node->func, node->left.get());
        if (!head) return r;
    } else if (node->op && node->op->arity == 1) {
        head = node->op->unary(s, *node->op->pseudo, node->left.get());
        if (!head) return r;
    } else if (node->op) {
        r = single(node->op->binary(s, *node->op, node->left.get(), node->right.get()));
    } else {
        out_errorf(s, s.cp.err_stream, "ft_evaluate: Internal Error: bad node\n");
        return r;
    }
    for (Vector* v = head; v; v = v->list_next) r.vecs.push_back(v);
    if (check_empty && r.ok() && !all_present(s, r)) r.vecs.clear();
    return r;
}

// The one vector of an operand of an indexing operator; lists give their first.
Vector* eval_one(Session& s, const ParseNode* node) {
    Values v = eval_node(s, node);
    return v.ok() ? v.vecs[0] : nullptr;
}

bool is_logical(char c) {
    return c == '=' || c == '>' || c == '<' || c == 'G' || c == 'L' || c == 'N' || c == '&' ||
           c == '|' || c == '~';
}

BinaryOperand operand_of(const Vector* v, std::size_t offset, bool broadcast) {
    BinaryOperand o;
    o.kind = v->is_real() ? KIND_REAL : KIND_COMPLEX;
    o.broadcast = broadcast;
    if (v->is_real())
        o.re = v->real_data.data() + offset;
    else
        o.cx = v->complex_data.data() + offset;
    return o;
}

// Runs the kernel over n positions; a shorter operand repeats its last value, which the
// kernel is handed as one broadcast value rather than an expanded copy.
bool run_kernel(Session& s, BinaryKernel kernel, const Vector* a, const Vector* b, std::size_t n,
                Vector& out) {
    const std::size_t la = static_cast<std::size_t>(data_length(a));
    const std::size_t lb = static_cast<std::size_t>(data_length(b));
    double* re = out.is_real() ? out.real_data.edit().data() : nullptr;
    Complex* cx = out.is_real() ? nullptr : out.complex_data.edit().data();
    const std::size_t common = std::min(la, lb);
    // With a one-value operand the whole range is a broadcast.
    const std::size_t head = (la == 1 || lb == 1) ? 0 : common;
    if (head > 0 && !kernel(s, operand_of(a, 0, false), operand_of(b, 0, false), head, re, cx))
        return false;
    if (head == n) return true;
    const bool a_short = la < n;
    const bool b_short = lb < n;
    BinaryOperand oa = a_short ? operand_of(a, la - 1, true) : operand_of(a, head, la == 1);
    BinaryOperand ob = b_short ? operand_of(b, lb - 1, true) : operand_of(b, head, lb == 1);
    return kernel(s, oa, ob, n - head, re ? re + head : nullptr, cx ? cx + head : nullptr);
}

// The scale of one operand for the comparison of apply_binary; one-value operands are
// broadcast and take no part.
bool takes_part(const Vector* v) { return data_length(v) > 1; }

// A temporary scale of the selected positions (in result order) of a vector's scale.
Vector* selected_scale(Session& s, const Vector* scale, const std::vector<int>& positions,
                       const std::string& name) {
    if (!scale) return nullptr;
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = scale->type;
    v->flags = static_cast<std::uint16_t>(scale->flags & (FLAG_REAL | FLAG_COMPLEX));
    const int have = data_length(scale);
    for (int p : positions) {
        if (p >= have) break;
        if (scale->is_real())
            v->real_data.push_back(scale->real_data[p]);
        else
            v->complex_data.push_back(scale->complex_data[p]);
    }
    return vec_new(s, std::move(v));
}

// Copies the selected positions of src into dst, in order.
void gather(const Vector* src, const std::vector<int>& positions, Vector& dst) {
    if (src->is_real()) {
        dst.real_data.reserve(positions.size());
        for (int p : positions) dst.real_data.push_back(src->real_data[p]);
    } else {
        dst.complex_data.reserve(positions.size());
        for (int p : positions) dst.complex_data.push_back(src->complex_data[p]);
    }
}

int truncate_to_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

void clamp_limits(Session& s, int& lo, int& hi, int d) {
    if (hi < 0) {
        out_errorf(s, s.cp.err_stream, "Warning: upper limit %d should be 0\n", hi);
        hi = 0;
    }
    if (hi >= d) {
        out_errorf(s, s.cp.err_stream, "Warning: upper limit %d should be %d\n", hi, d - 1);
        hi = d - 1;
    }
    if (lo < 0) {
        out_errorf(s, s.cp.err_stream, "Warning: lower limit %d should be 0\n", lo);
        lo = 0;
    }
    if (lo >= d) {
        out_errorf(s, s.cp.err_stream, "Warning: lower limit %d should be %d\n", lo, d - 1);
        lo = d - 1;
    }
}

// Copies the drawing and type fields that every operator result takes from its operand.
void take_fields(Vector& r, const Vector* from) {
    r.type = from->type;
    r.default_color = from->default_color;
    r.grid_type = from->grid_type;
    r.plot_type = from->plot_type;
}

Complex first_value(const Vector* v) {
    return v->is_real() ? Complex{v->real_data[0], 0.0} : v->complex_data[0];
}

}  // namespace

// clang-format off
const OperatorEntry operator_table[] = {
    {1,  "+",  2, apply_binary,    nullptr, nullptr, '+', ft_plus},
    {2,  "-",  2, apply_binary,    nullptr, nullptr, '-', ft_minus},
    {3,  "*",  2, apply_binary,    nullptr, nullptr, '*', ft_times},
    {4,  "%",  2, apply_binary,    nullptr, nullptr, '%', ft_mod},
    {5,  "/",  2, apply_binary,    nullptr, nullptr, '/', ft_divide},
    {10, ",",  2, apply_binary,    nullptr, nullptr, ',', ft_comma},
    {6,  "^",  2, apply_binary,    nullptr, nullptr, '^', ft_power},
    {12, "=",  2, apply_binary,    nullptr, nullptr, '=', ft_eq},
    {13, ">",  2, apply_binary,    nullptr, nullptr, '>', ft_gt},
    {14, "<",  2, apply_binary,    nullptr, nullptr, '<', ft_lt},
    {15, ">=", 2, apply_binary,    nullptr, nullptr, 'G', ft_ge},
    {16, "<=", 2, apply_binary,    nullptr, nullptr, 'L', ft_le},
    {17, "<>", 2, apply_binary,    nullptr, nullptr, 'N', ft_ne},
    {18, "&",  2, apply_binary,    nullptr, nullptr, '&', ft_and},
    {19, "|",  2, apply_binary,    nullptr, nullptr, '|', ft_or},
    {21, "[",  2, op_ind,          nullptr, nullptr, '[', nullptr},
    {22, "[[", 2, op_select_range, nullptr, nullptr, 'R', nullptr},
    {0,  nullptr, 0, nullptr,      nullptr, nullptr, 0,   nullptr},
};

const OperatorEntry unary_table[] = {
    {7,  "-", 1, nullptr, apply_function, &kMinusEntry, 'b', nullptr},
    {20, "~", 1, nullptr, apply_function, &kNotEntry,   'c', nullptr},
    {0,  nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr},
};
// clang-format on

Vector* ft_effective_scale(const Vector* v) {
    if (!v) return nullptr;
    if (v->scale) return v->scale;
    return v->plot ? v->plot->scale : nullptr;
}

std::string result_name(char c, std::string_view a, std::string_view b) {
    // Built by appending, not by printf: names of deep trees run to megabytes, and the text
    // stops at a NUL as "%s" would stop there.
    const std::string_view x = a.substr(0, a.find('\0'));
    const std::string_view y = b.substr(0, b.find('\0'));
    std::string name;
    auto put = [&name](std::initializer_list<std::string_view> parts) {
        std::size_t n = 0;
        for (std::string_view p : parts) n += p.size();
        name.reserve(n);
        for (std::string_view p : parts) name += p;
    };
    const char op[2] = {c, '\0'};
    switch (c) {
        case 'R':
            put({x, "[[", y, "]]"});
            break;
        case '[':
            put({x, "[", y, "]"});
            break;
        case 'a':
            put({x, "(", y, ")"});
            break;
        case 'b':
            put({"-(", x, ")"});
            break;
        case 'c':
            put({"~(", x, ")"});
            break;
        default:
            put({"(", x, ")", std::string_view(op, 1), "(", y, ")"});
            break;
    }
    return name;
}

namespace {

// True when a leaf would fail its evaluation (a name that denotes nothing).
bool leaf_fails(const ParseNode* leaf) {
    if (leaf->all.empty()) return data_length(leaf->value) == 0;
    for (const Vector* v : leaf->all)
        if (data_length(v) == 0) return true;
    return false;
}

// The operand of a node in evaluation order: 0 the left, 1 the right; null past the last.
const ParseNode* operand(const ParseNode* node, int k) {
    if (k == 0) return node->func || node->op ? node->left.get() : nullptr;
    return k == 1 && !node->func && node->op && node->op->arity == 2 ? node->right.get() : nullptr;
}

// eval_node over a whole tree without recursing once per level: the operands that are
// operators themselves are evaluated first, in the order the operators would evaluate them,
// and wait in s.expr.prepared. A failure ends the walk as it ends an operator, and a leaf that
// will fail stops its operator's preparation there, so that operands after it are not
// evaluated (and report nothing), as when the operator reaches that leaf first.
Values eval_tree(Session& s, const ParseNode* root, bool check_empty) {
    if (!root || root->is_leaf()) return eval_node(s, root, check_empty);
    std::vector<PreparedValue>& ready = s.expr.prepared;
    const std::size_t base = ready.size();
    // However the walk ends (an allocation that throws included), nothing it prepared stays.
    struct Restore {
        ExprState& e;
        std::size_t base;
        std::size_t window;
        ~Restore() {
            e.prepared.resize(base);
            e.prepared_window = window;
        }
    } restore{s.expr, base, s.expr.prepared_window};
    struct Frame {
        const ParseNode* node;
        int next;
        std::size_t window;
    };
    std::vector<Frame> frames{{root, 0, base}};
    for (;;) {
        Frame& f = frames.back();
        if (const ParseNode* child = operand(f.node, f.next)) {
            ++f.next;
            if (!child->is_leaf())
                frames.push_back({child, 0, ready.size()});
            else if (leaf_fails(child))
                f.next = 2;
            continue;
        }
        const std::size_t outer_window = s.expr.prepared_window;
        s.expr.prepared_window = f.window;
        Values v = eval_node(s, f.node, frames.size() == 1 ? check_empty : true);
        s.expr.prepared_window = outer_window;
        ready.resize(f.window);
        if (frames.size() == 1) return v;
        if (!v.ok()) {
            ready.resize(base);
            return v;
        }
        ready.push_back({f.node, std::move(v.vecs), v.borrowed, false});
        frames.pop_back();
    }
}

}  // namespace

namespace {

// The values of a root, checked: every vector must hold values. *rename tells whether the one
// result is to be named after the expression's text.
bool eval_root(Session& s, const ParseNode* node, Values& r, bool* rename) {
    r = eval_tree(s, node, false);
    if (!r.ok()) return false;
    *rename = node->has_text && r.vecs.size() == 1 && !expr_debug(s, ExprDebug::Eval);
    // Values still waiting in a file that is as it was count without being made: a result
    // used in place (written) may never need them whole.
    for (const Vector* v : r.vecs)
        if (v->readable_length() == 0) {
            expr_report_missing(s, *rename ? node->text : v->name, false);
            return false;
        }
    return true;
}

// The results as ft_evaluate hands them out: chained, the one result renamed.
Vector* hand_out(const ParseNode* node, std::vector<Vector*>& vecs, bool rename) {
    for (std::size_t i = 0; i < vecs.size(); ++i)
        vecs[i]->list_next = i + 1 < vecs.size() ? vecs[i + 1] : nullptr;
    if (rename) vecs[0]->name = node->text;
    return vecs[0];
}

}  // namespace

bool ft_evaluate_in_place(Session& s, const ParseNode* node, std::vector<Vector*>& vecs,
                          std::vector<std::string>& names) {
    vecs.clear();
    names.clear();
    Values r;
    bool rename = false;
    if (!node || !eval_root(s, node, r, &rename)) return false;
    vecs = std::move(r.vecs);
    if (!r.borrowed) hand_out(node, vecs, rename);
    for (const Vector* v : vecs) names.push_back(rename ? node->text : v->name);
    return true;
}

Vector* ft_evaluate(Session& s, const ParseNode* node) {
    if (!node) return nullptr;
    Values r;
    bool rename = false;
    if (!eval_root(s, node, r, &rename)) return nullptr;
    if (r.borrowed) {
        for (Vector*& v : r.vecs) {
            v = materialise(s, v);
            if (!v) return nullptr;
        }
    }
    return hand_out(node, r.vecs, rename);
}

Vector* apply_binary(Session& s, const OperatorEntry& op, const ParseNode* left,
                     const ParseNode* right) {
    Values lv = eval_node(s, left);
    if (!lv.ok()) return nullptr;
    Values rv = eval_node(s, right);
    if (!rv.ok()) return nullptr;
    if (lv.vecs.size() > 1 || rv.vecs.size() > 1) {
        out_errorf(s, s.cp.err_stream, "Warning: no operations on wildcards yet.\n");
        if (lv.vecs.size() > 1 && rv.vecs.size() > 1)
            out_errorf(s, s.cp.err_stream, "\t(You couldn't do that one anyway)\n");
        return nullptr;
    }
    Vector* a = lv.vecs[0];
    Vector* b = rv.vecs[0];
    const std::size_t n = static_cast<std::size_t>(std::max(data_length(a), data_length(b)));
    const bool real =
        is_logical(op.name_char) || (a->is_real() && b->is_real() && op.name_char != ',');

    Vector* sa = ft_effective_scale(a);
    Vector* sb = ft_effective_scale(b);
    if (takes_part(a) && takes_part(b) && sa != sb)
        out_errorf(s, s.cp.err_stream, "Warning: scales of %s and %s are different.\n",
                   a->name.c_str(), b->name.c_str());
    Vector* scale = takes_part(a) || !takes_part(b) ? sa : sb;
    const std::uint16_t flags = static_cast<std::uint16_t>(
        ((a->flags | b->flags) &
         ~(FLAG_REAL | FLAG_COMPLEX | FLAG_MIN_SET | FLAG_MAX_SET | FLAG_PERMANENT)) |
        (real ? FLAG_REAL : FLAG_COMPLEX));
    std::string name = result_name(op.name_char, a->name, b->name);

    // An operand that this evaluation made itself, of the result's length and kind, is seen
    // by nobody else: the result is written over it instead of into a new array (kernels
    // work element by element, so reading and writing the same position is safe).
    auto reusable = [&](const Values& vals, const Vector* v) {
        return !vals.borrowed && static_cast<std::size_t>(data_length(v)) == n &&
               v->is_real() == real;
    };
    Vector* target = reusable(lv, a) ? a : reusable(rv, b) ? b : nullptr;
    std::unique_ptr<Vector> fresh;
    if (!target) {
        fresh = std::make_unique<Vector>();
        fresh->flags = real ? FLAG_REAL : FLAG_COMPLEX;
        if (!allocate(*fresh, real, n)) {
            report_no_memory(s, op.symbol);
            return nullptr;
        }
        target = fresh.get();
    }
    if (!run_kernel(s, op.kernel, a, b, n, *target)) return nullptr;
    if (target != a) take_fields(*target, a);
    target->flags = flags;
    target->name = std::move(name);
    target->scale = scale;
    target->num_dims = 0;
    std::fill(std::begin(target->dims), std::end(target->dims), 0);
    target->list_next = nullptr;
    return fresh ? vec_new(s, std::move(fresh)) : target;
}

namespace {

// v(x) of a computed argument: the vector whose name v() makes of the one value.
Vector* apply_v(Session& s, const ParseNode* arg) {
    std::string inner;
    if (arg && arg->is_leaf() && !arg->written.empty()) {
        inner = arg->written;
    } else {
        Values a = eval_node(s, arg);
        if (!a.ok()) return nullptr;
        if (a.vecs.size() != 1 || data_length(a.vecs[0]) != 1) {
            out_errorf(s, s.cp.err_stream, "Error: bad v() syntax\n");
            return nullptr;
        }
        inner = number_name(first_value(a.vecs[0]).re);
    }
    const std::string formed = "v(" + inner + ")";
    Vector* found = vec_lookup(s, formed);
    if (!found) {
        out_errorf(s, s.cp.err_stream, "Error: no such vector %s\n", formed.c_str());
        return nullptr;
    }
    return materialise(s, found);
}

Vector* function_result(Session& s, const FunctionEntry& func, const Vector* v) {
    UnaryInput in;
    in.kind = v->is_real() ? KIND_REAL : KIND_COMPLEX;
    in.re = v->is_real() ? v->real_data.data() : nullptr;
    in.cx = v->is_real() ? nullptr : v->complex_data.data();
    in.length = static_cast<std::size_t>(data_length(v));
    in.plot = v->plot;
    in.scale = ft_effective_scale(v);
    in.current_plot = s.vec.current_plot;
    UnaryOutput out;
    if (!func.kernel(s, in, out)) return nullptr;

    auto r = std::make_unique<Vector>();
    r->flags = static_cast<std::uint16_t>(
        v->flags & ~(FLAG_REAL | FLAG_COMPLEX | FLAG_MIN_SET | FLAG_MAX_SET | FLAG_PERMANENT));
    if (out.kind == KIND_COMPLEX) {
        r->flags |= FLAG_COMPLEX;
        r->complex_data = std::move(out.cx);
    } else {
        r->flags |= FLAG_REAL;
        r->real_data = std::move(out.re);
    }
    const std::string_view fname = func.name;
    if (fname == "minus")
        r->name = result_name('b', v->name, "");
    else if (fname == "not")
        r->name = result_name('c', v->name, "");
    else
        r->name = result_name('a', fname, v->name);
    take_fields(*r, v);
    if (func.untyped) r->type = 0;
    // An interpolated vector lies on the current plot's scale, every other on its operand's.
    r->scale = fname == "interpolate" ? (s.vec.current_plot ? s.vec.current_plot->scale : nullptr)
                                      : ft_effective_scale(v);
    // Dimensions describe the layout only while the length stays.
    if (r->length() == data_length(v)) {
        r->num_dims = std::clamp(v->num_dims, 0, kMaxDims);
        std::copy(v->dims, v->dims + r->num_dims, r->dims);
    }
    return vec_new(s, std::move(r));
}

}  // namespace

Vector* apply_function(Session& s, const FunctionEntry& func, const ParseNode* arg) {
    if (!func.kernel) return apply_v(s, arg);
    Values a = eval_node(s, arg);
    if (!a.ok()) return nullptr;
    Vector* head = nullptr;
    Vector* tail = nullptr;
    for (const Vector* v : a.vecs) {
        Vector* r = function_result(s, func, v);
        if (!r) return nullptr;
        if (tail)
            tail->list_next = r;
        else
            head = r;
        tail = r;
    }
    return head;
}

Vector* op_ind(Session& s, const OperatorEntry&, const ParseNode* vec_node,
               const ParseNode* index_node) {
    Vector* v = eval_one(s, vec_node);
    if (!v) return nullptr;
    Vector* ind = eval_one(s, index_node);
    if (!ind) return nullptr;
    const int length = data_length(v);
    int num_dims = std::clamp(v->num_dims, 0, kMaxDims);
    int dims[kMaxDims] = {};
    if (num_dims < 2) {
        num_dims = 1;
        dims[0] = length;
        if (length <= 1) {
            out_errorf(s, s.cp.err_stream, "Error: no indexing on a scalar (%s)\n",
                       v->name.c_str());
            return nullptr;
        }
    } else {
        long long product = 1;
        for (int i = 0; i < num_dims; ++i) {
            dims[i] = v->dims[i];
            product *= std::max(dims[i], 0);
            if (product > INT_MAX) product = -1;
        }
        if (product != length || dims[0] <= 0) {
            out_errorf(s, s.cp.err_stream, "op_ind: Internal Error: len %d should be %d\n", length,
                       static_cast<int>(product));
            return nullptr;
        }
    }
    if (data_length(ind) != 1) {
        out_errorf(s, s.cp.err_stream, "Error: index %s is not of length 1\n", ind->name.c_str());
        return nullptr;
    }
    const int d = dims[0];
    const int block = length / d;
    const Complex iv = first_value(ind);
    int lo = truncate_to_int(iv.re);
    int hi = ind->is_real() ? lo : truncate_to_int(iv.im);
    const bool reversed = lo > hi;
    if (reversed) std::swap(lo, hi);
    clamp_limits(s, lo, hi, d);

    // The positions, the result and its scale's selection: each element a double or a complex
    // beside an int.
    const std::size_t picked = static_cast<std::size_t>(block) * (hi - lo + 1);
    if (!vec_fits(s, picked, true, 2, "[")) return nullptr;
    std::vector<int> positions;
    positions.reserve(picked);
    for (int k = reversed ? hi : lo; reversed ? k >= lo : k <= hi; k += reversed ? -1 : 1)
        for (int j = 0; j < block; ++j) positions.push_back(k * block + j);

    auto r = std::make_unique<Vector>();
    r->flags =
        static_cast<std::uint16_t>(v->flags & ~(FLAG_PERMANENT | FLAG_MIN_SET | FLAG_MAX_SET));
    take_fields(*r, v);
    gather(v, positions, *r);
    if (ind->is_real()) {
        r->num_dims = num_dims - 1;
        std::copy(dims + 1, dims + num_dims, r->dims);
    } else {
        r->num_dims = num_dims;
        std::copy(dims, dims + num_dims, r->dims);
        r->dims[0] = hi - lo + 1;
    }
    if (r->num_dims < 2) {
        r->num_dims = r->num_dims == 1 ? 1 : 0;
        r->dims[0] = r->num_dims ? r->length() : 0;
    }
    r->name = result_name('[', v->name, ind->name);
    const Vector* scale = ft_effective_scale(v);
    r->scale =
        selected_scale(s, scale, positions, scale ? result_name('[', scale->name, ind->name) : "");
    return vec_new(s, std::move(r));
}

Vector* op_select_range(Session& s, const OperatorEntry&, const ParseNode* vec_node,
                        const ParseNode* range_node) {
    Vector* v = eval_one(s, vec_node);
    if (!v) return nullptr;
    Vector* range = eval_one(s, range_node);
    if (!range) return nullptr;
    Vector* scale = ft_effective_scale(v);
    if (!scale) {
        out_errorf(s, s.cp.err_stream, "Error: no scale for vector %s\n", v->name.c_str());
        return nullptr;
    }
    if (data_length(range) != 1) {
        out_errorf(s, s.cp.err_stream, "Error: strange range specification\n");
        return nullptr;
    }
    const Complex rv = first_value(range);
    double lo = rv.re;
    double hi = range->is_real() ? rv.re : rv.im;
    const bool reversed = lo > hi;
    if (reversed) std::swap(lo, hi);

    const int scale_length = data_length(scale);
    auto scale_at = [&](int i) {
        return scale->is_real() ? scale->real_data[i] : scale->complex_data[i].re;
    };
    int count = 0;
    for (int i = 0; i < scale_length; ++i)
        if (lo <= scale_at(i) && scale_at(i) <= hi) ++count;
    const int walk = std::min(data_length(v), scale_length);
    if (!vec_fits(s, static_cast<std::size_t>(count), true, 2, "[[")) return nullptr;
    std::vector<int> positions;
    positions.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < walk; ++k) {
        const int i = reversed ? walk - 1 - k : k;
        if (lo <= scale_at(i) && scale_at(i) <= hi) positions.push_back(i);
    }
    if (static_cast<int>(positions.size()) != count)
        out_errorf(s, s.cp.err_stream, "Error: something funny..\n");

    auto r = std::make_unique<Vector>();
    r->flags =
        static_cast<std::uint16_t>(v->flags & ~(FLAG_PERMANENT | FLAG_MIN_SET | FLAG_MAX_SET));
    take_fields(*r, v);
    gather(v, positions, *r);
    r->num_dims = std::clamp(v->num_dims, 0, kMaxDims);
    std::copy(v->dims, v->dims + r->num_dims, r->dims);
    r->name = result_name('R', v->name, range->name);
    r->scale = selected_scale(s, scale, positions, result_name('R', scale->name, range->name));
    return vec_new(s, std::move(r));
}
