// Shell variables: the user's named values, which double as the program's options, and the
// `$` references that substitute them into command lines. The list lives in VarState.
#pragma once

#include <optional>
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

    static Variable make_flag(bool on);
    static Variable make_number(int value);
    static Variable make_real(double value);
    static Variable make_string(std::string value);
    static Variable make_list(std::vector<Variable> elements);
};

// Sets the variable name to value (its type and value; value.name is ignored), applying the
// interpreter switches and the option side effects; a flag of 0 removes the variable instead.
void cp_vset(Session& s, std::string_view name, Variable value);
// Removes the variable, clearing the switches and options it controls (also when it is unset).
void cp_remvar(Session& s, std::string_view name);
// True when the user's variable exists and can be delivered as type (see the delivery rules):
// flag or number into an int, real into a double, string (without surrounding double quotes)
// into a string, list as its elements. Computed variables are not consulted.
bool cp_getvar(Session& s, std::string_view name, VarType type, int* result);
bool cp_getvar(Session& s, std::string_view name, VarType type, double* result);
bool cp_getvar(Session& s, std::string_view name, VarType type, std::string* result);
bool cp_getvar(Session& s, std::string_view name, VarType type,
               const std::vector<Variable>** result);
// The text without one leading and one trailing double quote, where present.
std::string cp_trim_dquotes(std::string_view text);
// The user's variable of that name, or null.
const Variable* cp_findvar(Session& s, std::string_view name);
// The value as words: "true"/"false", "%d", a real as cp_real_text writes it, a string without
// surrounding double quotes, one word per list element.
WordList cp_varwl(Session& s, const Variable& v);
// Applies the side effects of setting (isset) or removing an option; yields an OptionResult.
int cp_usrset(Session& s, const Variable& v, bool isset);
// Parses set-command words into named variables, as the set command does; false after an
// error message, with nothing in *out.
bool cp_setparse(Session& s, const WordList& words, std::vector<Variable>* out);
// Replaces every $ reference; false when the whole line is to be dropped.
bool cp_expandvars(Session& s, WordList& words);
// The value of one reference (the text after a "$"), or nothing after an error message.
std::optional<WordList> var_reference(Session& s, std::string_view text);
// The computed variable of that name (current plot's options, curplot..., plots, &vector), or
// nothing.
std::optional<Variable> var_special(Session& s, std::string_view name);
// A real written with "%G" when that reads back exactly, else with the fewest digits that do.
std::string cp_real_text(double value);
// A real written with "%.*le" at the numdgt precision (6 when below 2; one less when negative).
std::string cp_printnum(Session& s, double value);
void cmd_set(Session& s, const WordList& args);
