// The rawfile writer of the simulator: every plot of a run into one file, text or binary,
// written beside the result and renamed into place so no reader sees half a file.
#pragma once

#include <string>
#include <vector>

#include "sim/analysis.h"

namespace korva {

constexpr const char* kKorvaVersion = "1.0";

// Writes the plots to path; false with *error set when the file cannot be written (nothing is
// left behind then).
bool sim_write_rawfile(const std::string& path, const std::string& title, const std::string& date,
                       const std::vector<RawPlot>& plots, bool binary, std::string* error);

// The date line's text for now: "Fri Dec 25 00:21:14 2026".
std::string sim_date_now();

}  // namespace korva
