// State of the shell variables and the option flags they control.
#pragma once

#include <vector>

#include "interp/variables.h"

struct VarState {
    std::vector<Variable> variables;  // the user's variables
};
