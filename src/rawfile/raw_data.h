// The data section of a rawfile plot: text ("Values:") or binary ("Binary:") values, point by
// point, each vector read in its own layout and up to its own length.
#pragma once

#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "rawfile/raw_input.h"
#include "vectors/vectors.h"

struct Session;

// One vector of the plot being read, in the order of the variable section.
struct RawColumn {
    Vector* vector = nullptr;
    std::uint64_t want = 0;  // points the header announced when the vector was made
    bool complex = false;    // the layout the vector was made with
    // Values the first sizing makes room for, so that the array is filled in place up to
    // there instead of being moved as it grows.
    std::uint64_t room = 0;
};

// Resizes a column's zero-filled array to n values (large pages on a first sizing); false
// after "Error: not enough memory for %llu points of %s" when the memory cannot be had.
bool raw_resize_column(Session& s, RawColumn& c, std::uint64_t n);

// Reads the data section into the columns' vectors, which end with their arrays holding the
// values the file held, never more than announced. Reports the first missing
// value and the number missing; false (after a report) when memory cannot be had. *clean, when
// given, tells whether every value up to the section's end was read.
bool raw_read_data(Session& s, RawInput& in, std::vector<RawColumn>& columns, bool binary,
                   bool* clean = nullptr);

// The cores this process may run on (at least 1).
unsigned raw_usable_cores();

// Runs work(0) .. work(n - 1), each on a thread of its own where threads can be had (this one
// takes work(0) and whatever no thread could be started for).
template <class Work>
void raw_run_parallel(unsigned n, Work work) {
    std::vector<std::thread> pool;
    unsigned started = 1;
    try {
        for (; started < n; started++) pool.emplace_back(work, started);
    } catch (const std::system_error&) {
        for (unsigned t = started; t < n; t++) work(t);
    }
    work(0);
    for (std::thread& t : pool) t.join();
}
