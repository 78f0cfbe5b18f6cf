// CSV export: vectors with their scales as columns of comma-separated text, one header line of
// names and units, complex vectors as a real and an imaginary column, fields quoted as RFC 4180
// asks and numbers with 17 significant digits whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "vectors/vectors.h"

struct Session;

// One vector to export and the scale it goes with (null: none, as for a curve drawn against
// its point index).
struct CsvSeries {
    const Vector* vector = nullptr;
    const Vector* scale = nullptr;
};

// The CSV text of the series: a scale column before each run of vectors on that scale (none
// before a vector that is its own scale), then the vectors; shorter columns end in empty fields.
// Lines end in CR LF.
std::string csv_text(const Session& s, const std::vector<CsvSeries>& series);

// Writes the series to the file (replaced only once the whole text is written); 0 on success,
// 1 after a message.
int csv_write_series(Session& s, const std::string& path, const std::vector<CsvSeries>& series);

// Writes the vectors the names denote (as typed in a command: plot prefixes, "all") with their
// scales; no names: every vector of the current plot. 0 on success, 1 after a message (and
// nothing is written when a name denotes nothing).
int csv_write_names(Session& s, const std::string& path, const std::vector<std::string>& names);
