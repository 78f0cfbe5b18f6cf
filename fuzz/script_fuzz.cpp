// Feeds arbitrary bytes as a command script (a file made with mkstemp) to a fresh session,
// inside the interpreter sandbox.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp/startup.h"
#include "interp_sandbox.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox::enter("script_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A "/" could name a file outside the scratch directory (as a script or for write).
    if (text.find('/') != std::string_view::npos) return 0;
    char name[] = "scriptXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) abort();
    close(fd);
    {
        sandbox::AnsweringSink sink;
        Session s;
        sandbox::prepare(s, sink);
        cp_source(s, name);
    }
    sandbox::clear();
    return 0;
}
