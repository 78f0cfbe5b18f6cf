// Shell variables: the user's named values, which double as the program's options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/wordlist.h"

struct Session;

enum VarType : int { VAR_BOOL = 1, VAR_NUM = 2, VAR_REAL = 3, VAR_STRING = 4, VAR_LIST = 5 };

enum OptionResult : int { OPTION_RECORD = 1, OPTION_READONLY = 2, OPTION_NORECORD = 3 };

struct Variable {
    int type = VAR_BOOL;
    std::string name;
    // The value, by type.
    int boolean = 0;
    int number = 0;
    double real = 0.0;
    std::string string;
    std::vector<Variable> list;  // elements of a list, without names
};

// Sets the variable (strings and lists are taken over by value).
void cp_vset(Session& s, std::string_view name, const Variable& value);
void cp_remvar(Session& s, std::string_view name);
// True when the user's variable exists and can be delivered as type (see the delivery rules).
bool cp_getvar(Session& s, std::string_view name, VarType type, int* result);          // flag, number
bool cp_getvar(Session& s, std::string_view name, VarType type, double* result);       // real
bool cp_getvar(Session& s, std::string_view name, VarType type, std::string* result);  // string
bool cp_getvar(Session& s, std::string_view name, VarType type,
               const std::vector<Variable>** result);                                   // list
// The value as words ("true"/"false", "%d", real, string, one word per list element).
WordList cp_varwl(Session& s, const Variable& v);
// Applies the side effects of setting (isset) or removing an option.
int cp_usrset(Session& s, const Variable& v, bool isset);
// Parses set-command words into variables, as the set command does; false after an error.
bool cp_setparse(Session& s, const WordList& words, std::vector<Variable>* out);
// Replaces every $ reference; false when the whole line is to be dropped.
bool cp_expandvars(Session& s, WordList& words);
void cmd_set(Session& s, const WordList& args);
