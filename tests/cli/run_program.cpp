#include "cli/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string temp_file(const char* tag, const std::string& contents) {
    std::string pattern = std::string("/tmp/marvik-cli-") + tag + "-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return "";
    if (!contents.empty() && write(fd, contents.data(), contents.size()) < 0) pattern.clear();
    close(fd);
    return pattern;
}

}  // namespace

ProgramResult run_marvik(const std::vector<std::string>& args, const std::string& input,
                         const std::string& directory, std::size_t address_limit) {
    ProgramResult result;
    std::string in_path = temp_file("in", input);
    std::string out_path = temp_file("out", "");
    std::string err_path = temp_file("err", "");
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
        int err = open(err_path.c_str(), O_WRONLY | O_TRUNC);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
        if (address_limit) {
            rlimit limit{address_limit, address_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        std::vector<char*> argv;
        std::string program = MARVIK_BINARY;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    std::remove(in_path.c_str());
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return result;
}
