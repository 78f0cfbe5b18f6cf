// User-defined functions: define stores a body tree per name and arity; a call is replaced,
// while the calling expression is parsed, by a copy of the body with the arguments put in.
#include "vectors/userfunc.h"

#include <algorithm>
#include <unordered_map>

#include "interp/keywords.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"

namespace {

bool is_comma(const ParseNode* node) {
    return node && node->op && node->op->arity == 2 && node->op->number == T_COMMA;
}

int count_arguments(const ParseNode* arg) {
    int n = 1;
    for (const ParseNode* p = arg; is_comma(p); p = p->right.get()) ++n;
    return n;
}

// Argument k (from 1) of a call: k - 1 steps down the right operands of commas.
ParseNodePtr argument(const ParseNodePtr& args, int k) {
    ParseNodePtr p = args;
    for (int step = 1; step < k; ++step) {
        if (!is_comma(p.get())) return nullptr;
        p = p->right;
    }
    return is_comma(p.get()) ? p->left : p;
}

bool is_constant(const ParseNode* leaf) {
    return leaf->value->length() != 0 || leaf->value->name == "list";
}

// Gives every constant leaf of a new body a private copy of its vector, so the definition
// keeps the values it saw and no later garbage collection can take them away.
void freeze(ParseNode* root) {
    std::vector<ParseNode*> pending{root};
    while (!pending.empty()) {
        ParseNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        if (!node->is_leaf()) {
            pending.push_back(node->right.get());
            pending.push_back(node->left.get());
            continue;
        }
        if (!is_constant(node) || (node->owned && node->value == node->owned.get())) continue;
        std::unique_ptr<Vector> copy = vec_dup(node->value);
        copy->plot = nullptr;  // belongs to no plot; a plot may be destroyed before the body
        copy->scale = nullptr;
        copy->list_next = nullptr;
        copy->copy_of = nullptr;  // outlives the vector it copies
        node->owned = std::move(copy);
        node->value = node->owned.get();
        node->all.clear();
    }
}

// The listing of a tree, built with a stack of its own: a body may be as deep as an expression
// may be. Each entry is a node still to write out, or (node null) a text to write as it is.
void append_tree(std::string& out, const ParseNode* root) {
    struct Piece {
        const ParseNode* node;
        const char* text;
    };
    std::vector<Piece> pending{{root, nullptr}};
    auto node_piece = [&](const ParseNode* n) { pending.push_back({n, nullptr}); };
    auto text_piece = [&](const char* t) { pending.push_back({nullptr, t}); };
    while (!pending.empty()) {
        const Piece piece = pending.back();
        pending.pop_back();
        const ParseNode* node = piece.node;
        if (piece.text) {
            out += piece.text;
        } else if (!node) {
            out += "<something strange>";
        } else if (node->is_leaf()) {
            out += node->value->name;
        } else if (node->func) {
            out += node->func->name;
            out += " (";
            text_piece(")");
            node_piece(node->left.get());
        } else if (node->op && node->op->arity == 2) {
            out += "(";
            text_piece(")");
            node_piece(node->right.get());
            text_piece("(");
            text_piece(node->op->symbol);
            text_piece(")");
            node_piece(node->left.get());
        } else if (node->op) {
            out += node->op->symbol;
            out += "(";
            text_piece(")");
            node_piece(node->left.get());
        } else {
            out += "<something strange>";
        }
    }
}

void list_definitions(Session& s, std::string_view filter) {
    for (const UserFunction& f : s.expr.user_functions) {
        if (!filter.empty() && f.name != filter) continue;
        std::string line = f.name + " (";
        for (int i = 0; i < f.arity; ++i) {
            if (i) line += ", ";
            line += f.params[i];
        }
        line += ") = " + print_tree_text(f.body.get()) + "\n";
        out_fprintf(s, s.cp.out_stream, "%s", line.c_str());
    }
}

// Cuts a definition's head ("f(a,b)") from its words; the rest are the body words.
std::string read_head(const WordList& args, WordList& body) {
    std::string head;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& w = args[i].text;
        const std::size_t close = w.find(')');
        if (close == std::string::npos) {
            head += w;
            continue;
        }
        head += w.substr(0, close + 1);
        if (close + 1 < w.size()) body.push_back(args[i].substr(close + 1));
        ++i;
        break;
    }
    if (head.find(')') == std::string::npos) {
        body.clear();
        return head;
    }
    for (; i < args.size(); ++i) body.push_back(args[i]);
    return head;
}

// The parameter names between the head's "(" and ")", split at the commas.
std::vector<std::string> parameters(const std::string& head, int* arity) {
    std::vector<std::string> pieces;
    std::string piece;
    bool inside = false;
    *arity = 0;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '(' || c == ',') {
            if (!(c == '(' && i + 1 < head.size() && head[i + 1] == ')')) ++*arity;
            if (inside) pieces.push_back(piece);
            piece.clear();
            inside = true;
        } else if (c == ')') {
            if (inside) pieces.push_back(piece);
            piece.clear();
            inside = false;
        } else if (inside) {
            piece += c;
        }
    }
    if (inside) pieces.push_back(piece);
    pieces.resize(static_cast<std::size_t>(*arity));
    // A name in an expression never holds blanks, so blanks around a parameter (from a
    // quoted head such as "f(a, b)") are no part of its name.
    for (std::string& p : pieces) {
        const std::size_t first = p.find_first_not_of(" \t");
        p = first == std::string::npos ? std::string()
                                       : p.substr(first, p.find_last_not_of(" \t") - first + 1);
    }
    return pieces;
}

}  // namespace

ParseNodePtr expand_user_function(Session& s, std::string_view name, const ParseNodePtr& arg,
                                  bool* failed) {
    *failed = false;
    const int n = count_arguments(arg.get());
    const UserFunction* other = nullptr;
    for (const UserFunction& f : s.expr.user_functions) {
        if (f.name != name) continue;
        if (f.arity == n) {
            ParseNodePtr copy = trcopy(s, f.body, f.params, arg);
            *failed = !copy;
            return copy;
        }
        other = &f;
    }
    if (other)
        out_errorf(s, s.cp.err_stream, "Warning: the user-defined function %s has %d args\n",
                   std::string(name).c_str(), other->arity);
    return nullptr;
}

ParseNodePtr trcopy(Session& s, const ParseNodePtr& node, const std::vector<std::string>& params,
                    const ParseNodePtr& args) {
    if (!node) return nullptr;
    // Bodies share subtrees (an argument used twice); each is copied once, so the copy keeps
    // the sharing and costs what the body holds, not what it expands to. The walk keeps its
    // own stack: a body may be as deep as an expression may be.
    std::unordered_map<const ParseNode*, ParseNodePtr> copied;
    struct Pending {
        const ParseNodePtr* node;
        bool children_queued;
    };
    std::vector<Pending> pending{{&node, false}};
    while (!pending.empty()) {
        const ParseNodePtr& source = *pending.back().node;
        const ParseNode* from = source.get();
        if (copied.count(from)) {
            pending.pop_back();
            continue;
        }
        if (from->is_leaf()) {
            ParseNodePtr result = source;
            if (!is_constant(from))
                for (std::size_t k = 0; k < params.size(); ++k)
                    if (params[k] == from->value->name) {
                        result = argument(args, static_cast<int>(k) + 1);
                        break;
                    }
            if (!result) return nullptr;
            copied.emplace(from, std::move(result));
            pending.pop_back();
            continue;
        }
        const bool binary = from->op && from->op->arity == 2;
        if ((!from->func && !from->op) || !from->left || (binary && !from->right)) {
            out_errorf(s, s.cp.err_stream, "trcopy: Internal Error: bad parse node\n");
            return nullptr;
        }
        if (!pending.back().children_queued) {
            pending.back().children_queued = true;
            if (binary) pending.push_back({&from->right, false});
            pending.push_back({&from->left, false});
            continue;
        }
        auto copy = std::make_shared<ParseNode>();
        copy->func = from->func;
        copy->op = from->op;
        copy->left = copied.at(from->left.get());
        if (binary) copy->right = copied.at(from->right.get());
        if (!expr_measure(s, *copy)) return nullptr;
        copied.emplace(from, std::move(copy));
        pending.pop_back();
    }
    return copied.at(node.get());
}

std::string print_tree_text(const ParseNode* node) {
    std::string out;
    append_tree(out, node);
    return out;
}

void print_tree(Session& s, const ParseNode* node, std::FILE* stream) {
    out_fprintf(s, stream, "%s", print_tree_text(node).c_str());
}

void cmd_define(Session& s, const WordList& args) {
    WordList body_words;
    const std::string head = read_head(args, body_words);
    if (body_words.empty()) {
        list_definitions(s, std::string_view(head).substr(0, head.find('(')));
        return;
    }
    const std::string name = head.substr(0, head.find_first_of(" \t\n\r\f\v("));
    if (const FunctionEntry* builtin = ft_find_function(name); builtin && builtin->name == name) {
        out_errorf(s, s.cp.err_stream, "Error: %s is a predefined function.\n", name.c_str());
        return;
    }
    int arity = 0;
    std::vector<std::string> params = parameters(head, &arity);
    s.expr.defining = true;
    s.expr.parameters = params;
    ParseNodePtr body = parse_expressions(s, body_words, false);
    s.expr.defining = false;
    s.expr.parameters.clear();
    if (!body) return;
    body->next = nullptr;
    body->has_text = false;
    body->text.clear();
    freeze(body.get());

    auto& list = s.expr.user_functions;
    auto same = std::find_if(list.begin(), list.end(), [&](const UserFunction& f) {
        return f.name == name && f.arity == arity;
    });
    if (same != list.end()) {
        same->params = std::move(params);
        same->body = std::move(body);
    } else {
        list.insert(list.begin(), UserFunction{name, std::move(params), arity, std::move(body)});
    }
    cp_addkword(s, kKeywordUserFunctions, name);
}
