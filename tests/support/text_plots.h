// Small text rawfiles for the load tests: a plot of a scale and one signal, and the names of
// the plots a session holds.
#pragma once

#include <string>
#include <vector>

#include "session.h"
#include "vectors/vectors.h"

// "Plotname: NAME" and the rest of a real plot of time and v(1), announcing `announced` points
// and holding `points`.
inline std::string text_plot(const char* name, int points, int announced) {
    std::string s = std::string("Plotname: ") + name +
                    "\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(announced) +
                    "\nVariables:\n\t0\ttime\ttime\n\t1\tv(1)\tvoltage\nValues:\n";
    for (int i = 0; i < points; i++)
        s +=
            std::to_string(i) + "\t" + std::to_string(i) + "e-6\n\t" + std::to_string(2 * i) + "\n";
    return s;
}

// The analysis names of the session's plots, newest first.
inline std::vector<std::string> plot_names(const Session& s) {
    std::vector<std::string> out;
    for (const auto& p : s.vec.plot_list) out.push_back(p->analysis_name);
    return out;
}
