// The analyses: operating point, DC sweep, small-signal AC and transient. Each fills one
// result plot; on failure the plot keeps the points computed before it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/circuit.h"

namespace korva {

struct RawVar {
    std::string name;
    std::string type;  // "time", "frequency", "voltage", "current"
    int grid = 0;
};

struct RawPlot {
    std::string name;
    bool complex = false;
    std::vector<RawVar> vars;
    std::vector<double> data;  // point by point, variable by variable (pairs when complex)
    size_t points = 0;
};

// The most values a run keeps (4 GB of doubles): a run asked for more stops there, as a run that
// fails, rather than exhausting memory.
constexpr size_t kMaxResultValues = 500'000'000;

// Called with the fraction of tstop done, for progress reports.
using Progress = std::function<void(double)>;

// Each returns false with *error set ("Error: FILE:LINE: ...") when it stops early.
bool analysis_op(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
bool analysis_dc(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
bool analysis_ac(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
bool analysis_tran(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                   const Progress& progress);

}  // namespace korva
