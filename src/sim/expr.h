// Expressions of parameters, values and behavioural sources, parsed once into a flat tree and
// evaluated with their derivatives with respect to the circuit quantities they read.
#pragma once

#include <string>
#include <vector>

namespace korva {

enum class ExprOp : unsigned char {
    // Leaves.
    Const,
    Input,
    // One operand.
    Neg,
    Not,
    Abs,
    Sqrt,
    Exp,
    Ln,
    Log10,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Sinh,
    Cosh,
    Tanh,
    Step,
    Uramp,
    Sgn,
    Floor,
    Ceil,
    // Two operands.
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Pwr,
    Min,
    Max,
    Atan2,
    Lt,
    Le,
    Gt,
    Ge,
    Eq,
    Ne,
    And,
    Or,
    // Three operands.
    Cond,
    Limit,
};

// How many operands an operation takes.
int expr_arity(ExprOp op);

struct ExprNode {
    ExprOp op = ExprOp::Const;
    int a = -1, b = -1, c = -1;  // operands, earlier in the list
    double value = 0.0;          // of a constant
    int input = 0;               // of an input: its place in Expr::inputs
};

// A quantity an expression reads: the voltage of a node ('v'), the current of a voltage source
// ('i') or the time ('t'). Names are flat (subcircuit paths included).
struct ExprInput {
    char kind = 'v';
    std::string name;
    bool operator==(const ExprInput&) const = default;
};

struct Expr {
    std::vector<ExprNode> nodes;  // every operand before its operation; the root last
    std::vector<ExprInput> inputs;
    bool constant() const { return nodes.size() == 1 && nodes[0].op == ExprOp::Const; }
};

// The value of one operation on operand values a, b, c.
double expr_apply(ExprOp op, double a, double b, double c);

// The value at the inputs' values x (one per Expr::inputs). With grad non-null, also the
// partial derivatives by input into grad[0 .. inputs.size()). work is scratch kept between
// calls so that evaluating allocates nothing once it has grown.
double expr_eval(const Expr& e, const double* x, double* grad, std::vector<double>& work);

}  // namespace korva
