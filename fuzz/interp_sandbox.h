// The sandbox that the interpreter fuzzers run in: a scratch directory (removed at exit) as
// the current directory, an empty environment, an empty input stream, a bounded run budget,
// and a sink that answers every argument prompt, so no input can reach files outside the
// directory, wait for input or loop for ever.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "session.h"
#include "util/output.h"

namespace sandbox {

// Answers every argument prompt, so the prompted commands run too.
class AnsweringSink : public NullSink {
  public:
    std::optional<std::string> prompt(std::string_view, std::string_view previous) override {
        return std::string(previous) + "x";
    }
};

inline std::FILE* empty_input = nullptr;
inline std::string scratch_dir;

inline void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir, ec);
}

// Makes the scratch directory (its name starts with tag) and enters it; once per process.
inline void enter(const char* tag) {
    std::string dir =
        (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
    if (!mkdtemp(dir.data())) abort();
    std::filesystem::current_path(dir);
    scratch_dir = dir;
    std::atexit(remove_scratch);
    clearenv();
    empty_input = std::fopen("/dev/null", "r");
    if (!empty_input) abort();
}

// Files a run wrote (the write command) must not be seen by the next one. Only the scratch
// directory is ever cleared, whatever directory the run left the process in.
inline void clear() {
    std::error_code ec;
    std::filesystem::current_path(scratch_dir, ec);
    if (ec) abort();
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(entry.path(), ec);
}

// Wires a fresh session to the sandbox.
inline void prepare(Session& s, AnsweringSink& sink) {
    s.out.sink = &sink;
    s.cp.in_stream = empty_input;
    s.cp.run_budget = 2000;
    s.cp.cd_allowed = false;  // the runs stay in the scratch directory
}

}  // namespace sandbox
