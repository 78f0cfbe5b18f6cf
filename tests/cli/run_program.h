// Runs the built marvik program with arguments and standard input, capturing both outputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;
};

// With address_limit (bytes), the program runs under that address-space limit (ulimit -v). A
// program ended by a signal has status -1.
ProgramResult run_marvik(const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& directory = "", std::size_t address_limit = 0);
