// Feeds arbitrary bytes to the set command and to $ substitution: the first line is split at
// white space into set arguments, the rest into words to expand, then the variables are
// listed. A plot with a few vectors and an option is current, the input stream is empty and
// the environment is cleared, so every kind of reference has something to find.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

std::FILE* empty_input = nullptr;

WordList split(std::string_view text) {
    WordList words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') i++;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

void add_plot(Session& s) {
    auto plot = std::make_unique<Plot>();
    plot->title = "fuzz";
    plot->date = "today";
    plot->analysis_name = "Transient Analysis";
    for (const char* name : {"time", "v(out)", "i(vin)"}) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data = {0.5, 1e-9, -3};
        v->plot = plot.get();
        if (!plot->scale) plot->scale = v.get();
        plot->vectors.push_back(std::move(v));
    }
    Variable option = Variable::make_real(27);
    option.name = "temp";
    plot->options.push_back(option);
    plot_register(s, std::move(plot));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    clearenv();
    empty_input = std::fopen("/dev/null", "r");
    if (!empty_input) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t newline = text.find('\n');
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.cp.in_stream = empty_input;
    add_plot(s);
    cmd_set(s, split(text.substr(0, newline)));
    if (newline != std::string_view::npos) {
        WordList words = split(text.substr(newline + 1));
        if (cp_expandvars(s, words))
            for (const Word& w : words)
                if (w.null || w.quoted.size() != w.text.size()) abort();
    }
    vec_gc(s);
    cmd_set(s, WordList{});
    return 0;
}
