// Helpers for the rawfile tests: loads of a file or a text, a plot's vectors in list order and a
// file's bytes; scratch files are the test kit's TempFile.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rawfile/rawfile.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "vectors/vectors.h"

// The name the rawfile tests knew the kit's TempFile by.
using ScratchFile = TempFile;

// What the reader made of a file: the plots as raw_read hands them over (last first) and what
// it reported.
struct Loaded {
    std::vector<std::unique_ptr<Plot>> plots;
    std::string reports;
};

// Reads the file at path in a fresh session.
inline Loaded load_path(const std::string& path) {
    TestSession t;
    Loaded l;
    l.plots = raw_read(t.session, path);
    l.reports = t.sink.reports();
    return l;
}

// Reads text from a scratch file in the session given; the scratch file's name, which changes
// from run to run, reads "FILE" in the reports.
inline Loaded load_text(TestSession& t, const std::string& text) {
    TempFile f(text);
    t.sink.clear();
    Loaded l;
    l.plots = raw_read(t.session, f.path());
    l.reports = t.sink.reports();
    for (std::size_t at; (at = l.reports.find(f.path())) != std::string::npos;)
        l.reports.replace(at, f.path().size(), "FILE");
    return l;
}

inline Loaded load_text(const std::string& text) {
    TestSession t;
    return load_text(t, text);
}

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

inline std::string little_endian(const std::vector<double>& values) {
    std::string out;
    for (double v : values) out.append(reinterpret_cast<const char*>(&v), 8);
    return out;
}

// Big-endian bytes of doubles, as another writer's binary data section holds them.
inline std::string big_endian(const std::vector<double>& values) {
    std::string out;
    for (double v : values) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        b = __builtin_bswap64(b);
        out.append(reinterpret_cast<const char*>(&b), 8);
    }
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
