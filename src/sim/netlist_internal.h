// Pieces of the netlist reader shared by its source files; not for other users.
#pragma once

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sim/expr.h"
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

// One card: a logical line as words.
struct Card {
    Origin at;
    std::vector<std::string> tok;
};

// Collects the cards of a circuit file with its includes spliced in, one file read at a time:
// the text of a file is dropped once its cards are made.
struct LineReader {
    bool allow_include = true;
    std::string title;
    std::vector<Card> cards;
    std::vector<FileId> inputs;  // every file read, the circuit first
    std::vector<FileId> open;    // the include chain being read, for recursion
    size_t total_bytes = 0;      // text read over all files
    double seed = 1.0;           // .options seed, for the draws of .mc runs

    // With a section, only the lines between ".lib SECTION" and ".endl" of the file count.
    void read_file(const std::string& path, const Origin* from, int depth,
                   const std::string* section = nullptr);
    void read_text(const std::string& text, const std::string& name, bool title_first, int depth);

  private:
    void add(Line& line, int depth);
};

// Words of a logical line, lower case; "(", ")" and "=" are words of their own, a {...}
// expression is one word; commas separate like blanks.
std::vector<std::string> tokenize(const Line& line);

// A function of a .func card: the names of its arguments and the text of its body.
struct UserFunc {
    std::vector<std::string> args;
    std::string body;
    Origin at;
};

// Parameter values visible at a card: its own and those of the scope around it (a subcircuit's
// parameters lie over the global ones, which no instance copies).
struct Scope {
    std::map<std::string, double> own;
    const Scope* parent = nullptr;
    // The draws of gauss() and unif() in an .mc run (set on the outermost scope); null: they
    // give their nominal values.
    std::mt19937_64* rng = nullptr;
    // The .func functions (set on the outermost scope), or null.
    const std::map<std::string, UserFunc>* funcs = nullptr;

    const Scope& outermost() const {
        const Scope* s = this;
        while (s->parent) s = s->parent;
        return *s;
    }
    std::mt19937_64* draws() const { return outermost().rng; }
    const std::map<std::string, UserFunc>* functions() const { return outermost().funcs; }

    const double* find(const std::string& name) const {
        for (const Scope* s = this; s; s = s->parent) {
            auto it = s->own.find(name);
            if (it != s->own.end()) return &it->second;
        }
        return nullptr;
    }
};

// Value of the arithmetic inside braces ("{r1*2+1k}", the braces included) with the parameters
// of scope; throws SimError naming at on a fault.
double eval_braces(const std::string& text, const Scope& scope, const Origin& at);

// Where the v(NODE) and i(SOURCE) of a behavioural source's expression point: the flat names
// of a node and of an element as the card writes them.
struct ExprNames {
    std::function<std::string(const std::string&)> node, element;
};
// An expression (in braces or not) with v(), i() and time as its inputs; throws SimError
// naming at on a fault.
Expr compile_expr(const std::string& text, const Scope& scope, const Origin& at,
                  const ExprNames& names);

// The .save or .probe card's entries into out->saves.
void save_card(const Card& c, Netlist* out);
// A .four card; number evaluates a value word.
FourSpec four_card(const Card& c, const std::function<double(const std::string&)>& number);
// A .dc card: one or two sweeps, each a source, a parameter or the temperature.
AnalysisCard dc_card(const Card& c, const std::function<double(const std::string&)>& number);
// A .sens card: the DC output v(NODE), v(NODE,REF) or i(SOURCE).
AnalysisCard sens_card(const Card& c, std::vector<std::string>* warnings);
// A .noise or .tf card; number evaluates a value word.
AnalysisCard small_signal_card(const Card& c,
                               const std::function<double(const std::string&)>& number);
// A .step card; number evaluates a value word.
StepSpec step_spec(const Card& c, const std::function<double(const std::string&)>& number);

}  // namespace korva::detail
