// Helpers for the rawfile tests: a plot's vectors in list order and a file's bytes; scratch
// files are the test kit's TempFile.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "vectors/vectors.h"

// The name the rawfile tests knew the kit's TempFile by.
using ScratchFile = TempFile;

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// Little-endian bytes of doubles, as a binary data section holds them.
inline std::string doubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out.append(reinterpret_cast<const char*>(&v), 8);
    return out;
}

// The plot's vectors in list order: the order of the variable section for a plot read from a
// file.
inline std::vector<Vector*> list_order(const Plot& p) {
    std::vector<Vector*> out;
    for (auto it = p.vectors.rbegin(); it != p.vectors.rend(); ++it) out.push_back(it->get());
    return out;
}

inline std::vector<std::string> names_of(const Plot& p) {
    std::vector<std::string> out;
    for (Vector* v : list_order(p)) out.push_back(v->name);
    return out;
}
