// One run of the simulator: read the circuit, run its analyses in netlist order, write the
// rawfile. The program's main and the tests call this.
#pragma once

#include <string>

namespace korva {

struct SimRequest {
    std::string circuit;
    std::string result;  // empty: the circuit's name with ".raw"
    bool binary = true;
    bool progress = true;  // percent of tstop on stderr during long transients
    unsigned threads = 0;  // steps of a sweep run at once; 0: one per usable core
};

// Returns the exit status: 0 when every analysis ran, 1 on any error (messages on stderr).
int sim_run(const SimRequest& req);

// The default result file name: the circuit path with its extension replaced by ".raw".
std::string sim_default_result(const std::string& circuit);

}  // namespace korva
