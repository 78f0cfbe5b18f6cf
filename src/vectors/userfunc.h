// User-defined functions: the define command's definitions and their expansion at parse time.
// The definitions live in Session::expr (ExprState::user_functions).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "vectors/parse.h"

struct Session;

// The body of the newest definition of name with as many parameters as the call has
// arguments, with the arguments put in; null when there is none (with a warning when only
// other arities exist). *failed tells a copy that failed (reported) from no definition.
ParseNodePtr expand_user_function(Session& s, std::string_view name, const ParseNodePtr& arg,
                                  bool* failed);
// A copy of a body in which parameter placeholders are replaced by the call's arguments;
// constants and arguments are shared, not copied. Null after a report (an internal error, or
// a copy beyond the bounds of expr_measure).
ParseNodePtr trcopy(Session& s, const ParseNodePtr& node, const std::vector<std::string>& params,
                    const ParseNodePtr& args);
// The tree as define lists it: (a)-(b), mag (x), -(a).
std::string print_tree_text(const ParseNode* node);
void print_tree(Session& s, const ParseNode* node, std::FILE* stream);

// The define command: lists, shows or stores definitions.
void cmd_define(Session& s, const WordList& args);
