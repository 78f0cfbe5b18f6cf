// Feeds arbitrary bytes as one command line to a fresh session, inside the interpreter sandbox.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp/interp.h"
#include "interp_sandbox.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox::enter("command_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    // A "/" could name a file outside the scratch directory (as a script or for write).
    if (line.find('/') != std::string_view::npos) return 0;
    {
        sandbox::AnsweringSink sink;
        Session s;
        sandbox::prepare(s, sink);
        cp_evloop(s, line);
    }
    sandbox::clear();
    return 0;
}
