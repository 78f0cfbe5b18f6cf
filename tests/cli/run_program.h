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

// The places run_marvik takes by default, for runs that need others.
struct RunPlaces {
    std::string input;              // standard input's text, when stdin_file is empty
    std::string stdin_file;         // a file to read standard input from
    std::string stdout_file;        // a file to write standard output to (out stays empty)
    std::string directory;          // the working directory
    std::size_t address_limit = 0;  // bytes of address space the program may have; 0: any
    std::string program;            // the program to run; empty: the built marvik
};
ProgramResult run_marvik_in(const std::vector<std::string>& args, const RunPlaces& places);
