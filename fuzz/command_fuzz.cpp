// Feeds arbitrary bytes as one command line to a fresh session. The session works inside a
// scratch directory with an empty environment and an empty input stream, and every run is
// bounded, so no input can reach files outside it, wait for input or loop for ever.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "interp/interp.h"
#include "session.h"
#include "util/output.h"

namespace {

class NullSink : public OutputSink {
  public:
    void report(OutKind, std::string_view) override {}
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view previous) override {
        return std::string(previous) + "x";
    }
};

std::FILE* empty_input = nullptr;
std::string scratch_dir;

void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir, ec);
}

// Files a run wrote (the write command) must not be seen by the next one.
void clear_scratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = (std::filesystem::temp_directory_path() / "command_fuzz_XXXXXX").string();
    if (!mkdtemp(dir.data())) abort();
    std::filesystem::current_path(dir);
    scratch_dir = dir;
    std::atexit(remove_scratch);
    clearenv();
    empty_input = std::fopen("/dev/null", "r");
    if (!empty_input) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    // A "/" could name a file outside the scratch directory (as a script or for write).
    if (line.find('/') != std::string_view::npos) return 0;
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.cp.in_stream = empty_input;
    s.cp.run_budget = 2000;
    cp_evloop(s, line);
    clear_scratch();
    return 0;
}
