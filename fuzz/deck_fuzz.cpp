// Feeds arbitrary bytes as a script file to deck_read and checks the cards it yields: line
// numbers rise, no card keeps a line end, and only cards that were not joined carry the
// continuation error. Included names are searched (through sourcepath) only in a scratch
// directory holding a few files to include (one includes itself, two include each other),
// and inputs naming paths with "/" are skipped, so no input reaches files outside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "interp/startup.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"

namespace {

std::string scratch;

void write(const char* name, const char* text) { std::ofstream(scratch + "/" + name) << text; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = (std::filesystem::temp_directory_path() / "deck_fuzz_XXXXXX").string();
    if (!mkdtemp(scratch.data())) abort();
    write("a", "in a\n+ more\n.include b\n");
    write("b", "in b\n@\nafter\n");
    write("self", ".include self\nx\n");
    write("ping", ".include pong\n");
    write("pong", ".include ping\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('/') != std::string_view::npos) return 0;
    std::FILE* f = std::tmpfile();
    if (!f) abort();
    std::fwrite(data, 1, size, f);
    std::rewind(f);
    Session s;
    cp_vset(s, "sourcepath", Variable::make_list({Variable::make_string(scratch)}));
    std::vector<Card> deck = deck_read(s, f);
    std::fclose(f);
    int last = 0;
    for (const Card& card : deck) {
        if (card.line_number <= last) abort();
        last = card.line_number;
        if (card.line.find('\n') != std::string::npos) abort();
        if (!card.error.empty() && (card.line.empty() || card.line[0] != '+')) abort();
        for (const Card& joined : card.source_lines)
            if (joined.line.empty() || joined.line[0] != '+') abort();
    }
    return 0;
}
