// Feeds arbitrary words to backquote removal, brace expansion, glob_match and file-name
// patterns, the patterns being matched inside a small scratch tree. The first line is a name
// that every word is also matched against as a pattern; a byte 1 quotes the byte after it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "interp/glob.h"
#include "session.h"

namespace {

namespace fs = std::filesystem;

WordList words_of(std::string_view line) {
    WordList words;
    Word current;
    for (std::size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == ' ' || c == '\n') {
            if (!current.empty()) words.push_back(std::move(current));
            current = Word();
        } else if (c == '\1' && i + 1 < line.size()) {
            current.push(line[++i], true);
        } else {
            current.push(c);
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// The scratch tree of this process, removed again when the fuzzer exits.
std::string& scratch_dir() {
    static std::string dir;
    return dir;
}

void remove_scratch_tree() {
    std::error_code ec;
    fs::remove_all(scratch_dir(), ec);
}

// Makes the scratch tree once and works inside it.
void enter_scratch_tree() {
    std::string& dir = scratch_dir();
    dir = (fs::temp_directory_path() / "glob_fuzz_XXXXXX").string();
    if (!mkdtemp(dir.data())) abort();
    std::atexit(remove_scratch_tree);
    for (const char* f : {"a.raw", "b.raw", ".h", "d/x.raw", "d/e/y", "f[1]"}) {
        fs::path p = fs::path(dir) / f;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    fs::current_path(dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enter_scratch_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), std::min<size_t>(size, 1024));
    std::size_t newline = input.find('\n');
    std::string_view name = input.substr(0, newline);
    std::string_view rest = newline == std::string_view::npos ? "" : input.substr(newline + 1);
    Session s;
    s.var.nonomatch = size > 0 && (data[0] & 1);
    WordList words = words_of(rest);
    for (const Word& w : words) glob_match(s, w, name);
    // Patterns stay inside the scratch tree: no root, no climbing out.
    for (const Word& w : words)
        if (w.text.find('/') == 0 || w.text.find("..") != std::string::npos) return 0;
    cp_expandbackquotes(s, words);
    cp_expandglob(s, words);
    return 0;
}
