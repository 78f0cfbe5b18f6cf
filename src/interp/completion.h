// Completion of the word being typed: command names at a command's start, else vector names
// of the current plot and file names. The terminal program's line editor and the window
// program's console both complete through it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Session;

// Where the word that ends at the end of before_cursor starts: after the last blank or ";".
std::size_t cp_complete_word_start(const std::string& before_cursor);
// What Tab offers for the word from word_start to the end of before_cursor; sorted, without
// duplicates.
std::vector<std::string> cp_complete_candidates(Session& s, const std::string& before_cursor,
                                                std::size_t word_start);
// The longest text every candidate begins with ("" for none).
std::string cp_common_prefix(const std::vector<std::string>& words);

// One Tab press on a line: the text to insert at the cursor (a single candidate is finished
// with a blank, a folder with its "/"), and the candidates to list when the press cannot
// choose (empty otherwise). Nothing to insert and nothing to list: no candidate.
struct Completion {
    std::string insert;
    std::vector<std::string> listed;
};
Completion cp_complete(Session& s, const std::string& before_cursor);
