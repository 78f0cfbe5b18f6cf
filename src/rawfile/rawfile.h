// Rawfiles: the reader that turns a rawfile (text or binary data) into new plots, and the
// writer that puts one plot into a rawfile. Neither enters plots into the database.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/safe_file.h"
#include "vectors/vectors.h"

struct Session;

// Reads the named rawfile; yields its plots, the last plot of the file first, or nothing when
// the file cannot be opened or the load is aborted (every reason is reported).
std::vector<std::unique_ptr<Plot>> raw_read(Session& s, const std::string& path);

// A rawfile being written. A new or replaced file is written to a temporary file in the
// target's folder that raw_close renames over the target only once everything was written,
// flushed and closed, so a failure (a full disk) leaves the old file as it was. Appending, and a
// target that is no regular file (a device), write to the target itself; an appended file is
// cut back to its old length when the write fails.
struct RawOutput {
    std::string path;     // the target as given, for messages
    ReplaceFile replace;  // the file written whole (its descriptor is owned by file)
    std::FILE* file = nullptr;
    bool append = false;
    long long old_length = -1;  // of an appended regular file
    int error = 0;              // errno of the first failure
    ~RawOutput();
};

// Where the values of a vector the writer is handed are held: a written plot may consist of
// vectors that carry only the fields of others (their names and kinds), so that nothing is
// copied to write it. Vectors not in the map hold their own values.
using RawValues = std::unordered_map<const Vector*, const Vector*>;

// Opens path for writing; null after a report (counted as a failed command).
std::unique_ptr<RawOutput> raw_open(Session& s, const std::string& path, bool append);
// Writes one plot, with binary data when binary is set; values are read through values when
// given. Moves the plot's scale to the head of its list order.
void raw_write_plot(Session& s, RawOutput& out, Plot* plot, bool binary,
                    const RawValues* values = nullptr);
// Finishes the file: flushes, closes and puts it in place. False after a report (counted as a
// failed command), the target then being as it was before raw_open.
bool raw_close(Session& s, std::unique_ptr<RawOutput> out);
// raw_open, raw_write_plot and raw_close of one plot.
void raw_write(Session& s, const std::string& path, Plot* plot, bool append, bool binary);
