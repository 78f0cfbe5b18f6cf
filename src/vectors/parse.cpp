// The expression parser: a hand-written lexer feeding an operator-precedence parser driven by
// precedence_table, and the node constructors the parser reduces with.
#include "vectors/parse.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "interp/numparse.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/evaluate.h"
#include "vectors/userfunc.h"

// clang-format off
const unsigned char precedence_table[kTokenTypes][kTokenTypes] = {
    /* END  + - * % / ^ neg ( ) , val = > < >= <= <> & | ~ [ [[ */
    /* END */ {4, 2, 2, 2, 2, 2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    /* +   */ {1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* -   */ {1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* *   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* %   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* /   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* ^   */ {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* neg */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* (   */ {4, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
    /* )   */ {1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /* ,   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* val */ {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    /* =   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* >   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* >=  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <=  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* <>  */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2},
    /* &   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2},
    /* |   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2},
    /* ~   */ {1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2},
    /* [   */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
    /* [[  */ {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

namespace {

// Bounds the parser stack, marker included. The constructor reserves this many entries and
// parse_one refuses to push beyond them, so the vector does not reallocate while parsing.
constexpr int kStackSize = 200;

enum ValueKind : int { K_NONE = 0, K_NUMBER = 1, K_NAME = 2, K_TREE = 3 };

// Both what the lexer yields and what the parser stacks. A value stays a raw name or number until
// a reduction needs its node, so the f of f(x) is not looked up as a vector. K_TREE entries come
// only from reduce.
struct Token {
    int type = T_END;
    int kind = K_NONE;
    double number = 0.0;
    std::string name;   // K_NAME: the name; K_NUMBER: the number as written
    ParseNodePtr tree;  // K_TREE
};

// Characters that are a token of their own wherever they stand.
struct SingleChar {
    char c;
    int type;
};
constexpr SingleChar kSingleChars[] = {
    {'%', T_MOD},    {'&', T_AND}, {')', T_CLOSE}, {'*', T_TIMES}, {'+', T_PLUS}, {',', T_COMMA},
    {'/', T_DIVIDE}, {'=', T_EQ},  {'^', T_POWER}, {'|', T_OR},    {'~', T_NOT},
};

// kSingleChars as a table by character (0: none).
constexpr std::array<unsigned char, 256> single_char_types() {
    std::array<unsigned char, 256> types{};
    for (const SingleChar& one : kSingleChars)
        types[static_cast<unsigned char>(one.c)] = static_cast<unsigned char>(one.type);
    return types;
}
constexpr std::array<unsigned char, 256> kSingleCharType = single_char_types();

struct WordOp {
    std::string_view word;
    int type;
};
// Matched in lower case only. lex_word first filters on the letters aeglno, so a word with another
// first letter needs that filter extended too.
constexpr WordOp kWordOps[] = {
    {"gt", T_GT}, {"lt", T_LT}, {"ge", T_GE},   {"le", T_LE},   {"ne", T_NE},
    {"eq", T_EQ}, {"or", T_OR}, {"and", T_AND}, {"not", T_NOT},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Ends an unquoted name or an operator word. Brackets are missing here because an @name may
// contain them; lex_word stops other names at brackets itself. lex_token deals with each of these
// characters first, so lex_word never starts on one.
bool is_name_stop(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '%':
        case '(':
        case ')':
        case '-':
        case '^':
        case '+':
        case '*':
        case ',':
        case '/':
        case '|':
        case '&':
        case '<':
        case '>':
        case '~':
        case '=':
            return true;
        default:
            return false;
    }
}

// The state of one parse_expressions call.
class Parser {
  public:
    Parser(Session& s, std::string_view text)
        : s_(s), text_(text), debug_(expr_debug(s, ExprDebug::Parser)) {
        stack_.reserve(kStackSize);
    }

    // Skipping blanks here puts position() on the first character of the next expression, which
    // parse_expressions_text relies on for the start of its text.
    bool at_end() {
        skip_blanks();
        return pos_ >= text_.size();
    }
    std::size_t position() const { return pos_; }
    std::string_view text() const { return text_; }
    ParseNodePtr parse_one();

  private:
    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }
    // True when an operand has just ended. Another operand starting here means a new expression,
    // so the lexer answers T_END without moving past it; a minus here is a subtraction.
    bool after_value() const { return prev_type_ == T_VALUE || prev_type_ == T_CLOSE; }
    Token lexer();
    Token lex_token();
    Token lex_word();
    bool reduce(std::vector<Token>& stack);
    ParseNodePtr build_handle(Token* stack, int lo, int hi);
    ParseNodePtr make_leaf(const Token& t);

    Session& s_;
    std::string_view text_;
    std::size_t pos_ = 0;
    int prev_type_ = T_END;
    int prev_kind_ = K_NONE;
    // Set by [ and [[ so that the next token is a T_OPEN of its own, which ] then closes like a
    // parenthesis.
    bool open_next_ = false;
    bool debug_;
    std::vector<Token> stack_;  // the parser's stack, element 0 the T_END marker
};

Token simple(int type) {
    Token t;
    t.type = type;
    return t;
}

// The previous token is recorded only after lex_token has used the old one to tell, for example,
// negation from subtraction. After a T_END it is T_END, so the next parse_one starts afresh.
Token Parser::lexer() {
    Token t = lex_token();
    prev_type_ = t.type;
    prev_kind_ = t.kind;
    if (debug_) {
        out_errorf(s_, s_.cp.err_stream, "lexer: token %d\n", t.type);
        if (t.kind == K_NUMBER) out_errorf(s_, s_.cp.err_stream, "lexer: double %G\n", t.number);
        if (t.kind == K_NAME)
            out_errorf(s_, s_.cp.err_stream, "lexer: string %s\n", t.name.c_str());
    }
    return t;
}

Token Parser::lex_token() {
    // a[1] yields the tokens a, T_INDEX, T_OPEN, 1, T_CLOSE, so the subscript reduces as a
    // parenthesised value and the index as a binary operator.
    if (open_next_) {
        open_next_ = false;
        return simple(T_OPEN);
    }
    skip_blanks();
    if (pos_ >= text_.size()) return simple(T_END);
    const char c = text_[pos_];
    const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (const int type = kSingleCharType[static_cast<unsigned char>(c)]) {
        ++pos_;
        return simple(type);
    }
    switch (c) {
        case '"': {
            if (after_value()) return simple(T_END);
            std::size_t close = text_.find('"', pos_ + 1);
            // A missing closing quote lets the name run to the end of the text.
            if (close == std::string_view::npos) close = text_.size();
            Token t;
            t.type = T_VALUE;
            t.kind = K_NAME;
            t.name = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close < text_.size() ? close + 1 : close;
            return t;
        }
        case '(':
            // After a name this is a call, but after a number or a closing bracket it begins the
            // next expression, so pos_ stays put.
            if ((prev_type_ == T_VALUE && prev_kind_ == K_NUMBER) || prev_type_ == T_CLOSE)
                return simple(T_END);
            ++pos_;
            return simple(T_OPEN);
        case '-':
            ++pos_;
            // So a -b is one subtraction, not two expressions, while 2*-3 negates the 3.
            return simple(after_value() ? T_MINUS : T_NEGATE);
        case '<':
        case '>': {
            const char other = c == '<' ? '>' : '<';
            // <> and >< both mean not equal, even with blanks between the two characters; <= and
            // >= must be written without.
            std::size_t k = pos_ + 1;
            while (k < text_.size() && is_blank(text_[k])) ++k;
            if (k < text_.size() && text_[k] == other) {
                pos_ = k + 1;
                return simple(T_NE);
            }
            if (next == '=') {
                pos_ += 2;
                return simple(c == '>' ? T_GE : T_LE);
            }
            ++pos_;
            return simple(c == '>' ? T_GT : T_LT);
        }
        case '[':
            open_next_ = true;
            if (next == '[') {
                pos_ += 2;
                return simple(T_RANGE);
            }
            ++pos_;
            return simple(T_INDEX);
        case ']':
            pos_ += next == ']' ? 2 : 1;
            return simple(T_CLOSE);
        default:
            return lex_word();
    }
}

// A number, an operator word, or a name.
Token Parser::lex_word() {
    std::string_view rest = text_.substr(pos_);
    std::string_view cursor = rest;
    // A number begins with a digit or a "." (its sign is a token of its own here).
    const bool may_be_number = string_is_digit(rest[0]) || rest[0] == '.';
    if (std::optional<double> number =
            may_be_number ? numparse(s_, &cursor, false) : std::nullopt) {
        if (after_value()) return simple(T_END);
        Token t;
        t.type = T_VALUE;
        t.kind = K_NUMBER;
        t.number = *number;
        t.name = std::string(rest.substr(0, rest.size() - cursor.size()));
        pos_ += t.name.size();
        return t;
    }
    const bool may_be_word = std::string_view("aeglno").find(rest[0]) != std::string_view::npos;
    for (const WordOp& w : may_be_word ? kWordOps : std::span<const WordOp>()) {
        const std::size_t n = w.word.size();
        // The word must end at the text's end or at a stop character, so order and gt1 stay names.
        // These words are tried before the after_value check below, because an operator may follow
        // a value without ending the expression.
        if (rest.size() >= n && rest[0] == w.word[0] && rest.substr(0, n) == w.word &&
            (rest.size() == n || is_name_stop(rest[n]))) {
            pos_ += n;
            return simple(w.type);
        }
    }
    if (after_value()) return simple(T_END);
    const bool at_name = rest.front() == '@';
    std::size_t n = 0;
    // @m1[gm] is taken as one name, while x[1] stops before the bracket. The first character is
    // never a stop, so at least one is taken and the lexer moves on.
    while (n < rest.size() && !is_name_stop(rest[n]) &&
           (at_name || (rest[n] != '[' && rest[n] != ']')))
        ++n;
    Token t;
    t.type = T_VALUE;
    t.kind = K_NAME;
    t.name = std::string(rest.substr(0, n));
    pos_ += n;
    return t;
}

// Null for anything but a value, which the callers report as a syntax error. A K_TREE entry hands
// over the subtree an earlier reduction built.
ParseNodePtr Parser::make_leaf(const Token& t) {
    if (t.type != T_VALUE) return nullptr;
    ParseNodePtr node;
    if (t.kind == K_NUMBER) {
        node = make_number_node(s_, t.number);
    } else if (t.kind == K_NAME) {
        node = make_name_node(s_, t.name);
    } else {
        return t.tree;
    }
    // For a number this keeps the spelling 1k rather than the vector's name, 1000, so that
    // make_func_node can form names as they were written.
    if (node) node->written = t.name;
    return node;
}

void syntax_error(Session& s) { out_errorf(s, s.cp.err_stream, "Syntax error.\n"); }

// Picks the node by the shape of st[lo..hi]: one value, unary operator and value, parenthesised
// value, call, or two values around an operator. Any other shape is a syntax error.
ParseNodePtr Parser::build_handle(Token* st, int lo, int hi) {
    const int n = hi - lo + 1;
    auto is_value = [&](int i) { return st[i].type == T_VALUE; };
    if (n == 1) {
        ParseNodePtr leaf = make_leaf(st[lo]);
        if (!leaf) syntax_error(s_);
        return leaf;
    }
    if (n == 2 && (st[lo].type == T_NEGATE || st[lo].type == T_NOT) && is_value(hi)) {
        ParseNodePtr operand = make_leaf(st[hi]);
        if (!operand) {
            syntax_error(s_);
            return nullptr;
        }
        return mkunode(s_, st[lo].type, operand);
    }
    if (n == 3 && st[lo].type == T_OPEN && is_value(lo + 1) && st[hi].type == T_CLOSE) {
        ParseNodePtr inner = make_leaf(st[lo + 1]);
        if (!inner) syntax_error(s_);
        return inner;
    }
    if (n == 4 && is_value(lo) && st[lo + 1].type == T_OPEN && is_value(lo + 2) &&
        st[hi].type == T_CLOSE) {
        if (st[lo].kind != K_NAME) {
            syntax_error(s_);
            return nullptr;
        }
        ParseNodePtr arg = make_leaf(st[lo + 2]);
        if (!arg) {
            syntax_error(s_);
            return nullptr;
        }
        return make_func_node(s_, st[lo].name, arg);
    }
    if (n == 3 && is_value(lo) && !is_value(lo + 1) && is_value(hi)) {
        ParseNodePtr left = make_leaf(st[lo]);
        ParseNodePtr right = left ? make_leaf(st[hi]) : nullptr;
        if (!left || !right) {
            syntax_error(s_);
            return nullptr;
        }
        return mkbnode(s_, st[lo + 1].type, left, right);
    }
    syntax_error(s_);
    return nullptr;
}

// Replaces the handle at the top of the stack by one subtree; false after a report.
bool Parser::reduce(std::vector<Token>& st) {
    // From the topmost operator, lo moves down until the operator below yields to it (P_SHIFT).
    // For a + b * c the stack is T_END a + b * c: + yields to *, so lo stops at *, then takes in
    // its left operand b, and b * c becomes one value, leaving T_END a + value.
    const int hi = static_cast<int>(st.size()) - 1;
    int lo = st[hi].type == T_VALUE ? hi - 1 : hi;
    while (lo > 0) {
        // The table relates operators only, so a value in between is skipped. The lexer never
        // yields two values in a row, and entry 0 is the marker, so one step suffices and below
        // stays at 0 or more.
        const int below = st[lo - 1].type == T_VALUE ? lo - 2 : lo - 1;
        if (precedence_table[st[below].type][st[lo].type] == P_SHIFT) break;
        lo = below;
    }
    // An operand left of the handle belongs to it: the left side of a binary operator or the name
    // of a call.
    if (lo > 0 && st[lo - 1].type == T_VALUE) --lo;
    // The T_END marker is never part of a handle.
    if (lo < 1) lo = 1;
    ParseNodePtr node = build_handle(st.data(), lo, hi);
    if (!node) return false;
    st.resize(static_cast<std::size_t>(lo) + 1);
    st[lo] = Token();
    st[lo].type = T_VALUE;
    st[lo].kind = K_TREE;
    st[lo].tree = std::move(node);
    return true;
}

// Shift-reduce loop with one token of lookahead: the table entry for the topmost operator and the
// next token decides whether to push or to reduce. A T_END from the lexer may mean the end of the
// text or the start of the next expression.
ParseNodePtr Parser::parse_one() {
    std::vector<Token>& st = stack_;
    st.clear();
    st.emplace_back();  // the T_END marker
    Token token = lexer();
    for (;;) {
        const int top = static_cast<int>(st.size()) - 1;
        // Finished when at most one entry stands above the marker. A lone name or number was never
        // reduced, so make_leaf builds its node here; a lone operator gives null and a syntax
        // error.
        if (top <= 1 && token.type == T_END) {
            ParseNodePtr root = top == 1 ? make_leaf(st[1]) : nullptr;
            st.clear();  // the root is then held only by the caller (and a definition)
            if (!root) syntax_error(s_);
            return root;
        }
        int op = top;
        while (st[op].type == T_VALUE) --op;
        switch (precedence_table[st[op].type][token.type]) {
            // A matching closer is pushed too, so that the later handle holds both brackets.
            case P_SHIFT:
            case P_MATCH:
                if (top == kStackSize - 1) {
                    out_errorf(s_, s_.cp.err_stream, "Error: stack overflow\n");
                    return nullptr;
                }
                st.push_back(std::move(token));
                token = lexer();
                break;
            case P_REDUCE:
                if (!reduce(st)) return nullptr;
                break;
            default:
                // An unclosed ( and an unopened ) end here.
                syntax_error(s_);
                return nullptr;
        }
    }
}

// A root must carry its own text; a leaf that a definition shares gets a node of its own.
ParseNodePtr own_root(ParseNodePtr root) {
    // The caller writes text and next into the root, which would alter a leaf that something else
    // also holds. A use count of 1 means only root holds it.
    if (!root->is_leaf() || root.use_count() == 1) return root;
    auto copy = std::make_shared<ParseNode>();
    copy->value = root->value;
    copy->all = root->all;
    copy->written = root->written;
    copy->keep = root;  // root may own the vector that value points to
    return copy;
}

// Reports every leaf that names nothing, left to right; false when there was one.
bool valid_node(Session& s, const ParseNode* root) {
    if (!root) return false;
    bool ok = true;
    std::vector<const ParseNode*> pending{root};
    while (!pending.empty()) {
        const ParseNode* node = pending.back();
        pending.pop_back();
        if (!node) {
            ok = false;
        } else if (node->is_leaf()) {
            const Vector* v = node->value;
            // Values still waiting in their file count without being made.
            if (v->known_length() == 0 && v->name != "list") {
                expr_report_missing(s, v->name, true);
                ok = false;
            }
        } else if (node->func) {
            pending.push_back(node->left.get());
        } else if (node->op) {
            if (node->op->arity == 2) pending.push_back(node->right.get());
            pending.push_back(node->left.get());
        } else {
            out_errorf(s, s.cp.err_stream, "checkvalid: Internal Error: bad node\n");
        }
    }
    return ok;
}

}  // namespace

bool expr_debug(Session& s, ExprDebug which) {
    return which == ExprDebug::Parser ? s.var.debug.parser : s.var.debug.eval;
}

void expr_report_missing(Session& s, const std::string& name, bool at_parse) {
    std::string_view bare = name;
    // The part up to the first point is dropped only for the @ test; the messages print the full
    // name.
    if (std::size_t dot = bare.find('.'); dot != std::string_view::npos)
        bare = bare.substr(dot + 1);
    if (!bare.empty() && bare.front() == '@')
        out_errorf(s, s.cp.err_stream, "Error: circuit parameters only available with korva\n");
    if (!at_parse)
        out_errorf(s, s.cp.err_stream, "Error: no such vector %s\n", name.c_str());
    else if (name == "all")
        out_errorf(s, s.cp.err_stream, "Error: %s: no matching vectors.\n", name.c_str());
    else
        out_errorf(s, s.cp.err_stream, "Error: %s: no such vector.\n", name.c_str());
}

ParseNodePtr parse_expressions(Session& s, const WordList& words, bool check) {
    if (words.empty()) {
        out_errorf(s, s.cp.err_stream, "Warning: NULL arithmetic expression\n");
        return nullptr;
    }
    return parse_expressions_text(s, wlist_join(words), check);
}

ParseNodePtr parse_expressions_text(Session& s, std::string_view text, bool check) {
    // Empties the lookup cache on every return, so the vector pointers in it do not outlast the
    // parse.
    struct ForgetLookups {
        Session& s;
        ~ForgetLookups() { s.expr.lookups.clear(); }
    } forget{s};
    s.expr.lookups.clear();
    Parser parser(s, text);
    ParseNodePtr head;
    ParseNode* tail = nullptr;
    // Expressions need no separator: the text a b+1 (c) gives three roots, since a name after a
    // name and a ( after a number each end the expression before. A failure drops the roots
    // already parsed.
    while (!parser.at_end()) {
        const std::size_t start = parser.position();
        ParseNodePtr root = parser.parse_one();
        if (!root) return nullptr;
        root = own_root(std::move(root));
        root->text = std::string(text.substr(start, parser.position() - start));
        root->has_text = true;
        if (tail)
            tail->next = root;
        else
            head = root;
        tail = root.get();
    }
    if (!head) {
        out_errorf(s, s.cp.err_stream, "Warning: NULL arithmetic expression\n");
        return nullptr;
    }
    // Without check, placeholders for unknown names stay in the tree.
    if (check && !checkvalid(s, head.get())) return nullptr;
    return head;
}

bool checkvalid(Session& s, const ParseNode* roots) {
    bool ok = true;
    // valid_node stands first in the &&, so later roots are still reported after one has failed.
    for (const ParseNode* r = roots; r; r = r->next.get()) ok = valid_node(s, r) && ok;
    return ok;
}

// Plain member destruction would recurse once per link, and a long next chain could exhaust the
// call stack.
ParseNode::~ParseNode() {
    // A node whose children are held only by it hands them to a local list, where their own
    // children are taken over in turn, so each node dies with nothing left below it.
    std::vector<ParseNodePtr> pending;
    auto take = [&pending](ParseNodePtr& child) {
        if (child && child.use_count() == 1) pending.push_back(std::move(child));
    };
    take(left);
    take(right);
    take(next);
    take(keep);
    while (!pending.empty()) {
        ParseNodePtr node = std::move(pending.back());
        pending.pop_back();
        take(node->left);
        take(node->right);
        take(node->next);
        take(node->keep);
    }
}

// Sets depth and size from the already measured children and refuses a node past the limits; the
// constructors then drop it. A subtree used twice counts twice, so size bounds the work of walking
// the tree, not its memory.
bool expr_measure(Session& s, ParseNode& node) {
    int depth = 0;
    std::size_t size = 1;
    for (const ParseNode* child : {node.left.get(), node.right.get()}) {
        if (!child) continue;
        depth = std::max(depth, child->depth);
        // The cap keeps the sum from wrapping round while still exceeding the limit.
        size += std::min(child->size, kMaxExprNodes + 1);
    }
    node.depth = depth + 1;
    node.size = size;
    if (node.depth > kMaxExprDepth) {
        out_errorf(s, s.cp.err_stream, "Error: expression too deep\n");
        return false;
    }
    if (node.size > kMaxExprNodes) {
        out_errorf(s, s.cp.err_stream, "Error: expression too large\n");
        return false;
    }
    return true;
}

// op points into operator_table, whose last row has a null symbol. Null comes back after a report,
// for an unknown number or a node past the limits.
ParseNodePtr mkbnode(Session& s, int opnum, ParseNodePtr left, ParseNodePtr right) {
    const OperatorEntry* op = operator_table;
    while (op->symbol && op->number != opnum) ++op;
    if (!op->symbol) {
        out_errorf(s, s.cp.err_stream, "mkbnode: Internal Error: no such op num %d\n", opnum);
        return nullptr;
    }
    auto node = std::make_shared<ParseNode>();
    node->op = op;
    node->left = std::move(left);
    node->right = std::move(right);
    if (!expr_measure(s, *node)) return nullptr;
    return node;
}

ParseNodePtr mkunode(Session& s, int opnum, ParseNodePtr operand) {
    const OperatorEntry* op = unary_table;
    while (op->symbol && op->number != opnum) ++op;
    if (!op->symbol) {
        out_errorf(s, s.cp.err_stream, "mkunode: Internal Error: no such op num %d\n", opnum);
        return nullptr;
    }
    auto node = std::make_shared<ParseNode>();
    node->op = op;
    node->left = std::move(operand);
    if (!expr_measure(s, *node)) return nullptr;
    return node;
}

std::string number_name(double value) {
    // The bounds come before the cast, which is undefined outside the range of int. The name is
    // cut toward zero, 2.7 giving 2, while the vector keeps the full value; 1e10 gives 1E+10, and
    // a NaN fails the test and also takes %G.
    if (value < 2147483647.0 && value > -2147483648.0)
        return std::to_string(static_cast<int>(value));  // the text "%d" gives
    return string_printf("%G", value);
}

ParseNodePtr make_number_node(Session& s, double value) {
    auto v = std::make_unique<Vector>();
    v->name = number_name(value);
    v->type = 0;
    v->flags = FLAG_REAL;
    v->real_data.assign(1, value);
    Vector* placed = vec_new(s, std::move(v));
    if (!placed) return nullptr;
    auto node = std::make_shared<ParseNode>();
    node->value = placed;
    return node;
}

namespace {

// vec_lookup without its note about device parameters (@name): a lookup made on the way to a
// longer name must not report; the name that finally denotes nothing is reported instead.
Vector* uncached_lookup(Session& s, std::string_view name) {
    if (name.find('@') == std::string_view::npos) return vec_lookup(s, name);
    // Sink, flags and failure count are all put back afterwards, so the silent lookup leaves no
    // trace in them.
    OutputSink* const sink = s.out.sink;
    PaintFlags* const flags = s.out.flags;
    const int failures = s.out.failures;
    s.out.sink = nullptr;
    s.out.flags = nullptr;
    Vector* found = vec_lookup(s, name);
    s.out.sink = sink;
    s.out.flags = flags;
    s.out.failures = failures;
    return found;
}

// Lookups during one parse: leaves only read the vectors they name, so a name met again
// refers to the same vectors instead of a further copy.
Vector* lookup(Session& s, std::string_view name) {
    for (const auto& [seen, found] : s.expr.lookups)
        if (seen == name) return found;
    Vector* found = uncached_lookup(s, name);
    // Only a single found vector is remembered; a miss or a list of several is looked up again
    // each time.
    if (found && !found->list_next) s.expr.lookups.emplace_back(std::string(name), found);
    return found;
}

// A leaf for the vectors a lookup of name found (null: a placeholder).
ParseNodePtr name_node(Vector* found, std::string_view name) {
    auto node = std::make_shared<ParseNode>();
    if (found) {
        node->value = found;
        if (found->list_next)
            for (Vector* v = found; v; v = v->list_next) node->all.push_back(v);
    } else {
        // The placeholder belongs to the node and has no data, which is how valid_node recognises
        // it.
        node->owned = std::make_unique<Vector>();
        node->owned->name = std::string(name);
        node->owned->flags = FLAG_REAL;
        node->value = node->owned.get();
    }
    node->written = std::string(name);
    return node;
}

}  // namespace

ParseNodePtr make_name_node(Session& s, std::string_view name) {
    // In a body being defined, a parameter is always the parameter, never a vector.
    for (const std::string& p : s.expr.parameters)
        if (p == name) return name_node(nullptr, name);
    // A miss gives a placeholder instead of an error here, because the name may turn out to be
    // part of a longer one, as out in v(out).
    return name_node(lookup(s, name), name);
}

// The function table is searched in lower case and comes first. A name it lacks may be a user
// function, or failing that a vector whose name looks like the call, such as i(x).
ParseNodePtr make_func_node(Session& s, std::string_view name, ParseNodePtr arg) {
    std::string lower(name);
    string_lower(lower);
    const FunctionEntry* entry = ft_find_function(lower);
    if (entry && !entry->kernel && arg->is_leaf() && !arg->written.empty()) {
        // v(name): the vector written inside, found by the full lookup rules.
        const std::string formed = "v(" + arg->written + ")";
        if (Vector* found = lookup(s, formed)) return name_node(found, formed);
        // In a definition the argument may be a parameter that names no vector yet, so a miss
        // falls through to an ordinary function node.
        if (!s.expr.defining) {
            out_errorf(s, s.cp.err_stream, "Error: no such vector %s\n", formed.c_str());
            return nullptr;
        }
    }
    if (!entry) {
        bool failed = false;
        // Null with failed unset means that no user function took the call, and the search goes
        // on.
        if (ParseNodePtr expanded = expand_user_function(s, name, arg, &failed)) return expanded;
        if (failed) return nullptr;
        // Only a leaf can be part of a vector's name; f(a,b) has a T_COMMA tree as its argument
        // and stops here.
        if (!arg->is_leaf()) {
            out_errorf(s, s.cp.err_stream, "Error: no function as %s with that arity.\n",
                       std::string(name).c_str());
            return nullptr;
        }
        const std::string written = arg->written.empty() ? arg->value->name : arg->written;
        const std::string formed = std::string(name) + "(" + written + ")";
        if (Vector* found = lookup(s, formed)) return name_node(found, formed);
        out_errorf(s, s.cp.err_stream, "Error: no such function as %s.\n",
                   std::string(name).c_str());
        return nullptr;
    }
    auto node = std::make_shared<ParseNode>();
    node->func = entry;
    node->left = std::move(arg);
    // Calls obey the same limits as operator nodes, so nesting them cannot build a tree deeper
    // than kMaxExprDepth.
    if (!expr_measure(s, *node)) return nullptr;
    return node;
}
