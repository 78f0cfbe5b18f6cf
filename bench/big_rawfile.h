// Binary rawfiles of any size written a block at a time: time (1 ns steps) and v(1), v(2), ...
// with noise, steps and sines, so a benchmark can make a file larger than memory on the fly.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The value of vector k (k >= 1) at point i.
inline double big_sample(int k, std::uint64_t i) {
    const double t = static_cast<double>(i);
    switch (k % 3) {
        case 1:
            return std::sin(t * 1e-6 * k) * k + 0.05 * std::sin(t * 0.9);
        case 2:
            return ((i / 100000) % 2 ? 1.0 : -1.0) * k;
        default:
            return std::sin(t * 3e-5 * k);
    }
}

// The header of a file of points points of time and vectors - 1 signals, up to its data
// keyword.
inline void write_big_header(std::FILE* f, std::uint64_t points, int vectors) {
    std::fprintf(f,
                 "Title: big\nDate: Sat Aug 16 10:55:15  1986\nPlotname: Transient Analysis\n"
                 "Flags: real\nNo. Variables: %d\nNo. Points: %llu\nVariables:\n",
                 vectors, static_cast<unsigned long long>(points));
    for (int k = 0; k < vectors; k++) {
        if (k == 0)
            std::fprintf(f, "\t0\ttime\ttime\n");
        else
            std::fprintf(f, "\t%d\tv(%d)\tvoltage\n", k, k);
    }
}

// Writes points points of time and vectors - 1 signals; false when the file could not be
// written whole.
inline bool write_big_rawfile(const std::string& path, std::uint64_t points, int vectors) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    write_big_header(f, points, vectors);
    std::fprintf(f, "Binary:\n");
    constexpr std::uint64_t kBlock = 1 << 16;
    std::vector<double> row(kBlock * static_cast<std::uint64_t>(vectors));
    bool ok = true;
    for (std::uint64_t p = 0; p < points && ok; p += kBlock) {
        const std::uint64_t n = std::min(kBlock, points - p);
        for (std::uint64_t i = 0; i < n; i++) {
            double* r = row.data() + i * static_cast<std::uint64_t>(vectors);
            r[0] = static_cast<double>(p + i) * 1e-9;
            for (int k = 1; k < vectors; k++) r[k] = big_sample(k, p + i);
        }
        const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(vectors);
        ok = std::fwrite(row.data(), sizeof(double), count, f) == count;
    }
    return std::fclose(f) == 0 && ok;
}

// The same values as a text section, each number with 15 digits after the point as the
// writer puts them: about 23 bytes a value.
inline bool write_big_text_rawfile(const std::string& path, std::uint64_t points, int vectors) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    write_big_header(f, points, vectors);
    std::fprintf(f, "Values:\n");
    std::vector<char> block;
    bool ok = true;
    for (std::uint64_t p = 0; p < points && ok; p++) {
        char buf[64];
        char* end = std::to_chars(buf, buf + sizeof buf, p).ptr;
        block.insert(block.end(), buf, end);
        for (int k = 0; k < vectors; k++) {
            const double v = k == 0 ? static_cast<double>(p) * 1e-9 : big_sample(k, p);
            block.push_back('\t');
            end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15).ptr;
            block.insert(block.end(), buf, end);
            block.push_back('\n');
        }
        block.push_back('\n');
        if (block.size() >= (1 << 20) || p + 1 == points) {
            ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
            block.clear();
        }
    }
    return std::fclose(f) == 0 && ok;
}

}  // namespace bench
