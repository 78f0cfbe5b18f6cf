// Feeds arbitrary samples, time scales, options and fundamental words to the fourier command:
// NaN, infinities, unsorted or repeated times, huge or tiny frequencies must give a table or
// a message, never a crash or a read outside the arrays. A table, when written, must have one
// row per harmonic, every line ended by "\r\n".
// Layout: byte 0 nfreqs (1..64), byte 1 polydegree (0..7), byte 2 fourgridsize (1..256),
// byte 3 numdgt (-1..14), byte 4 length n of the word, then the word, then 2 * k doubles
// (k scale values, then k samples).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fourier.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

class ListingSink : public OutputSink {
  public:
    void report(OutKind, std::string_view) override {}
    void message_box(std::string_view) override {}
    void show_listing(std::string_view text, bool) override { listings.emplace_back(text); }
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::vector<std::string> listings;
};

std::unique_ptr<Vector> real_vector(const char* name, std::vector<double> data, Plot* plot) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->real_data = std::move(data);
    v->plot = plot;
    return v;
}

void check_listing(const std::string& text, int harmonics) {
    int lines = 0;
    for (std::size_t at = 0; at < text.size(); at++) {
        if (text[at] == '\n') {
            if (at == 0 || text[at - 1] != '\r') abort();
            lines++;
        }
    }
    if (text.empty() || text.back() != '\n') abort();
    if (lines != harmonics + 6) abort();  // title, summary, blank, header, rule, rows, blank
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int harmonics = data[0] % 64 + 1;
    const int degree = data[1] % 8;
    const int grid = data[2] + 1;
    const int digits = static_cast<int>(data[3] % 16) - 1;
    const std::size_t word_size = std::min<std::size_t>(data[4], size - 5);
    const std::string word(reinterpret_cast<const char*>(data + 5), word_size);
    const std::size_t rest = size - 5 - word_size;
    const std::size_t k = rest / (2 * sizeof(double));
    std::vector<double> scale(k), values(k);
    if (k) {
        std::memcpy(scale.data(), data + 5 + word_size, k * sizeof(double));
        std::memcpy(values.data(), data + 5 + word_size + k * sizeof(double), k * sizeof(double));
    }

    ListingSink sink;
    Session s;
    s.out.sink = &sink;
    auto plot = std::make_unique<Plot>();
    plot->short_name = "tran1";
    plot->vectors.push_back(real_vector("time", std::move(scale), plot.get()));
    plot->vectors.push_back(real_vector("v", std::move(values), plot.get()));
    plot->scale = plot->vectors.front().get();
    s.vec.reloading = true;
    plot_register(s, std::move(plot));
    s.vec.reloading = false;

    cp_vset(s, "nfreqs", Variable::make_number(harmonics));
    cp_vset(s, "polydegree", Variable::make_number(degree));
    cp_vset(s, "fourgridsize", Variable::make_number(grid));
    cp_vset(s, "numdgt", Variable::make_number(digits));
    cmd_fourier(s, WordList{Word(word), Word("v")});
    if (sink.listings.size() > 1) abort();
    for (const std::string& text : sink.listings) check_listing(text, harmonics);
    return 0;
}
