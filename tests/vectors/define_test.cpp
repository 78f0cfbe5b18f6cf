// User-defined functions: definition, arity, listing, frozen constants and expansion.
#include <string>
#include <vector>

#include "expr_helpers.h"
#include "vectors/userfunc.h"

namespace {

class DefineTest : public ExprTest {
  protected:
    void define(std::vector<std::string> words) { cmd_define(s_, wlist_from_array(words)); }
    std::string listing(std::vector<std::string> words = {}) {
        t_.sink.clear();
        define(std::move(words));
        return t_.sink.output();
    }
};

TEST_F(DefineTest, CallsAreReplacedByTheBody) {
    add("a", {1, 2, 3});
    define({"sq(x)", "x*x"});
    define({"f(a,b)", "a-b"});
    define({"f(a)", "-a"});
    define({"g", "(x)", "sq(x)+1"});
    define({"twice(x)", "x", "+", "x"});
    define({"add(p, q)", "p+q"});  // one quoted word: the blank is no part of q
    ASSERT_EQ(reports(), "");
    const struct {
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"sq(a)", {1, 4, 9}},      {"f(3, 1)", {2}},         {"f(3)", {-3}},
        {"g(a)", {2, 5, 10}},      {"sq(sq(2))", {16}},      {"f(a, sq(a))", {0, -2, -6}},
        {"twice(a+1)", {4, 6, 8}}, {"add(a, 1)", {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Vector* r = eval(c.text);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), c.values);
        EXPECT_EQ(r->name, c.text);
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(DefineTest, WrongArityAndRefusedNames) {
    define({"f(a,b)", "a-b"});
    define({"f(a,b,c,d)", "a"});
    t_.sink.clear();
    EXPECT_FALSE(parse_expressions_text(s_, "f(1, 2, 3)", false));
    EXPECT_EQ(reports(),
              "Warning: the user-defined function f has 2 args\n"
              "Error: no function as f with that arity.\n");

    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"mag(x)", "x"}, "Error: mag is a predefined function.\n"},
        {{"v(x)", "x"}, "Error: v is a predefined function.\n"},
        {{"h(x)", "=", "x"}, "Syntax error.\n"},
        {{"h(x)", "x", "+"}, "Syntax error.\n"},
    };
    for (const auto& [words, message] : refused) {
        SCOPED_TRACE(message);
        t_.sink.clear();
        define(words);
        EXPECT_EQ(reports(), message);
    }
    EXPECT_EQ(listing({"h"}), "");
    EXPECT_EQ(listing({"mag"}), "");
}

TEST_F(DefineTest, CallsReachBuiltInsInLowerCaseFirst) {
    add("a", {-2, 3});
    define({"Mag(x)", "x"});
    EXPECT_EQ(reports(), "");
    Vector* r = eval("Mag(a)");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reals(r), (std::vector<double>{2, 3}));
    EXPECT_EQ(listing(), "Mag (x) = x\n");
}

TEST_F(DefineTest, ConstantsAreFrozenAtDefinition) {
    Vector* t = add("t", {10, 20});
    define({"f(x)", "x", "+", "t"});
    define({"c(x)", "7"});
    t->real_data = {100, 200};
    vec_gc(s_);
    vec_gc(s_);
    Vector* r = eval("f(1)");
    ASSERT_NE(r, nullptr) << reports();
    EXPECT_EQ(reals(r), (std::vector<double>{11, 21}));
    // A body that is one constant is handed out as a copy of its own.
    Vector* c = eval("c(1)");
    ASSERT_NE(c, nullptr) << reports();
    EXPECT_EQ(reals(c), (std::vector<double>{7}));
    c->real_data[0] = 0;
    Vector* again = eval("c(2) + 0");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reals(again), (std::vector<double>{7}));
    EXPECT_EQ(listing({"c"}), "c (x) = 7\n");
}

TEST_F(DefineTest, ListingAndRedefinition) {
    define({"f", "(a,", "b)", "a-b"});
    define({"f(a)", "-a"});
    define({"g(x)", "mag(x)^2", "ignored"});
    EXPECT_EQ(listing(),
              "g (x) = (mag (x))^(2)\n"
              "f (a) = -(a)\n"
              "f (a, b) = (a)-(b)\n");
    EXPECT_EQ(listing({"f"}), "f (a) = -(a)\nf (a, b) = (a)-(b)\n");
    EXPECT_EQ(listing({"f(q)"}), "f (a) = -(a)\nf (a, b) = (a)-(b)\n");
    EXPECT_EQ(listing({"nosuch"}), "");

    define({"f(p,q)", "q/p"});
    EXPECT_EQ(listing({"f"}), "f (a) = -(a)\nf (p, q) = (q)/(p)\n");
    Vector* r = eval("f(2, 8)");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reals(r), (std::vector<double>{4}));
}

TEST_F(DefineTest, ParameterOfVAndFreeNames) {
    add("v(out)", {1, 2});
    define({"vv(n)", "v(n)*10"});
    define({"free(x)", "x+unknown"});
    EXPECT_EQ(reports(), "");
    Vector* r = eval("vv(out)");
    ASSERT_NE(r, nullptr) << reports();
    EXPECT_EQ(reals(r), (std::vector<double>{10, 20}));
    t_.sink.clear();
    EXPECT_FALSE(parse_expressions_text(s_, "free(1)", true));
    EXPECT_EQ(reports(), "Error: unknown: no such vector.\n");
}

}  // namespace
