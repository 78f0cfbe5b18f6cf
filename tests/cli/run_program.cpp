/*
 * Runs a program in a forked child and hands back its exit status and what it wrote. The child's
 * three standard streams are files, not pipes, so the parent can wait for the exit first and read
 * afterwards without a full pipe blocking the child.
 */
#include "cli/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace

ProgramResult run_marvik(const std::vector<std::string>& args, const std::string& input,
                         const std::string& directory, std::size_t address_limit) {
    RunPlaces places;
    places.input = input;
    places.directory = directory;
    places.address_limit = address_limit;
    return run_marvik_in(args, places);
}

ProgramResult run_marvik_in(const std::vector<std::string>& args, const RunPlaces& places) {
    ProgramResult result;
    TempDir streams;
    std::string in_path = streams.file("in", places.input);
    std::string out_path = streams.file("out", "");
    std::string err_path = streams.file("err", "");
    const std::string& read_from = places.stdin_file.empty() ? in_path : places.stdin_file;
    const std::string& write_to = places.stdout_file.empty() ? out_path : places.stdout_file;
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(read_from.c_str(), O_RDONLY);
        // Without O_CREAT a stdout_file must already exist.
        int out = open(write_to.c_str(), O_WRONLY | O_TRUNC);
        int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Comes after the opens, so relative stream paths still resolve against the caller's
        // directory, while a relative program path resolves against the new one.
        if (!places.directory.empty() && chdir(places.directory.c_str()) != 0) _exit(127);
        if (places.address_limit) {
            rlimit limit{places.address_limit, places.address_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        std::vector<char*> argv;
        std::string program = places.program.empty() ? MARVIK_BINARY : places.program;
        argv.push_back(program.data());
        // execv wants mutable char pointers; copies is complete before they are taken, so they
        // stay valid.
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    int status = 0;
    // A failed fork (pid -1) also leaves status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}
