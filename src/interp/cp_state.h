// State of the command lexer, the dispatcher and the control structures.
#pragma once

#include <cstdio>
#include <string>

struct CpState {
    std::FILE* in_stream = stdin;
    std::FILE* out_stream = stdout;
    std::FILE* err_stream = stderr;
    bool interactive = true;
    std::string program_name = "marvik";
};
