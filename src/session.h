// The session: all mutable state of one running program, one record per subsystem.
// Every operation takes the session (or its subsystem's record) first; a fresh Session is a
// freshly started program, without the start-up sequence (see cp_startup).
#pragma once

#include "graphics/graph_state.h"
#include "interp/cp_state.h"
#include "interp/hist_state.h"
#include "interp/var_state.h"
#include "util/output.h"
#include "vectors/expr_state.h"
#include "vectors/vec_state.h"

struct Session {
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    OutState out;      // output routing and the paint flags
    CpState cp;        // lexer, dispatcher, control structures, streams, start-up
    VarState var;      // shell variables and option flags
    HistState hist;    // history, aliases, keyword sets
    VecState vec;      // plots, vectors, type tables
    ExprState expr;    // user-defined functions and expression options
    GraphState gr;     // graphs, display device, plot window records
};
