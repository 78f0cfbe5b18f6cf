// Pieces of the netlist reader shared by its source files; not for other users.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/netlist.h"

namespace korva::detail {

// Thrown inside the reader and caught at its entry points; msg is the whole message line.
struct SimError {
    std::string msg;
};

struct Line {
    Origin at;
    std::string text;
};

// "Error: FILE:LINE: " for a message about the card at.
std::string where(const Origin& at);
std::string lines_lower(std::string s);

// Collects the logical lines of a circuit file with its includes spliced in.
struct LineReader {
    bool allow_include = true;
    std::string title;
    std::vector<Line> lines;

    void read_file(const std::string& path, const Origin* from, int depth);
    void read_text(const std::string& text, const std::string& name, bool title_first, int depth);
};

// Words of a logical line, lower case; "(", ")" and "=" are words of their own, a {...}
// expression is one word; commas separate like blanks.
std::vector<std::string> tokenize(const Line& line);

using Scope = std::map<std::string, double>;

// Value of the arithmetic inside braces ("{r1*2+1k}", the braces included) with the parameters
// of scope; throws SimError naming at on a fault.
double eval_braces(const std::string& text, const Scope& scope, const Origin& at);

}  // namespace korva::detail
