// Evaluation of parsed expressions in forward mode: every node's value and its derivatives by
// input, operands first, each from its operands' through the operation's partial derivatives.
#include "sim/expr.h"

#include <algorithm>
#include <cmath>

namespace korva {
namespace {

// Runs a flat list of operation nodes once from front to back, so that when a node is reached its
// operands' results already stand in the scratch array. expr_eval drives the pass: it takes leaves
// from the node or from x, gets an operation's value from expr_apply and, when a gradient is
// wanted, hands that value to partials and applies the chain rule. The two switches must agree: an
// operation missing from one evaluates to 0 or differentiates as flat. Logic yields 1.0 or 0.0 and
// takes a nonzero operand as true.
double sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

// The partial derivatives of operation op (value v) by its operands a, b, c.
void partials(ExprOp op, double a, double b, double c, double v, double* pa, double* pb,
              double* pc) {
    *pa = *pb = *pc = 0.0;
    // The value v saves a second function call where the slope can be written through it: sqrt(4)
    // has v = 2 and slope 0.5 / 2 = 0.25. Slots a case does not set stay 0, which expr_eval reads
    // as an operand to leave out.
    switch (op) {
        case ExprOp::Neg:
            *pa = -1;
            break;
        case ExprOp::Abs:
            *pa = a < 0 ? -1.0 : 1.0;
            break;
        case ExprOp::Sqrt:
            *pa = 0.5 / v;
            break;
        case ExprOp::Exp:
            *pa = v;
            break;
        case ExprOp::Ln:
            *pa = 1 / a;
            break;
        case ExprOp::Log10:
            *pa = 1 / (a * M_LN10);
            break;
        case ExprOp::Sin:
            *pa = std::cos(a);
            break;
        case ExprOp::Cos:
            *pa = -std::sin(a);
            break;
        case ExprOp::Tan:
            *pa = 1 + v * v;
            break;
        case ExprOp::Asin:
            *pa = 1 / std::sqrt(1 - a * a);
            break;
        case ExprOp::Acos:
            *pa = -1 / std::sqrt(1 - a * a);
            break;
        case ExprOp::Atan:
            *pa = 1 / (1 + a * a);
            break;
        case ExprOp::Sinh:
            *pa = std::cosh(a);
            break;
        case ExprOp::Cosh:
            *pa = std::sinh(a);
            break;
        case ExprOp::Tanh:
            *pa = 1 - v * v;
            break;
        case ExprOp::Uramp:
            *pa = a > 0 ? 1.0 : 0.0;
            break;
        case ExprOp::Add:
            *pa = 1, *pb = 1;
            break;
        case ExprOp::Sub:
            *pa = 1, *pb = -1;
            break;
        case ExprOp::Mul:
            *pa = b, *pb = a;
            break;
        case ExprOp::Div:
            *pa = 1 / b, *pb = -v / b;
            break;
        // The slope by the exponent needs ln(a), so for a zero or negative base it is set to 0.
        // The slope by the base still holds there: at a = -3, b = 2 it is 2 * -3 = -6.
        case ExprOp::Pow:
            *pa = b * std::pow(a, b - 1);
            *pb = a > 0 ? v * std::log(a) : 0.0;
            break;
        // The slope by a is the same expression on both sides of zero: at a = -2, b = 2 the value
        // is -4 and the slope 2 * 2 = 4.
        case ExprOp::Pwr:
            *pa = b * std::pow(std::fabs(a), b - 1);
            *pb = a != 0 ? v * std::log(std::fabs(a)) : 0.0;
            break;
        // A tie goes to a, here and in Max, so that one operand and not both carries the slope.
        case ExprOp::Min:
            (a <= b ? *pa : *pb) = 1;
            break;
        case ExprOp::Max:
            (a >= b ? *pa : *pb) = 1;
            break;
        case ExprOp::Atan2: {
            double r2 = a * a + b * b;
            *pa = b / r2, *pb = -a / r2;
            break;
        }
        case ExprOp::Cond:
            (a != 0 ? *pb : *pc) = 1;
            break;
        case ExprOp::Limit: {
            // limit(x, lo, hi) with the bounds in either order.
            double lo = std::min(b, c), hi = std::max(b, c);
            // The slope goes to the operand that set the result, so swapped bounds are traced
            // back: limit(7, 5, 1) has lo = 1 and hi = 5, a lies above hi, and as b > c the 5 came
            // from b, so *pb becomes 1.
            if (a < lo) {
                (b <= c ? *pb : *pc) = 1;
            } else if (a > hi) {
                (b <= c ? *pc : *pb) = 1;
            } else {
                *pa = 1;
            }
            break;
        }
        default:  // constants, steps, comparisons and logic: flat
            break;
    }
}

}  // namespace

// Reads the count off the position in ExprOp, whose groups stand in order of arity. Input, Ceil
// and Or end their groups, so an operation added after one of them needs the bound here moved as
// well.
int expr_arity(ExprOp op) {
    if (op <= ExprOp::Input) return 0;
    if (op <= ExprOp::Ceil) return 1;
    if (op <= ExprOp::Or) return 2;
    return 3;
}

double expr_apply(ExprOp op, double a, double b, double c) {
    switch (op) {
        case ExprOp::Neg:
            return -a;
        case ExprOp::Not:
            return a == 0 ? 1.0 : 0.0;
        case ExprOp::Abs:
            return std::fabs(a);
        case ExprOp::Sqrt:
            return std::sqrt(a);
        case ExprOp::Exp:
            return std::exp(a);
        case ExprOp::Ln:
            return std::log(a);
        case ExprOp::Log10:
            return std::log10(a);
        case ExprOp::Sin:
            return std::sin(a);
        case ExprOp::Cos:
            return std::cos(a);
        case ExprOp::Tan:
            return std::tan(a);
        case ExprOp::Asin:
            return std::asin(a);
        case ExprOp::Acos:
            return std::acos(a);
        case ExprOp::Atan:
            return std::atan(a);
        case ExprOp::Sinh:
            return std::sinh(a);
        case ExprOp::Cosh:
            return std::cosh(a);
        case ExprOp::Tanh:
            return std::tanh(a);
        case ExprOp::Step:
            return a > 0 ? 1.0 : 0.0;
        case ExprOp::Uramp:
            return a > 0 ? a : 0.0;
        case ExprOp::Sgn:
            return sign(a);
        case ExprOp::Floor:
            return std::floor(a);
        case ExprOp::Ceil:
            return std::ceil(a);
        case ExprOp::Add:
            return a + b;
        case ExprOp::Sub:
            return a - b;
        case ExprOp::Mul:
            return a * b;
        case ExprOp::Div:
            return a / b;
        case ExprOp::Pow:
            return std::pow(a, b);
        case ExprOp::Pwr:
            // The power is taken of the magnitude and the sign put back, so pwr(-4, 0.5) is -2
            // where pow would give NaN.
            return sign(a) * std::pow(std::fabs(a), b);
        case ExprOp::Min:
            return std::min(a, b);
        case ExprOp::Max:
            return std::max(a, b);
        case ExprOp::Atan2:
            return std::atan2(a, b);
        case ExprOp::Lt:
            return a < b ? 1.0 : 0.0;
        case ExprOp::Le:
            return a <= b ? 1.0 : 0.0;
        case ExprOp::Gt:
            return a > b ? 1.0 : 0.0;
        case ExprOp::Ge:
            return a >= b ? 1.0 : 0.0;
        case ExprOp::Eq:
            return a == b ? 1.0 : 0.0;
        case ExprOp::Ne:
            return a != b ? 1.0 : 0.0;
        case ExprOp::And:
            return a != 0 && b != 0 ? 1.0 : 0.0;
        case ExprOp::Or:
            return a != 0 || b != 0 ? 1.0 : 0.0;
        case ExprOp::Cond:
            return a != 0 ? b : c;
        case ExprOp::Limit:
            // std::clamp is undefined when its lower bound exceeds the upper, hence the sorting.
            return std::clamp(a, std::min(b, c), std::max(b, c));
        default:
            return 0.0;
    }
}

// The list must hold at least one node, as the root is read at n - 1. For in0 * in1 at x = {3, 4}:
// n = 3 and r = 2, work needs 3 * 3 = 9 doubles, the values become 3, 4, 12, the partials of the
// product are 4 and 3, and grad receives {4, 3}.
double expr_eval(const Expr& e, const double* x, double* grad, std::vector<double>& work) {
    const size_t n = e.nodes.size();
    const size_t r = grad ? e.inputs.size() : 0;
    if (work.size() < n * (1 + r)) work.resize(n * (1 + r));
    double* val = work.data();
    double* der = val + n;  // der[k * r + j]: node k by input j
    for (size_t k = 0; k < n; ++k) {
        const ExprNode& nd = e.nodes[k];
        double* dk = der + k * r;
        if (nd.op == ExprOp::Const) {
            val[k] = nd.value;
            std::fill(dk, dk + r, 0.0);
            continue;
        }
        if (nd.op == ExprOp::Input) {
            val[k] = x[nd.input];
            std::fill(dk, dk + r, 0.0);
            // An input's derivative by itself is 1, the seed of the chain rule. Without a gradient
            // there are no derivative rows, so nothing may be written here.
            if (r) dk[nd.input] = 1.0;
            continue;
        }
        double a = nd.a >= 0 ? val[nd.a] : 0.0, b = nd.b >= 0 ? val[nd.b] : 0.0,
               c = nd.c >= 0 ? val[nd.c] : 0.0;
        val[k] = expr_apply(nd.op, a, b, c);
        if (!r) continue;
        double p[3];
        partials(nd.op, a, b, c, val[k], &p[0], &p[1], &p[2]);
        std::fill(dk, dk + r, 0.0);
        const int operand[3] = {nd.a, nd.b, nd.c};
        for (int m = 0; m < 3; ++m) {
            // An operand that does not count (the branch not taken) adds nothing, even where
            // its own derivative is not finite.
            if (operand[m] < 0 || p[m] == 0.0) continue;
            const double* dm = der + static_cast<size_t>(operand[m]) * r;
            for (size_t j = 0; j < r; ++j) {
                // Zeros are skipped because an infinite partial times 0 is NaN: sqrt at 0 has an
                // infinite slope, yet an input it does not depend on must keep derivative 0.
                if (dm[j] != 0.0) dk[j] += p[m] * dm[j];
            }
        }
    }
    if (grad) std::copy(der + (n - 1) * r, der + n * r, grad);
    return val[n - 1];
}

}  // namespace korva
