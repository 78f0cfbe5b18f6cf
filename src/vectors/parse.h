// Expression parser: cuts a command's words into expressions and turns each into a parse tree
// whose leaves already hold the vectors their names denote. Owns nothing between calls; the
// trees own their placeholder and frozen-constant vectors, the plots own everything else.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"
#include "vectors/functions.h"
#include "vectors/vectors.h"

struct Session;
struct OperatorEntry;

// Token types; the numbers index precedence_table and the operator tables.
enum TokenType : int {
    T_END = 0,
    T_PLUS = 1,
    T_MINUS = 2,
    T_TIMES = 3,
    T_MOD = 4,
    T_DIVIDE = 5,
    T_POWER = 6,
    T_NEGATE = 7,
    T_OPEN = 8,
    T_CLOSE = 9,
    T_COMMA = 10,
    T_VALUE = 11,
    T_EQ = 12,
    T_GT = 13,
    T_LT = 14,
    T_GE = 15,
    T_LE = 16,
    T_NE = 17,
    T_AND = 18,
    T_OR = 19,
    T_NOT = 20,
    T_INDEX = 21,
    T_RANGE = 22,
};
constexpr int kTokenTypes = 23;

// Actions of precedence_table.
enum ParseAction : unsigned char { P_REDUCE = 1, P_SHIFT = 2, P_MATCH = 3, P_ERROR = 4 };
extern const unsigned char precedence_table[kTokenTypes][kTokenTypes];

struct ParseNode;
// Trees share nodes (a user function's argument may appear twice in its expansion, and its
// constants belong to the definition), so nodes are reference counted.
using ParseNodePtr = std::shared_ptr<ParseNode>;

// The largest tree an expression may become, however it is written or expanded: evaluation,
// listing and copying walk a tree once per level, and user functions calling each other can
// make trees that grow exponentially with the text.
constexpr int kMaxExprDepth = 10000;
constexpr std::size_t kMaxExprNodes = 1000000;

// One node of a parse tree. Exactly one of value, func and op is set.
struct ParseNode {
    ParseNode() = default;
    ParseNode(const ParseNode&) = delete;
    ParseNode& operator=(const ParseNode&) = delete;
    // Frees the nodes below without recursing once per level.
    ~ParseNode();

    std::string text;  // source text of the expression; roots only (has_text)
    bool has_text = false;
    // Leaf: the first vector the name denotes, the number's vector, or a placeholder that
    // carries only the name (length 0). Named vectors are not copied at parse time; the
    // evaluator reads them in place and copies only what it hands out.
    Vector* value = nullptr;
    std::vector<Vector*> all;       // leaf naming several vectors: every one, value first
    std::unique_ptr<Vector> owned;  // the placeholder, or a definition's frozen constant
    std::string written;            // a leaf's token as written in the source
    const FunctionEntry* func = nullptr;
    const OperatorEntry* op = nullptr;
    ParseNodePtr left;
    ParseNodePtr right;
    ParseNodePtr next;  // next expression's root
    ParseNodePtr keep;  // a shared leaf whose vector this leaf's value points to
    // Levels and nodes of the tree below, the node included, shared subtrees counted each
    // time they occur (the work of evaluating or listing it).
    int depth = 1;
    std::size_t size = 1;

    bool is_leaf() const { return value != nullptr; }
};

// The expressions of the words, chained through next; null after an error (reported). With
// check, every leaf must name something.
ParseNodePtr parse_expressions(Session& s, const WordList& words, bool check);
// The same for a text.
ParseNodePtr parse_expressions_text(Session& s, std::string_view text, bool check);

ParseNodePtr mkbnode(Session& s, int opnum, ParseNodePtr left, ParseNodePtr right);
ParseNodePtr mkunode(Session& s, int opnum, ParseNodePtr operand);
// A call of name: a built-in function node, a user function's expansion, a name leaf
// (i(vin)), or null after a report.
ParseNodePtr make_func_node(Session& s, std::string_view name, ParseNodePtr arg);
// Sets node's depth and size from its children; false after "Error: expression too deep" or
// "Error: expression too large" when it outgrows kMaxExprDepth or kMaxExprNodes.
bool expr_measure(Session& s, ParseNode& node);
// A leaf holding a new one-value real vector, a temporary of the current plot.
ParseNodePtr make_number_node(Session& s, double value);
// A leaf holding the vectors name denotes, or a placeholder.
ParseNodePtr make_name_node(Session& s, std::string_view name);
// True when every leaf of every root names something; reports the first that does not.
bool checkvalid(Session& s, const ParseNode* roots);
// The name make_number_node gives a number ("%d" of the truncated value, or "%G").
std::string number_name(double value);

// Debug classes the expression engine announces its work under (the "debug" option).
enum class ExprDebug { Parser, Eval };
bool expr_debug(Session& s, ExprDebug which);
// Reports a name that denotes no vector: at parse time "Error: %s: no such vector.\n" (or "no
// matching vectors" for "all"), at evaluation "Error: no such vector %s\n"; a device parameter
// (@name) first gets the note that only the simulator has those.
void expr_report_missing(Session& s, const std::string& name, bool at_parse);
