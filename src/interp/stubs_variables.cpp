// Placeholders until the shell variables land; each is deleted when implemented.
#include "interp/variables.h"
#include "session.h"

bool cp_expandvars(Session&, WordList&) { return true; }
void cmd_set(Session&, const WordList&) {}
bool cp_getvar(Session&, std::string_view, VarType, int*) { return false; }
bool cp_getvar(Session&, std::string_view, VarType, double*) { return false; }
bool cp_getvar(Session&, std::string_view, VarType, std::string*) { return false; }
bool cp_getvar(Session&, std::string_view, VarType, const std::vector<Variable>**) { return false; }
