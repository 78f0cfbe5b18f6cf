// Expression evaluation: turns parse trees into vectors. Every result is a new temporary of
// a plot (freed by the next command's vec_gc); the operator tables live here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vectors/functions.h"
#include "vectors/parse.h"

struct Session;

using BinaryHandler = Vector* (*)(Session& s, const OperatorEntry& op, const ParseNode* left,
                                  const ParseNode* right);
using UnaryHandler = Vector* (*)(Session& s, const FunctionEntry& func, const ParseNode* arg);

// One operator: its token number, symbol, arity and handler. Binary arithmetic operators
// carry their kernel and the character result_name puts between the operands.
struct OperatorEntry {
    int number;
    const char* symbol;  // null ends a table
    int arity;
    BinaryHandler binary;
    UnaryHandler unary;
    const FunctionEntry* pseudo;  // unary operators: {"minus"} or {"not"}
    char name_char;
    BinaryKernel kernel;
};

extern const OperatorEntry operator_table[];
extern const OperatorEntry unary_table[];

// The vector (or list through list_next) of a tree, or null after a report.
Vector* ft_evaluate(Session& s, const ParseNode* node);
// ft_evaluate for a reader that changes nothing (write): a tree that only names vectors yields
// those vectors themselves, not copies (neither chained nor renamed); computed results come as
// ft_evaluate gives them. names receives the name ft_evaluate would give each result (the text
// of an expression with one result). False after a report.
bool ft_evaluate_in_place(Session& s, const ParseNode* node, std::vector<Vector*>& vecs,
                          std::vector<std::string>& names);
Vector* apply_binary(Session& s, const OperatorEntry& op, const ParseNode* left,
                     const ParseNode* right);
Vector* apply_function(Session& s, const FunctionEntry& func, const ParseNode* arg);
Vector* op_ind(Session& s, const OperatorEntry& op, const ParseNode* vec, const ParseNode* index);
Vector* op_select_range(Session& s, const OperatorEntry& op, const ParseNode* vec,
                        const ParseNode* range);
// The name of an operator's or function's result (c: 'R' "[[", '[' index, 'a' function,
// 'b' negation, 'c' not, else a binary operator's character).
std::string result_name(char c, std::string_view a, std::string_view b);
// The vector a vector is drawn against: its own scale, else its plot's.
Vector* ft_effective_scale(const Vector* v);
