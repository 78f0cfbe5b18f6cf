// Rawfiles: the reader that turns a rawfile (text or binary data) into new plots, and the
// writer that puts one plot into a rawfile. Neither enters plots into the database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vectors/vectors.h"

struct Session;

// Reads the named rawfile; yields its plots, the last plot of the file first, or nothing when
// the file cannot be opened or the load is aborted (every reason is reported).
std::vector<std::unique_ptr<Plot>> raw_read(Session& s, const std::string& path);

// Writes one plot to the named file, appending when append is set, with binary data when binary
// is set. Moves the plot's scale to the head of its list order.
void raw_write(Session& s, const std::string& path, Plot* plot, bool append, bool binary);
