// User-defined functions: definition, arity, listing, frozen constants and expansion.
#include <pthread.h>

#include <algorithm>
#include <functional>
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
    c->real_data.edit()[0] = 0;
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

// Runs f on a thread with a stack of 256 KB: a walk that recurses once per level of a tree of
// the deepest allowed kind overflows it, so the test fails there instead of passing on the
// main thread's larger stack.
void on_small_stack(const std::function<void()>& f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&f)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

std::string nested(const std::string& f, int n, const std::string& inner) {
    std::string text;
    for (int i = 0; i < n; ++i) text += f + "(";
    text += inner;
    return text + std::string(static_cast<std::size_t>(n), ')');
}

// Three definitions of 50 nested calls each crashed: the third in the copy made while
// defining, an evaluation of the second and a fourth level in evaluation and destruction.
TEST_F(DefineTest, DeepDefinitionsStopAtTheDepthBound) {
    on_small_stack([&] {
        define({"g(x)", "x+1"});
        define({"f1(x)", nested("g", 50, "x")});
        define({"f2(x)", nested("f1", 50, "x")});
        define({"f4(x)", nested("f1", 48, "x")});
        define({"f3(x)", "f2(f2(f2(x)))"});  // 7500 levels
        ASSERT_EQ(reports(), "");
        // 9901 levels: just inside the bound, evaluated, listed and freed on the small stack.
        Vector* r = eval("f3(f4(1))");
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), std::vector<double>{9901});
        const std::string listed = listing({"f3"});
        EXPECT_EQ(listed.rfind("f3 (x) = ((((", 0), 0u);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), '+'), 7500);
        EXPECT_EQ(reports(), "");

        const struct {
            std::vector<std::string> definition;
        } refused[] = {
            {{"f5(x)", nested("f2", 50, "x")}},
            {{"f5(x)", "f3(f2(x))"}},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.definition[1]);
            t_.sink.clear();
            define(c.definition);
            EXPECT_EQ(reports(), "Error: expression too deep\n");
            EXPECT_EQ(listing({"f5"}), "");
        }
        t_.sink.clear();
        EXPECT_EQ(eval("f3(f2(1))"), nullptr);
        EXPECT_EQ(reports(), "Error: expression too deep\n");
        // A long chain of one operator is as deep as it is long.
        std::string sum = "1";
        for (int i = 0; i < 10000; ++i) sum += "+1";
        t_.sink.clear();
        EXPECT_EQ(eval(sum), nullptr);
        EXPECT_EQ(reports(), "Error: expression too deep\n");
        sum.resize(sum.size() - 4);
        r = eval(sum);
        ASSERT_NE(r, nullptr) << reports();
        EXPECT_EQ(reals(r), std::vector<double>{9999});
    });
}

// Each level applying the one below to itself squares the tree: listing or evaluating e6 ran
// out of memory or for minutes. The size bound counts shared subtrees every time they occur.
TEST_F(DefineTest, ExponentialExpansionStopsAtTheSizeBound) {
    add("a", {1, 2});
    define({"e1(x)", "x+x"});
    for (int k = 2; k <= 5; ++k)
        define({"e" + std::to_string(k) + "(x)",
                "e" + std::to_string(k - 1) + "(e" + std::to_string(k - 1) + "(x))"});
    ASSERT_EQ(reports(), "");
    Vector* r = eval("e5(a)");  // 131,071 nodes
    ASSERT_NE(r, nullptr) << reports();
    EXPECT_EQ(reals(r), (std::vector<double>{65536, 131072}));
    r = eval("e5(1)+e5(1)+e5(1)+e5(1)+e5(1)+e5(1)+e5(1)");  // 917,503 nodes
    ASSERT_NE(r, nullptr) << reports();
    EXPECT_EQ(reals(r), std::vector<double>{458752});
    const char* refused[] = {"e5(1)+e5(1)+e5(1)+e5(1)+e5(1)+e5(1)+e5(1)+e5(1)", "e5(e5(a))",
                             "e4(e5(1))"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text), nullptr);
        EXPECT_EQ(reports(), "Error: expression too large\n");
    }
    t_.sink.clear();
    define({"e6(x)", "e5(e5(x))"});
    EXPECT_EQ(reports(), "Error: expression too large\n");
    EXPECT_EQ(listing({"e6"}), "");
}

}  // namespace
