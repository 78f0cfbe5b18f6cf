// The plot command: keywords, expressions and "vs" abscissas, data limits and their tidying,
// then gr_init and one curve per vector. Its settings are kept between commands for "samep".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/plot_settings.h"
#include "util/wordlist.h"
#include "vectors/vec_range.h"

struct Session;
struct Vector;

// The handler: 1 when a graph was drawn, 0 otherwise.
int plot_command(Session& s, const WordList& args);
// The plot command as the command table calls it.
void cmd_plot(Session& s, const WordList& args);

// Finds keyword (not as the first word), reads the count words after it as numbers and removes
// them with the keyword. Nothing when the keyword is absent or after "Syntax error." (first
// word, too few words) or "Error: bad %s parameters." (the words then stay). count 0 gives an
// empty array.
std::optional<std::vector<double>> take_numbers(Session& s, WordList& words,
                                                std::string_view keyword, int count);
// The word after the keyword, both removed; nothing when absent or after "Syntax error.".
std::optional<std::string> take_word(Session& s, WordList& words, std::string_view keyword);
// 1 when the keyword was found (and removed), else 0.
int take_flag(WordList& words, std::string_view keyword);

// The reflection coefficient of the normalised impedance x + jy.
void smith_point(double x, double y, double* u, double* v);
// Smallest and largest u (imaginary clear) or v (imaginary set) over the vector's values.
MinMax smith_minmax(const Vector& v, bool imaginary);
