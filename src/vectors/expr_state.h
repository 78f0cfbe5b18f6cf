// State of the expression engine: the user-defined functions and the parser's mode.
// Owns every definition and the parse tree of its body.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The parse tree is the parser's own: the definitions hold their bodies through the same
// shared pointer as vectors/parse.h, so touching the parser does not rebuild the core.
struct ParseNode;
struct Vector;
using ParseNodePtr = std::shared_ptr<ParseNode>;

// One definition made by the define command.
struct UserFunction {
    std::string name;
    std::vector<std::string> params;  // one per parameter, as written in the head
    int arity = 0;
    ParseNodePtr body;  // its constants are private copies that belong to no plot
};

// The value of a subtree that the evaluator computed ahead of the operator that uses it, so
// evaluation keeps its own stack instead of recursing once per level of the tree.
struct PreparedValue {
    const ParseNode* node = nullptr;
    std::vector<Vector*> vecs;
    bool borrowed = false;
    bool taken = false;
};

struct ExprState {
    std::vector<UserFunction> user_functions;  // newest first
    // Set while define parses a body: v(name) of a parameter is then resolved at evaluation.
    bool defining = false;
    std::vector<std::string> parameters;  // the parameters of that body
    // Names looked up during the parse in hand, with the single vector each found.
    std::vector<std::pair<std::string, Vector*>> lookups;
    // Values waiting for their operator; the operator being applied takes its operands from
    // the entries from prepared_window on.
    std::vector<PreparedValue> prepared;
    std::size_t prepared_window = 0;
};
