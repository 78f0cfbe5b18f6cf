// Feeds arbitrary bytes to the rawfile reader through a real file, then writes every plot it
// returns and reads that back, so the writer meets whatever the reader lets through.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rawfile/rawfile.h"
#include "session.h"

namespace {

// One scratch file per process, made safely once and rewritten for every input.
std::string scratch_file(const char* tag) {
    std::string name = std::string("/tmp/rawfile_fuzz_") + tag + "_XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) std::abort();
    close(fd);
    return name;
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string input = scratch_file("in");
    static const std::string output = scratch_file("out");
    put(input, data, size);
    Session s;
    std::vector<std::unique_ptr<Plot>> plots = raw_read(s, input);
    bool binary = size > 0 && (data[0] & 1);
    for (std::size_t i = 0; i < plots.size(); i++) {
        raw_write(s, output, plots[i].get(), i > 0, binary);
    }
    if (!plots.empty()) raw_read(s, output);
    return 0;
}
