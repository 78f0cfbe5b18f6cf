// Runs the built marvik program with arguments and standard input, capturing both outputs.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;
};

ProgramResult run_marvik(const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& directory = "");
