// The expression language of parameters, values and behavioural sources: operators and their
// precedence, the functions, .func, the messages, and the derivatives Newton is given.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/netlist_internal.h"
#include "support/constants.h"

namespace korva {
namespace {

struct ValueCase {
    const char* expr;
    double value;
};

// Each expression as a .param value written without braces, used by an element.
TEST(SimExpression, OperatorsFunctionsAndUserFunctions) {
    const ValueCase cases[] = {
        {"1 + 2*3", 7},
        {"(1+2) * 3", 9},
        {"2**3**2", 512},  // right to left
        {"2^3^2", 512},
        {"-2^2", 4},  // the sign belongs to the base
        {"2^-1", 0.5},
        {"7 - 2 - 1", 4},
        {"8 / 2 / 2", 2},
        {"7 > 3", 1},
        {"7 <= 3", 0},
        {"3 >= 3", 1},
        {"2 < 1 + 2", 1},
        {"2 == 2", 1},
        {"2 != 2", 0},
        {"1 && 0", 0},
        {"0 || 2", 1},
        {"!0 + !5", 1},
        {"3 > 2 ? 10 : 20", 10},
        {"0 ? 1 : 0 ? 2 : 3", 3},
        {"if(1 < 0, 5, 6)", 6},
        {"abs(-3)", 3},
        {"sqrt(16)", 4},
        {"exp(ln(5))", 5},
        {"log(exp(2))", 2},
        {"log10(1k)", 3},
        {"sin(pi/2) + cos(0)", 2},
        {"tan(pi/4)", 1},
        {"atan(1) * 4", kPi},
        {"sinh(1)", std::sinh(1.0)},
        {"cosh(1)", std::cosh(1.0)},
        {"tanh(0.5)", std::tanh(0.5)},
        {"min(3, 4) + max(3, 4)", 7},
        {"pow(2, 10)", 1024},
        {"pwr(-8, 1/3)", -2},
        {"limit(5, 0, 2)", 2},
        {"limit(-1, 2, 0)", 0},
        {"limit(1.5, 0, 2)", 1.5},
        {"u(0.1) + step(-1) + u(0)", 1},
        {"{2} * {3}", 6},
        {"2.5meg / 1k", 2500},
        {"sq(3) + 1", 10},          // a .func
        {"hyp(3, 4)", 5},           // a .func calling another
        {"scale(2)", 6},            // a .func reading a parameter
        {"later(1)", 11},           // defined below its use
        {"sq(sq(2)) + sq(k)", 25},  // nested calls
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.expr);
        std::string text =
            std::string("t\n.func sq(x) = x*x\n.func hyp(a, b) {sqrt(sq(a) + sq(b))}\n") +
            ".param k = 3\n.func scale(x) 'x*k'\n.param p = " + c.expr +
            "\nR1 a 0 {p}\n.func later(y) = y + 10\n";
        Netlist n;
        std::string err;
        ASSERT_TRUE(netlist_parse_text(text, "t.cir", false, &n, &err)) << err;
        ASSERT_EQ(n.elements.size(), 1u);
        EXPECT_NEAR(n.elements[0].value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
    }
}

// Several parameters on one card, with blanks, quotes and braces around their values, and
// commas between them.
TEST(SimExpression, ParamCardsHoldSeveralAssignments) {
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_parse_text(
        "t\n.param a = 2 * 3 b='a + 1' c={b*2} d=a>=b e = (a == 6) ? 1 : 2\n"
        ".param f=1k, g = 2k,h=3\n"
        "R1 x 0 {a}\nR2 x 0 {b}\nR3 x 0 {c}\nR4 x 0 {d + 1}\nR5 x 0 {e}\nR6 x 0 'a*b'\n"
        "R7 x 0 {f + g + h}\n",
        "t.cir", false, &n, &err))
        << err;
    ASSERT_EQ(n.elements.size(), 7u);
    const double want[] = {6, 7, 14, 1, 1, 42, 3003};
    for (size_t k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(n.elements[k].value, want[k]) << k;
}

// A function in an element's value and in a behavioural source, inside a subcircuit whose
// parameter it reads.
TEST(SimExpression, FunctionsInValuesAndSubcircuits) {
    Netlist n;
    std::string err;
    ASSERT_TRUE(netlist_parse_text(
        "t\n.func sq(x) = x*x\n.subckt s a params: k=2\nR1 a 0 {sq(k)}\nB1 a 0 I={sq(k)*v(a)}\n"
        ".ends\nX1 n s k=3\n",
        "t.cir", false, &n, &err))
        << err;
    ASSERT_EQ(n.elements.size(), 2u);
    EXPECT_DOUBLE_EQ(n.elements[0].value, 9);
    const Expr& e = *n.elements[1].expr;
    EXPECT_EQ(e.inputs, (std::vector<ExprInput>{{'v', "n"}}));  // the pin's outer node
    std::vector<double> work;
    double x = 0.5, grad = 0;
    EXPECT_DOUBLE_EQ(expr_eval(e, &x, &grad, work), 4.5);
    EXPECT_DOUBLE_EQ(grad, 9);
}

struct ErrorCase {
    const char* text;
    const char* message;
};

TEST(SimExpression, FaultsAreNamedWithTheirLine) {
    const ErrorCase cases[] = {
        {"t\n.param p = 1 +\n", "Error: t.cir:2: bad expression {1 +}: missing value"},
        {"t\n.param p = foo(1)\n",
         "Error: t.cir:2: bad expression {foo(1)}: unknown function 'foo'"},
        {"t\n.param p = min(1)\n",
         "Error: t.cir:2: bad expression {min(1)}: 'min' takes 2 arguments"},
        {"t\n.param p = 1 ? 2\n", "Error: t.cir:2: bad expression {1 ? 2}: missing ':'"},
        {"t\n.param p = time\n", "Error: t.cir:2: unknown parameter 'time'"},
        {"t\n.param p = v(a)\n",
         "Error: t.cir:2: bad expression {v(a)}: 'v()' is allowed only in a behavioural source"},
        {"t\n.param p = 1/(2-2)\n", "Error: t.cir:2: bad expression {1/(2-2)}: division by zero"},
        {"t\n.param p = exp(1000)\n",
         "Error: t.cir:2: bad expression {exp(1000)}: value is not finite"},
        {"t\n.func f(x) = x\n.param p = f(1, 2)\n",
         "Error: t.cir:3: bad expression {f(1, 2)}: 'f' takes 1 arguments"},
        {"t\n.func f(x) = f(x) + 1\n.param p = f(1)\n",
         "Error: t.cir:2: bad expression {f(x) + 1}: 'f' calls functions too deeply"},
        {"t\n.func f(x) = x + nope\n.param p = f(1)\n", "Error: t.cir:2: unknown parameter 'nope'"},
        {"t\n.func 2f(x) = x\n", "Error: t.cir:2: bad function name in '.func'"},
        {"t\n.func f x\n", "Error: t.cir:2: missing '(' after 'f' in '.func'"},
        {"t\n.func f(a, a) = a\n", "Error: t.cir:2: argument 'a' of 'f' given twice"},
        {"t\n.func f(a\n", "Error: t.cir:2: missing ')' after the arguments of 'f'"},
        {"t\n.func f(a) =\n", "Error: t.cir:2: missing body of 'f' in '.func'"},
        {"t\n.func f(a) = a\n.func f(b) = b\n", "Error: t.cir:3: function 'f' defined twice"},
        {"t\n.param p = 'unclosed\n", "Error: t.cir:2: missing closing '"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        Netlist n;
        std::string err;
        EXPECT_FALSE(netlist_parse_text(c.text, "t.cir", false, &n, &err));
        EXPECT_EQ(err, c.message);
    }
}

// Functions that call each other twice over grow their expression fourfold a level; the
// reader stops them with a message instead of filling memory.
TEST(SimExpression, RunawayFunctionExpansionIsRefused) {
    Netlist n;
    std::string err;
    EXPECT_FALSE(
        netlist_parse_text("t\n.func f(x) = x*x*x*x\n.func g(x) = f(f(x))\n.func h(x) = g(g(x))\n"
                           ".func k(x) = h(h(x))\nV1 b 0 1\nB1 a 0 V=k(k(v(b)))\nR1 a 0 1\n",
                           "t.cir", false, &n, &err));
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    EXPECT_EQ(err.rfind("Error: t.cir:", 0), 0u) << err;
}

struct GradCase {
    const char* expr;
};

// Every operation's derivative against central differences, by each input (two node voltages
// and the time), at a point where none of them sits on a corner.
TEST(SimExpression, DerivativesMatchDifferences) {
    const GradCase cases[] = {
        {"v(a)*v(b) + 3"},
        {"v(a)/v(b)"},
        {"v(a)^3 - v(b)**2"},
        {"v(a)**v(a)"},
        {"pwr(v(b), 3)"},
        {"pwr(v(b), v(a))"},
        {"pow(v(a), time)"},
        {"exp(v(a))*sin(v(b))"},
        {"ln(v(a)) + log10(v(a))"},
        {"sqrt(v(a))"},
        {"cos(v(b)) * tan(v(a))"},
        {"atan(v(b)) + asin(v(b))"},
        {"acos(v(a))"},
        {"sinh(v(a)) + cosh(v(b)) + tanh(v(a)*v(b))"},
        {"abs(v(b)) * abs(v(a))"},
        {"min(v(a), v(b)) + 2*max(v(a), v(b))"},
        {"atan2(v(a), v(b))"},
        {"limit(v(b), -1, 1) + limit(v(a), v(b), 0.5)"},
        {"v(a) > v(b) ? v(a)*time : v(b)"},
        {"if(v(a) < v(b), 1, v(b)*v(b))"},
        {"uramp(v(a)) + uramp(v(b)) + u(v(a))*v(b)"},
        {"v(a,b)^2"},
        {"-v(a) + !v(b) * 2"},
        {"sq(v(a) + time) / sq(v(b))"},
    };
    detail::Scope scope;
    std::map<std::string, detail::UserFunc> funcs;
    funcs["sq"] = detail::UserFunc{{"x"}, "x*x", Origin{}};
    scope.funcs = &funcs;
    detail::ExprNames names{[](const std::string& s) { return s; },
                            [](const std::string& s) { return s; }};
    for (const GradCase& c : cases) {
        SCOPED_TRACE(c.expr);
        Expr e = detail::compile_expr(c.expr, scope, Origin{}, names);
        std::vector<double> x(e.inputs.size()), grad(x.size()), work;
        for (size_t k = 0; k < x.size(); ++k) {
            const ExprInput& in = e.inputs[k];
            x[k] = in.kind == 't' ? 0.3 : in.name == "a" ? 0.7 : -0.4;
        }
        expr_eval(e, x.data(), grad.data(), work);
        for (size_t k = 0; k < x.size(); ++k) {
            SCOPED_TRACE(e.inputs[k].name);
            const double h = 1e-6;
            std::vector<double> up = x, down = x;
            up[k] += h, down[k] -= h;
            double diff = (expr_eval(e, up.data(), nullptr, work) -
                           expr_eval(e, down.data(), nullptr, work)) /
                          (2 * h);
            EXPECT_NEAR(grad[k], diff, 1e-7 * std::max(1.0, std::fabs(diff)));
        }
    }
}

// Constant parts are done when the expression is read: a source of a parameter and a number
// keeps one node; one that reads a voltage keeps what depends on it.
TEST(SimExpression, ConstantPartsAreFoldedWhenRead) {
    detail::Scope scope;
    scope.own["k"] = 4;
    detail::ExprNames names{[](const std::string& s) { return s; },
                            [](const std::string& s) { return s; }};
    Expr c = detail::compile_expr("{k*2 + sqrt(k)}", scope, Origin{}, names);
    ASSERT_TRUE(c.constant());
    EXPECT_EQ(c.nodes[0].value, 10);
    Expr v = detail::compile_expr("v(x)*(k+1) + v(x)", scope, Origin{}, names);
    EXPECT_EQ(v.inputs, (std::vector<ExprInput>{{'v', "x"}}));
    EXPECT_EQ(v.nodes.size(), 5u);  // v(x), 5, *, v(x), +
}

}  // namespace
}  // namespace korva
