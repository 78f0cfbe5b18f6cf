// State of history and alias substitution and of the keyword sets.
// Owns the history list, the alias list and the current set of every keyword class.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "interp/keywords.h"
#include "util/wordlist.h"

struct HistoryEntry {
    int event = 0;
    WordList words;  // a copy of the line's words
};

struct Alias {
    std::string name;
    WordList text;  // the replacement words
};

struct HistState {
    std::deque<HistoryEntry> history;  // oldest entry first, newest last
    int event_counter = 1;             // lines given as strings never advance it
    // The size limit last seen in the `history` option; it outlives the option's removal.
    int history_size = 1000;
    bool did_substitute = false;  // the last history pass replaced a reference
    std::vector<Alias> aliases;   // kept in byte order of their names
    // The current set of each class, indexed by class number (index 0 unused).
    std::array<std::vector<std::string>, kKeywordClasses + 1> keywords;
    // The same words as sets, so that adding one to a large class stays cheap.
    std::array<std::unordered_set<std::string>, kKeywordClasses + 1> keyword_index;
};
