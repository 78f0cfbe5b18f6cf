// Feeds arbitrary bytes to the rawfile reader through a real file, then writes every plot it
// returns and reads that back, so the writer meets whatever the reader lets through, also the
// values it leaves in the file until they are first read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rawfile/rawfile.h"
#include "session.h"

namespace {

// One scratch file per process, made safely once, rewritten for every input and removed when
// the run ends.
class ScratchFile {
  public:
    explicit ScratchFile(const char* tag)
        : path_(std::string("/tmp/rawfile_fuzz_") + tag + "_XXXXXX") {
        int fd = mkstemp(path_.data());
        if (fd < 0) std::abort();
        close(fd);
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchFile in_file("in");
    static const ScratchFile out_file("out");
    const std::string& input = in_file.path();
    const std::string& output = out_file.path();
    put(input, data, size);
    Session s;
    // Half the inputs leave their binary sections in the file, made when written below.
    if (size > 1 && (data[size - 1] & 1)) s.vec.unmade_min_bytes = 0;
    std::vector<std::unique_ptr<Plot>> plots = raw_read(s, input);
    bool binary = size > 0 && (data[0] & 1);
    for (std::size_t i = 0; i < plots.size(); i++) {
        raw_write(s, output, plots[i].get(), i > 0, binary);
    }
    if (!plots.empty()) raw_read(s, output);
    return 0;
}
