// korva32: the circuit simulator program. "korva32 CIRCUIT [-r RESULT] [-a]".
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "korva32_usage.h"
#include "sim/rawwrite.h"
#include "sim/simulate.h"

namespace {

// Turns the command line into a SimRequest and hands it to sim_run, whose return value becomes the
// exit status. Arguments are read left to right, with options and the circuit name in free order.
// Help and version end the program at once with 0; a usage mistake goes to stderr and returns 1
// before the simulator starts.
constexpr const char* kUsage = kKorva32Usage;

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    korva::SimRequest req;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("korva32 circuit simulator, version %s\n", korva::kKorvaVersion);
            return 0;
        }
        if (a == "-a") {
            req.binary = false;
        } else if (a == "-r") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "korva32: option '-r' needs a file name\n%s", kUsage);
                return 1;
            }
            req.result = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone '-' is too short to land here and is taken as the circuit name.
            std::fprintf(stderr, "korva32: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 1;
        } else if (req.circuit.empty()) {
            req.circuit = a;
        } else {
            std::fprintf(stderr, "korva32: more than one circuit file ('%s')\n%s", a.c_str(),
                         kUsage);
            return 1;
        }
    }
    if (req.circuit.empty()) {
        std::fprintf(stderr, "korva32: no circuit file given\n%s", kUsage);
        return 1;
    }
    korva::sim_catch_signals();
    return korva::sim_run(req);
}
