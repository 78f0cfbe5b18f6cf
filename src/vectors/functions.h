// Interface between the evaluator and the function library.
// The evaluator (evaluate.cpp) owns the operator tables and calls the kernels declared here;
// the library (functions.cpp) owns function_table and implements every kernel.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "vectors/vectors.h"

struct Session;

// Element kinds as kernels see them.
enum KernelKind : int { KIND_REAL = 1, KIND_COMPLEX = 2 };

// ---- Unary kernels (functions, negation, not) ----

// The operand of a unary kernel: one vector's data. Exactly one of re/cx is set, by kind.
struct UnaryInput {
    const double* re = nullptr;   // kind == KIND_REAL
    const Complex* cx = nullptr;  // kind == KIND_COMPLEX
    int kind = KIND_REAL;
    std::size_t length = 0;
    Plot* plot = nullptr;           // the operand's plot (used by interpolate)
    const Vector* scale = nullptr;  // the operand's own abscissa, else its plot's scale is used
    Plot* current_plot = nullptr;   // the current plot (used by interpolate)
};

// What a unary kernel returns: the new kind and the data in re (real) or cx (complex); the
// result length is the size of that array. The evaluator moves the array into the new vector.
struct UnaryOutput {
    int kind = KIND_REAL;
    std::vector<double> re;
    std::vector<Complex> cx;
};

// False after the kernel has reported its error (the whole expression then fails).
using UnaryKernel = bool (*)(Session& s, const UnaryInput& in, UnaryOutput& out);

// One row of function_table; also the pseudo entries of the unary operators.
struct FunctionEntry {
    const char* name;    // lower case; null ends the table
    UnaryKernel kernel;  // null for "v", which the evaluator handles itself
    // The result has no type: decibels and phases are no longer volts or amperes, and a
    // graph must not caption them with the operand's unit.
    bool untyped = false;
};

// Built-in functions in table order, ended by a row whose name is null.
extern const FunctionEntry function_table[];

// The row whose name equals name exactly (callers lower-case it), or null.
const FunctionEntry* ft_find_function(std::string_view name);

// Kernels of the unary operators "-" and "~" (pseudo entries "minus" and "not").
bool ft_negate(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_not(Session& s, const UnaryInput& in, UnaryOutput& out);

// ---- Binary kernels (the arithmetic, comparison and logical operators) ----

// The operators as the parser numbers them (the token numbers); apply_binary dispatches on
// these through its operator table.
enum class BinaryOp : int {
    Plus = 1,
    Minus = 2,
    Times = 3,
    Mod = 4,
    Divide = 5,
    Power = 6,
    Comma = 10,
    Eq = 12,
    Gt = 13,
    Lt = 14,
    Ge = 15,
    Le = 16,
    Ne = 17,
    And = 18,
    Or = 19,
};

// One operand of a binary kernel. Exactly one of re/cx is set, by kind. With broadcast set,
// the operand is a single value that stands for every position (the evaluator uses this for
// one-value operands and for the repeated last value of a shorter operand, so nothing is
// expanded into a full-length array).
struct BinaryOperand {
    const double* re = nullptr;
    const Complex* cx = nullptr;
    int kind = KIND_REAL;
    bool broadcast = false;

    double real_at(std::size_t i) const { return re[broadcast ? 0 : i]; }
    // A real element reads as (x, 0).
    Complex complex_at(std::size_t i) const {
        std::size_t k = broadcast ? 0 : i;
        return kind == KIND_COMPLEX ? cx[k] : Complex{re[k], 0.0};
    }
};

// Computes n result values into out_re (real result) or out_cx (complex result); the
// evaluator allocates the array and passes exactly the one that the result kind asks for:
// real for comparisons and logical operators and for two real operands (except ","),
// complex otherwise. False after the kernel has reported its error.
// The output array may be an operand's own array (the evaluator writes over temporaries it
// made itself): a kernel reads position i of its operands before it writes position i, and
// never reads a position after writing it.
using BinaryKernel = bool (*)(Session& s, const BinaryOperand& a, const BinaryOperand& b,
                              std::size_t n, double* out_re, Complex* out_cx);

bool ft_plus(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_minus(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_times(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_mod(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_divide(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*,
               Complex*);
bool ft_power(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_comma(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_eq(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_gt(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_lt(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_ge(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_le(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_ne(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_and(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);
bool ft_or(Session&, const BinaryOperand&, const BinaryOperand&, std::size_t, double*, Complex*);

// Smith's division n / d into *out; false (out untouched) when its denominator comes out
// exactly 0. The divide kernel and the complex tangent share it.
bool ft_smith_divide(const Complex& n, const Complex& d, Complex* out);

// Loop helpers for kernels: apply f element by element with tight loops for the full/full and
// full/broadcast cases, so the compiler can vectorise the common paths.
template <class F>
void ft_map_real(const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out, F f) {
    const double* x = a.re;
    const double* y = b.re;
    if (!a.broadcast && !b.broadcast) {
        for (std::size_t i = 0; i < n; ++i) out[i] = f(x[i], y[i]);
    } else if (!a.broadcast) {
        const double c = y[0];
        for (std::size_t i = 0; i < n; ++i) out[i] = f(x[i], c);
    } else if (!b.broadcast) {
        const double c = x[0];
        for (std::size_t i = 0; i < n; ++i) out[i] = f(c, y[i]);
    } else {
        const double r = f(x[0], y[0]);
        for (std::size_t i = 0; i < n; ++i) out[i] = r;
    }
}

// As ft_map_real over complex readings of both operands; R is double or Complex.
template <class R, class F>
void ft_map_complex(const BinaryOperand& a, const BinaryOperand& b, std::size_t n, R* out, F f) {
    for (std::size_t i = 0; i < n; ++i) out[i] = f(a.complex_at(i), b.complex_at(i));
}
