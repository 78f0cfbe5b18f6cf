// Expression evaluation: operand extension, result kinds, flags and names, scales, wildcard
// lists, v(), indexing, range selection and the condition test of the control structures.
#include <cmath>
#include <string>
#include <vector>

#include "expr_helpers.h"
#include "interp/interp.h"
#include "vectors/types.h"

namespace {

using EvalTest = ExprTest;

// An expression and the values its result must hold. The tests compare the doubles with plain
// equality, so the cases keep to inputs whose results are exact in binary, such as 0.25.
struct ValueCase {
    const char* text;
    std::vector<double> values;
};

// The shorter operand is extended by repeating its last value: a + b ends in 4+30 and 5+30, and a
// one-element vector therefore acts like a number. The operator cases pin precedence and grouping.
// Unary minus binds tighter than ^, so -a^2 squares -a; 2^3^2 groups from the right, as 2^9; "not
// a - 3" negates the whole difference, which is zero just at the third element. In a[2] + a[[1]]
// the first part is the element at position 2, counted from 0, and the second the element where
// time is 1, giving 3+2.
TEST_F(EvalTest, ArithmeticOverWholeVectors) {
    add("a", {1, 2, 3, 4, 5});
    add("b", {10, 20, 30});
    add("one", {7});
    const ValueCase cases[] = {
        {"a + 1", {2, 3, 4, 5, 6}},
        {"1 + a", {2, 3, 4, 5, 6}},
        {"a * one", {7, 14, 21, 28, 35}},
        {"a + b", {11, 22, 33, 34, 35}},
        {"b - a", {9, 18, 27, 26, 25}},
        {"-a^2", {1, 4, 9, 16, 25}},
        {"1-2-3", {-4}},
        {"2^3^2", {512}},
        {"(a > 2) & (a < 5)", {0, 0, 1, 1, 0}},
        {"a = 3 | a = 5", {0, 0, 1, 0, 1}},
        {"not a - 3", {0, 0, 1, 0, 0}},
        {"a[2] + a[[1]]", {5}},
        // Numbers ending in their point: they once read as a vector named ".".
        {"5.", {5}},
        {"1./4", {0.25}},
        {"2.*a", {2, 4, 6, 8, 10}},
        {"1.e2", {100}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        Vector* r = eval(c.text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_TRUE(r->is_real());
        EXPECT_EQ(reals(r), c.values);
        // Through eval() a result is named by the text as typed, blanks included, not by the name
        // the operators build.
        EXPECT_EQ(r->name, c.text);
    }
    EXPECT_EQ(reports(), "");
}

// The operators build a name for each result from the names of their operands. Each operand of a
// binary operator is put in parentheses, whether or not they were typed, so (a+b)*2 becomes
// ((a)+(b))*(2). The two-character comparisons appear as one letter: G for >=, L for <= and N for
// <>.
TEST_F(EvalTest, InternalNamesOfResults) {
    add("a", {1, 2});
    add("b", {3, 4});
    const std::pair<const char*, const char*> cases[] = {
        {"1 + a", "(1)+(a)"},         {"a >= b", "(a)G(b)"}, {"a <= b", "(a)L(b)"},
        {"a <> b", "(a)N(b)"},        {"-a", "-(a)"},        {"~a", "~(a)"},
        {"mag(a)", "mag(a)"},         {"a[1]", "a[1]"},      {"a[[1]]", "a[[1]]"},
        {"(a+b)*2", "((a)+(b))*(2)"},
    };
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text);
        Vector* r = eval_internal(text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(r->name, name);
    }
}

TEST_F(EvalTest, EvalDebugKeepsInternalNames) {
    add("a", {1, 2});
    // With this flag set the result keeps its internal name, although eval() leaves the parsed
    // text attached, which would otherwise rename it to "a+a".
    s_.var.debug.eval = true;
    Vector* r = eval("a+a");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "(a)+(a)");
}

TEST_F(EvalTest, ResultKindsAndFlags) {
    add("a", {1, 2});
    add("b", {1, 5});
    add_complex("z", {{1, 2}, {3, 4}});
    // Marks an operand as having its minimum and maximum set, so that the check on a + b below can
    // show that a result does not inherit these flags.
    plot_->vectors[1]->flags |= FLAG_MIN_SET | FLAG_MAX_SET;
    // Position 0 is the plot's time vector. Were index 1 another vector, the flags would sit on
    // something a + b does not use, and the later check would pass without proving anything.
    ASSERT_EQ(plot_->vectors[1]->name, "a");

    // The comma pairs two real operands into a complex result, the left as real part and the right
    // as imaginary part: element 1 is (2, 5).
    Vector* comma = eval("a , b");
    ASSERT_NE(comma, nullptr);
    EXPECT_EQ(comma->flags & (FLAG_REAL | FLAG_COMPLEX), FLAG_COMPLEX);
    ASSERT_EQ(comma->complex_data.size(), 2u);
    EXPECT_EQ(comma->complex_data[1].re, 2);
    EXPECT_EQ(comma->complex_data[1].im, 5);

    // A comparison gives a real 0 or 1 for each element, even when both operands are complex.
    Vector* eq = eval("z = z");
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->flags & (FLAG_REAL | FLAG_COMPLEX), FLAG_REAL);
    EXPECT_EQ(reals(eq), (std::vector<double>{1, 1}));

    // One complex operand makes the sum complex, the real one counting as having no imaginary
    // part: 1 + (1, 2) is (2, 2).
    Vector* sum = eval("a + z");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->flags & (FLAG_REAL | FLAG_COMPLEX), FLAG_COMPLEX);
    EXPECT_EQ(sum->complex_data[0].re, 2);
    EXPECT_EQ(sum->complex_data[0].im, 2);

    Vector* plain = eval("a + b");
    ASSERT_NE(plain, nullptr);
    // Results are temporary and carry no limits taken over from a, but they still belong to the
    // current plot.
    EXPECT_EQ(plain->flags & (FLAG_MIN_SET | FLAG_MAX_SET | FLAG_PERMANENT), 0);
    EXPECT_EQ(plain->plot, s_.vec.current_plot);
}

// Decibels and phases are plain numbers: db() and ph() of a voltage once stayed voltages, so a
// -120 to +6 dB response was captioned in kilovolts. Other functions keep the operand's type.
TEST_F(EvalTest, DecibelsAndPhasesHaveNoType) {
    const int voltage = type_index(s_, "voltage");
    // The cases tell "no type", which is 0, from voltage, so an index of 0 or below would make
    // them meaningless.
    ASSERT_GT(voltage, 0);
    add_complex("z", {{1, 2}, {3, 4}});
    // z was added last, so it is at the back of the plot's list.
    plot_->vectors.back()->type = voltage;
    const std::pair<const char*, int> cases[] = {
        {"db(z)", 0},        {"ph(z)", 0},         {"phase(z)", 0}, {"db(z) + 1", 0},
        {"mag(z)", voltage}, {"real(z)", voltage}, {"-z", voltage}, {"z * 2", voltage},
    };
    for (const auto& [text, type] : cases) {
        SCOPED_TRACE(text);
        Vector* r = eval(text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(r->type, type);
    }
}

// Even an expression that is just a name yields a separate vector. Writing into that result and
// using a as an operand of indexing, negation and addition must leave the stored vector's values,
// name and permanent flag as they were.
TEST_F(EvalTest, OperandsAreNeverChanged) {
    Vector* a = add("a", {1, 2, 3});
    ASSERT_NE(eval("a"), nullptr);
    Vector* r = eval("a");
    ASSERT_NE(r, a);
    r->real_data.edit()[0] = 99;
    ASSERT_NE(eval("a[0]*2 + -a"), nullptr);
    EXPECT_EQ(a->real_data, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(a->name, "a");
    EXPECT_TRUE(a->flags & FLAG_PERMANENT);
}

// A binary result takes the scale of its left operand, with a warning when the two scales differ.
// Both time vectors here hold {0, 1}, so the warning shows that it is their identity that counts,
// not equal values.
TEST_F(EvalTest, ScalesOfOperandsAndResults) {
    Plot* first = plot_;
    add("x", {1, 2});
    Plot* second = db_test::add_plot(s_, "tran", {"time"});
    add("y", {3, 4}, second);
    // second is now current; a vector of the first plot keeps the first plot's time.
    Vector* r = eval(first->short_name + ".x + " + second->short_name + ".y");
    ASSERT_NE(r, nullptr) << reports();
    EXPECT_EQ(reals(r), (std::vector<double>{4, 6}));
    EXPECT_EQ(reports(), "Warning: scales of x and y are different.\n");
    EXPECT_EQ(r->scale, first->scale);

    t_.sink.clear();
    // The constant 2 causes no scale warning and does not displace y's scale.
    Vector* same = eval("y * 2 + y");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->scale, second->scale);
    // A function's result keeps its operand's scale, even though the other plot is the current
    // one.
    Vector* func = eval("mag(" + first->short_name + ".x)");
    ASSERT_NE(func, nullptr);
    EXPECT_EQ(func->scale, first->scale);
    EXPECT_EQ(reports(), "");
}

TEST_F(EvalTest, WildcardLists) {
    add("a", {-1, 2});
    add("b", {-3, 4});
    const std::pair<const char*, const char*> errors[] = {
        {"all + 1", "Warning: no operations on wildcards yet.\n"},
        {"all * all",
         "Warning: no operations on wildcards yet.\n\t(You couldn't do that one anyway)\n"},
    };
    for (const auto& [text, message] : errors) {
        SCOPED_TRACE(text);
        // Empties the captured output so that each message is compared on its own.
        t_.sink.clear();
        EXPECT_EQ(eval(text), nullptr);
        EXPECT_EQ(reports(), message);
    }
    // A function, unlike an operator, accepts a wildcard and is applied to each vector of the
    // list, the results being linked through list_next. They come out in name order: time was
    // added first but stands last.
    Vector* list = eval("mag(all)");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (Vector* v = list; v; v = v->list_next) names.push_back(v->name);
    EXPECT_EQ(names, (std::vector<std::string>{"mag(a)", "mag(b)", "mag(time)"}));
    EXPECT_EQ(reals(list->list_next), (std::vector<double>{3, 4}));

    Vector* copies = eval("all");
    ASSERT_NE(copies, nullptr);
    for (Vector* v = copies; v; v = v->list_next) EXPECT_FALSE(v->flags & FLAG_PERMANENT);
}

// The stored name includes the parentheses, and v(out) is looked up under that name before
// anything is computed. An argument that is an expression is evaluated first, so v(1-0) finds
// v(1). A plain name without a v(...) vector stands for the vector itself: v(n) gives n's own {1},
// and does not use its value to reach v(1). Likewise i(vin) reads vin#branch.
TEST_F(EvalTest, VOfANameFindsTheVectorAsWritten) {
    add("v(out)", {1, 2, 3});
    add("v(1)", {5, 6});
    add("vin#branch", {0.5, 0.25});
    add("n", {1});
    const ValueCase cases[] = {
        {"v(out)", {1, 2, 3}},   {"v(out) * 2", {2, 4, 6}}, {"out", {1, 2, 3}},
        {"v(1)", {5, 6}},        {"v(1-0)", {5, 6}},        {"v(n)", {1}},
        {"i(vin)", {0.5, 0.25}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        Vector* r = eval(c.text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), c.values);
    }
    EXPECT_EQ(reports(), "");

    // Two expressions in one text become two roots linked through next. The closing parenthesis of
    // the first v() must end its argument there, or the second would be swallowed or lost.
    ParseNodePtr two = parse_expressions_text(s_, "v(1) v(out)", true);
    ASSERT_TRUE(two && two->next);
    EXPECT_EQ(reals(ft_evaluate(s_, two->next.get())), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(two->next->next);

    // v(2+1) is reported under the computed name v(3), while out+1 has no value to form a name
    // from and is a syntax error. Without a matching branch vector, i(...) is treated as a call of
    // an ordinary function.
    const std::pair<const char*, const char*> errors[] = {
        {"v(nosuch)", "Error: no such vector v(nosuch)\n"},
        {"v(2+1)", "Error: no such vector v(3)\n"},
        {"v(out+1)", "Error: bad v() syntax\n"},
        {"i(nosuch)", "Error: no such function as i.\n"},
    };
    for (const auto& [text, message] : errors) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text), nullptr);
        EXPECT_EQ(reports(), message);
    }
}

// Parsing is done with check off, so that unknown names get past it and the evaluator has to
// report them. No time value equals 1.5, so that selection is empty and counts as a missing
// vector. As a whole expression it is reported by its typed text; as an operand it goes by its
// internal name, in which 1.5 shows as 1.
TEST_F(EvalTest, MissingVectorsAtEvaluation) {
    add("v", {1, 2, 3});
    set_time({0, 1, 2});
    const std::pair<const char*, const char*> cases[] = {
        {"nosuch", "Error: no such vector nosuch\n"},
        {"1 + nosuch", "Error: no such vector nosuch\n"},
        {"v[[1.5]]", "Error: no such vector v[[1.5]]\n"},
        {"v[[1.5]] + 1", "Error: no such vector v[[1]]\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text, false), nullptr);
        EXPECT_EQ(reports(), message);
    }
}

// Like ValueCase, with the exact text expected in the reports; an empty string demands that
// nothing is reported.
struct IndexCase {
    const char* text;
    std::vector<double> values;
    const char* warnings;
};

// Fifty values from 100 to 149, so a result shows directly which position it came from. Fractions
// are cut off (7.9 selects 7), both ends of a range are included, and a range given backwards
// returns the elements in reverse. A single index serves as both upper and lower limit, which is
// why v[-1] warns twice. A huge index such as 1e30 is first held to the largest int and then
// clamped to 49.
TEST_F(EvalTest, IndexingSelectsAndClamps) {
    std::vector<double> values, times;
    for (int i = 0; i < 50; ++i) {
        values.push_back(100 + i);
        times.push_back(0.5 * i);
    }
    add("v", values);
    set_time(times);
    const IndexCase cases[] = {
        {"v[3]", {103}, ""},
        {"v[7.9]", {107}, ""},
        {"v[2,5]", {102, 103, 104, 105}, ""},
        {"v[5,2]", {105, 104, 103, 102}, ""},
        {"v[-1]",
         {100},
         "Warning: upper limit -1 should be 0\nWarning: lower limit -1 should be 0\n"},
        {"v[100]",
         {149},
         "Warning: upper limit 100 should be 49\nWarning: lower limit 100 should be 49\n"},
        {"v[48,60]", {148, 149}, "Warning: upper limit 60 should be 49\n"},
        {"v[1e30]",
         {149},
         "Warning: upper limit 2147483647 should be 49\n"
         "Warning: lower limit 2147483647 should be 49\n"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.text);
        t_.sink.clear();
        Vector* r = eval(c.text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), c.values);
        EXPECT_EQ(reports(), c.warnings);
    }
    // The selection carries the time values of the positions it took.
    Vector* r = eval("v[5,2]");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->scale, nullptr);
    EXPECT_EQ(reals(r->scale), (std::vector<double>{2.5, 2.0, 1.5, 1.0}));
}

// Check is off so that v[nosuch] reaches the evaluator. v[1] has one element and so counts as a
// scalar, which is why a second index on it is refused.
TEST_F(EvalTest, IndexingErrors) {
    add("v", {1, 2, 3});
    add("s", {4});
    const std::pair<const char*, const char*> cases[] = {
        {"s[0]", "Error: no indexing on a scalar (s)\n"},
        {"v[1][0]", "Error: no indexing on a scalar (v[1])\n"},
        {"v[v]", "Error: index v is not of length 1\n"},
        {"v[nosuch]", "Error: no such vector nosuch\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text, false), nullptr);
        EXPECT_EQ(reports(), message);
    }
}

// The six values are read as 2 rows of 3, dims[0] being the outer dimension. One index takes a row
// and drops a dimension, which lets m[1][2] index that row again and reach 5. A pair keeps both
// dimensions and, given backwards, reverses the rows but not the values within them.
TEST_F(EvalTest, IndexingAMatrixSelectsAlongTheOuterDimension) {
    Vector* m = add("m", {0, 1, 2, 3, 4, 5});
    m->num_dims = 2;
    m->dims[0] = 2;
    m->dims[1] = 3;
    Vector* row = eval("m[1]");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(reals(row), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(row->num_dims, 1);
    EXPECT_EQ(row->dims[0], 3);
    Vector* rows = eval("m[1,0]");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(reals(rows), (std::vector<double>{3, 4, 5, 0, 1, 2}));
    EXPECT_EQ(rows->num_dims, 2);
    Vector* cell = eval("m[1][2]");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(reals(cell), (std::vector<double>{5}));

    // The dimensions now promise 2*4 = 8 values while the vector holds 6; the mismatch must be
    // refused, not read past the end.
    m->dims[1] = 4;
    t_.sink.clear();
    EXPECT_EQ(eval("m[1]"), nullptr);
    EXPECT_EQ(reports(), "op_ind: Internal Error: len 6 should be 8\n");
}

// Double brackets select by scale value, not by position, with both ends included. The uneven time
// steps make the difference visible: 1 ms to 2 ms covers three elements because of the point at
// 1.5 ms. Limits given in descending order reverse the result.
TEST_F(EvalTest, RangeSelectionByScale) {
    add("v", {10, 11, 12, 13, 14, 15});
    set_time({0, 1e-3, 1.5e-3, 2e-3, 3e-3, 4e-3});
    const IndexCase cases[] = {
        {"v[[1e-3, 2e-3]]", {11, 12, 13}, ""},
        {"v[[2m, 1m]]", {13, 12, 11}, ""},
        {"v[[3m]]", {14}, ""},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.text);
        t_.sink.clear();
        Vector* r = eval(c.text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), c.values);
        EXPECT_EQ(reports(), c.warnings);
    }
    Vector* r = eval("v[[2m, 1m]]");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->scale, nullptr);
    EXPECT_EQ(reals(r->scale), (std::vector<double>{2e-3, 1.5e-3, 1e-3}));
}

TEST_F(EvalTest, RangeSelectionErrors) {
    add("v", {10, 11, 12});
    add("w", {1, 2, 3, 4});
    set_time({0, 1, 2});
    Vector* scalefree = add("n", {1, 2}, s_.vec.constants_plot);
    ASSERT_NE(scalefree, nullptr);
    // Leaves constants.n without any scale, neither its own nor its plot's, so there is nothing to
    // compare the range with.
    s_.vec.constants_plot->scale = nullptr;
    const std::pair<const char*, const char*> cases[] = {
        {"v[[v]]", "Error: strange range specification\n"},
        {"constants.n[[1]]", "Error: no scale for vector n\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text), nullptr);
        EXPECT_EQ(reports(), message);
    }
    // A vector longer than its scale is walked only where both have values.
    t_.sink.clear();
    // The fourth value of w has no time to go with it and is left out, although the range would
    // admit it.
    Vector* r = eval("w[[0, 9]]");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reals(r), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(reports(), "");
    // A scale longer than the vector has matches the vector cannot supply.
    t_.sink.clear();
    set_time({0, 1, 2, 3, 4});
    // Times 1 to 4 match positions 1 to 4, but v ends at position 2. The two elements that exist
    // are still returned, along with the error, so a non-null result does not mean that nothing
    // was reported.
    Vector* cut = eval("v[[1, 4]]");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(reals(cut), (std::vector<double>{11, 12}));
    EXPECT_EQ(reports(), "Error: something funny..\n");
}

// One non-zero element anywhere is enough, and a purely imaginary value counts as non-zero. With
// several expressions any of them can decide: "zero 1" is true through its second. A text that
// fails to parse or names an unknown vector counts as false.
TEST_F(EvalTest, ConditionTrueWhenAnyElementIsNonZero) {
    add("a", {0, 0, 3});
    add("zero", {0, 0});
    add_complex("zi", {{0, 1}});
    const std::pair<const char*, bool> cases[] = {
        {"1", true},       {"0", false},     {"a", true},      {"zero", false},
        {"zi", true},      {"a > 5", false}, {"zero 1", true}, {"a[2] = 3", true},
        {"nosuch", false}, {"(1", false},    {"0 * a", false}, {"1. > 0", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        WordList words = wlist_from_array({text});
        EXPECT_EQ(cp_condition_true(s_, words), expected);
    }
}

// The conditions are evaluated afresh on each pass, using the values that let has just stored. The
// body runs with n becoming 1, 2, 3 and 4; n is even at 2 and 4, so hits ends at 20, and the test
// at n = 4 ends the loop.
TEST_F(EvalTest, ControlStructuresTestTheirConditions) {
    t_.run({"set noglob", "let n = 0", "let hits = 0", "while n < 4", "let n = n + 1",
            "if n % 2 = 0", "let hits = hits + 10", "end", "end"});
    Vector* n = vec_lookup(s_, "n");
    Vector* hits = vec_lookup(s_, "hits");
    ASSERT_NE(n, nullptr) << reports();
    ASSERT_NE(hits, nullptr) << reports();
    EXPECT_EQ(reals(n), std::vector<double>{4});
    EXPECT_EQ(reals(hits), std::vector<double>{20});
}

}  // namespace
