// Feeds arbitrary lines to the history and alias passes. Lines stay in the history list (unlike
// lines given as strings), so later lines have earlier events to refer to. A line beginning
// with "A " defines an alias from its remaining words; a byte 1 quotes the byte after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interp/history.h"
#include "session.h"

namespace {

WordList words_of(std::string_view line) {
    WordList words;
    Word current;
    for (std::size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == ' ') {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Session s;
    // A small limit so that trimming is exercised too.
    s.hist.history_size = size > 0 ? data[0] % 8 : 4;
    while (!input.empty()) {
        std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.size() > 511) line = line.substr(0, 511);
        if (line.substr(0, 2) == "A ") {
            cmd_alias(s, words_of(line.substr(2)));
            continue;
        }
        WordList words = words_of(line);
        if (words.empty()) continue;
        cp_expandhistory(s, words);
        if (words[0].null) continue;
        history_add(s, s.hist.event_counter++, words);
        cp_expandalias(s, words);
    }
    return 0;
}
