// The expression parser: precedence and associativity, expression lists, the lexer's
// spellings, syntax errors and the validity check.
#include <string>
#include <vector>

#include "expr_helpers.h"

namespace {

using ParserTest = ExprTest;

// Every root of a text as define lists trees, with the root's source text.
struct Listed {
    // Entry i of trees and entry i of texts describe the same root.
    std::vector<std::string> trees;
    std::vector<std::string> texts;
};
// Validity checking is off, so the names need not exist. The strings are built before the tree is
// freed on return, and a text that fails to parse gives two empty lists.
Listed list_roots(Session& s, const std::string& text) {
    Listed out;
    ParseNodePtr roots = parse_expressions_text(s, text, false);
    for (const ParseNode* r = roots.get(); r; r = r->next.get()) {
        out.trees.push_back(print_tree_text(r));
        out.texts.push_back(r->text);
    }
    return out;
}

// The printed shape puts operands in brackets, so it shows how the parser grouped them. Indexing
// prints as "(v)[(3)" with no closing bracket, and a function as its name, a blank and its
// argument.
struct ShapeCase {
    const char* text;
    const char* shape;
};
// Some groupings differ from common usage. Unary minus binds tighter than the power, so -a^2
// squares -a, yet looser than an index. A comma binds tighter than "=" and groups to the right,
// while "not" takes in a whole sum but stops at "=". Comparisons share one level and group to the
// left, so a = b < c compares the result of a = b with c.
constexpr ShapeCase kShapes[] = {
    {"-a^2", "(-(a))^(2)"},
    {"2^3^2", "(2)^((3)^(2))"},
    {"1-2-3", "((1)-(2))-(3)"},
    {"a+b*c", "(a)+((b)*(c))"},
    {"a*b+c", "((a)*(b))+(c)"},
    {"a%b/c*d", "(((a)%(b))/(c))*(d)"},
    {"-a*b", "(-(a))*(b)"},
    {"a-(b-c)", "(a)-((b)-(c))"},
    {"a,b,c", "(a),((b),(c))"},
    {"a,b = c", "((a),(b))=(c)"},
    {"a+b , c", "((a)+(b)),(c)"},
    {"not a+b", "~((a)+(b))"},
    {"~a = b", "(~(a))=(b)"},
    {"a = not b", "(a)=(~(b))"},
    {"a < b & c | d", "(((a)<(b))&(c))|(d)"},
    {"a | b & c", "(a)|((b)&(c))"},
    {"a = b < c", "((a)=(b))<(c)"},
    {"a<>b", "(a)<>(b)"},
    {"a >< b", "(a)<>(b)"},
    {"a ne b", "(a)<>(b)"},
    {"a gt b", "(a)>(b)"},
    {"a ge b le c", "((a)>=(b))<=(c)"},
    {"a eq b or c and d", "((a)=(b))|((c)&(d))"},
    {"a lt b", "(a)<(b)"},
    {"gtx", "gtx"},
    {"notb+1", "(notb)+(1)"},
    {"v[3]", "(v)[(3)"},
    {"v [3]", "(v)[(3)"},
    {"v[1][2]", "((v)[(1))[(2)"},
    {"v[[1,2]]", "(v)[[((1),(2))"},
    {"-v[2]", "-((v)[(2))"},
    {"a^v[2]", "(a)^((v)[(2))"},
    {"mag(a)", "mag (a)"},
    {"MAG(a+b)", "mag ((a)+(b))"},
    {"db(mag(a))*2", "(db (mag (a)))*(2)"},
    {"2.5", "2"},
    {"1k+1meg", "(1000)+(1000000)"},
    {"1e12", "1E+12"},
    {"\"a b\"+1", "(a b)+(1)"},
    {"@m1[id]", "@m1[id]"},
};

TEST_F(ParserTest, PrecedenceAndShapes) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.text);
        Listed l = list_roots(s_, c.text);
        ASSERT_EQ(l.trees.size(), 1u) << reports();
        EXPECT_EQ(l.trees[0], c.shape);
    }
    EXPECT_EQ(reports(), "");
}

struct ListCase {
    const char* text;
    std::vector<std::string> trees;
    std::vector<std::string> texts;
};

// A minus after a value is always read as subtraction, so "1 -1 2" holds two expressions and not
// three. Blanks after an expression belong to its text, while leading blanks of the input are
// dropped. A quote left open runs to the end of the text.
TEST_F(ParserTest, ValueAfterValueStartsTheNextExpression) {
    const ListCase cases[] = {
        {"a b c", {"a", "b", "c"}, {"a ", "b ", "c"}},
        {"a+b c", {"(a)+(b)", "c"}, {"a+b ", "c"}},
        {"2(3)", {"2", "3"}, {"2", "(3)"}},
        {"(a)(b)", {"a", "b"}, {"(a)", "(b)"}},
        {"a \"b c\" d", {"a", "b c", "d"}, {"a ", "\"b c\" ", "d"}},
        {"a[1] b", {"(a)[(1)", "b"}, {"a[1] ", "b"}},
        {"  a -1", {"(a)-(1)"}, {"a -1"}},
        {"1 -1 2", {"(1)-(1)", "2"}, {"1 -1 ", "2"}},
        {"\"open", {"open"}, {"\"open"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.text);
        Listed l = list_roots(s_, c.text);
        EXPECT_EQ(l.trees, c.trees);
        EXPECT_EQ(l.texts, c.texts);
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(ParserTest, WordsAreJoinedWithBlanks) {
    ParseNodePtr roots = parse_expressions(s_, wlist_from_array({"a", "+", "b", "c"}), false);
    ASSERT_TRUE(roots);
    EXPECT_EQ(print_tree_text(roots.get()), "(a)+(b)");
    EXPECT_EQ(roots->text, "a + b ");
    ASSERT_TRUE(roots->next);
    EXPECT_EQ(roots->next->text, "c");
}

struct ErrorCase {
    const char* text;
    const char* message;
};

TEST_F(ParserTest, ErrorsAreReportedOnceAndGiveNothing) {
    // Must outlive the table, which keeps only its c_str pointer. At 250 brackets the parser's
    // stack overflows before the end of the text is reached, so the missing ")" is never reported.
    const std::string deep(250, '(');
    const ErrorCase cases[] = {
        {"--a", "Syntax error.\n"},
        {"(a))", "Syntax error.\n"},
        {"a + not b", "Syntax error.\n"},
        {"a , not b", "Syntax error.\n"},
        {"(a", "Syntax error.\n"},
        {"a +", "Syntax error.\n"},
        {"()", "Syntax error.\n"},
        {"= a", "Syntax error.\n"},
        {"a[]", "Syntax error.\n"},
        {"2(3", "Syntax error.\n"},
        {"(a)(", "Syntax error.\n"},
        {"   ", "Warning: NULL arithmetic expression\n"},
        {deep.c_str(), "Error: stack overflow\n"},
        {"a ~ b", "mkbnode: Internal Error: no such op num 20\n"},
        {"nosuch(1)", "Error: no such function as nosuch.\n"},
        {"nosuch(1, 2)", "Error: no function as nosuch with that arity.\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        t_.sink.clear();
        // Nothing is returned even if an earlier expression was complete: in "2(3" the 2 is lost
        // together with the open bracket.
        EXPECT_FALSE(parse_expressions_text(s_, c.text, false));
        EXPECT_EQ(reports(), c.message);
    }
    t_.sink.clear();
    EXPECT_FALSE(parse_expressions(s_, WordList{}, false));
    EXPECT_EQ(reports(), "Warning: NULL arithmetic expression\n");
}

TEST_F(ParserTest, NestingUpToTheStackLimitParses) {
    // 99 pending "(" plus the operands stay below 200 elements.
    std::string text = std::string(99, '(') + "1" + std::string(99, ')');
    ParseNodePtr roots = parse_expressions_text(s_, text, false);
    ASSERT_TRUE(roots);
    EXPECT_EQ(print_tree_text(roots.get()), "1");
}

// Checking does not stop at the first unknown name: "mag(x) y" reports both x and y. Names inside
// function arguments and in later expressions are covered as well.
TEST_F(ParserTest, CheckReportsNamesThatDenoteNothing) {
    add("a", {1, 2});
    const ErrorCase cases[] = {
        {"a + nosuch", "Error: nosuch: no such vector.\n"},
        {"mag(x) y", "Error: x: no such vector.\nError: y: no such vector.\n"},
        {"-nosuch", "Error: nosuch: no such vector.\n"},
        {"constants.all", "Error: constants.all: no such vector.\n"},
        {"@q",
         "Error: circuit parameters only available with korva\n"
         "Error: @q: no such vector.\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        t_.sink.clear();
        EXPECT_FALSE(parse_expressions_text(s_, c.text, true));
        EXPECT_EQ(reports(), c.message);
        t_.sink.clear();
        // The same text parses once checking is off, which shows that the error came from the
        // validity check and not from the grammar.
        EXPECT_TRUE(parse_expressions_text(s_, c.text, false));
    }
    t_.sink.clear();
    // The word list passes the check although this test adds no vector of that name.
    EXPECT_TRUE(parse_expressions_text(s_, "a + list", true));
    EXPECT_EQ(reports(), "");
}

// With the constants plot as the current one, "all" matches nothing, and the message differs from
// that for an unknown name.
TEST_F(ParserTest, AllWithNoVectorsHasItsOwnMessage) {
    s_.vec.current_plot = s_.vec.constants_plot;
    EXPECT_FALSE(parse_expressions_text(s_, "all", true));
    EXPECT_EQ(reports(), "Error: all: no matching vectors.\n");
}

// The name drops the fraction toward zero, so -2.5 becomes "-2" and not "-3", and large values
// switch to exponent form. Different numbers can thus share a name; the full value is kept only in
// real_data.
TEST_F(ParserTest, NumberLeavesAreNamedByTheirTruncatedValue) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2"}, {-2.5, "-2"}, {0.001, "0"}, {3e9, "3E+09"}, {1e300, "1E+300"},
    };
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(name);
        ParseNodePtr leaf = make_number_node(s_, value);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->value->name, name);
        EXPECT_EQ(leaf->value->real_data, std::vector<double>{value});
        EXPECT_EQ(leaf->value->plot, s_.vec.current_plot);
        EXPECT_FALSE(leaf->value->flags & FLAG_PERMANENT);
    }
}

// The messages are searched for one by one because the debug setting may report other things
// between them.
TEST_F(ParserTest, ParserDebugAnnouncesTokens) {
    s_.var.debug.parser = true;
    ASSERT_TRUE(parse_expressions_text(s_, "x+2", false));
    const std::string r = reports();
    EXPECT_NE(r.find("lexer: string x\n"), std::string::npos) << r;
    EXPECT_NE(r.find("lexer: token 1\n"), std::string::npos) << r;
    EXPECT_NE(r.find("lexer: double 2\n"), std::string::npos) << r;
}

}  // namespace
