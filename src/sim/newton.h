// Newton-Raphson on the nodal equations, with gmin and source stepping for operating points.
#pragma once

#include <string>
#include <vector>

#include "sim/circuit.h"

namespace korva {

enum class SolveStatus { Ok, Singular, NoConvergence };

struct NewtonResult {
    SolveStatus status = SolveStatus::Ok;
    int column = 0;  // the unknown where a singular matrix broke down
};

// Iterates from x (size + 1 entries, x[0] = 0) at most maxit times; x holds the last iterate.
NewtonResult newton_solve(Circuit& c, LoadCtx& ctx, std::vector<double>& x, int maxit, bool init);

// An operating point: plain Newton, then gmin stepping, then source stepping.
NewtonResult newton_op(Circuit& c, LoadCtx& ctx, std::vector<double>& x, bool from_scratch);

// "node 'out'" or "the current of 'v1'" for a message about unknown k.
std::string unknown_name(const Circuit& c, int k);

}  // namespace korva
