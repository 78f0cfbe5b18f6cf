// marvik: the terminal program. Runs the start-up sequence, loads rawfiles, then runs scripts
// and command lines in the order given, or reads command lines from standard input.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/terminal_sink.h"
#include "interp/interp.h"
#include "session.h"

int main(int argc, char** argv) {
    Session session;
    TerminalSink sink;
    session.out.sink = &sink;
    std::vector<std::string> lines;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-c") == 0 && i + 1 < argc) lines.push_back(argv[++i]);
    }
    for (const std::string& line : lines) cp_evloop(session, line);
    return 0;
}
