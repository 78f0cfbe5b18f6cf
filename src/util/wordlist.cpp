/*
 * Edits, joins, sorts and prints lists of words, where each word carries its text along with quote
 * marks and a null state. Most changes are made in place, and functions that take a list by value
 * move its words out, so a caller can hand over a list without copying. Positions are zero-based
 * indexes. Printing goes through the session's output routing.
 */
#include "util/wordlist.h"

#include <algorithm>

#include "util/output.h"

void word_quote(Word& w) { std::fill(w.quoted.begin(), w.quoted.end(), '\1'); }

void word_unquote(Word& w) { std::fill(w.quoted.begin(), w.quoted.end(), '\0'); }

void wlist_unquote(WordList& list) {
    for (Word& w : list) word_unquote(w);
}

void word_print(Session& s, std::FILE* stream, const Word& w) {
    if (w.null || w.text.empty()) return;
    // The text is passed as an argument, so a percent sign in it is not read as a format.
    out_fprintf(s, stream, "%s", w.text.c_str());
}

Word word_trim_dquotes(const Word& w) {
    Word r = w;
    // Each end is tested by itself, so an unmatched quote is removed too. A lone quote is taken by
    // the first test, and the second then sees an empty text.
    if (!r.text.empty() && r.text.front() == '"') r = r.substr(1);
    if (!r.text.empty() && r.text.back() == '"') r = r.substr(0, r.size() - 1);
    return r;
}

std::size_t wlist_length(const WordList& list) { return list.size(); }

void wlist_free(WordList& list) { list.clear(); }

WordList wlist_copy(const WordList& list) { return list; }

std::size_t wlist_splice(WordList& list, std::size_t pos, WordList inserted) {
    if (pos >= list.size()) return std::string::npos;
    if (inserted.empty()) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(pos), list.end());
        return std::string::npos;
    }
    std::size_t n = inserted.size();
    // The first new word overwrites the one at pos and the rest go in behind it. Splicing x y into
    // a b c at pos 1 gives a x y c and returns 2, the index of the last new word.
    list[pos] = std::move(inserted[0]);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                std::make_move_iterator(inserted.begin() + 1),
                std::make_move_iterator(inserted.end()));
    return pos + n - 1;
}

void wlist_print(Session& s, const WordList& list, std::FILE* stream) {
    std::string text = wlist_join(list);
    // The joined list goes out in one call, so the sink gets one report and the failure test sees
    // the start of the whole line.
    if (!text.empty()) out_fprintf(s, stream, "%s", text.c_str());
}

WordList wlist_from_array(const std::vector<std::string>& words) {
    WordList list;
    list.reserve(words.size());
    for (const std::string& w : words) list.emplace_back(w);
    return list;
}

std::vector<std::string> wlist_to_array(const WordList& list) {
    std::vector<std::string> words;
    words.reserve(list.size());
    // Only the text survives: quote marks and the null state are lost, so wlist_from_array cannot
    // restore them.
    for (const Word& w : list) words.push_back(w.text);
    return words;
}

WordList& wlist_append(WordList& first, WordList second) {
    first.insert(first.end(), std::make_move_iterator(second.begin()),
                 std::make_move_iterator(second.end()));
    return first;
}

void wlist_reverse(WordList& list) { std::reverse(list.begin(), list.end()); }

std::string wlist_join(const WordList& list) { return wlist_join_word(list).text; }

Word wlist_join_word(const WordList& list) {
    Word joined;
    for (std::size_t i = 0; i < list.size(); i++) {
        if (i) joined.push(' ');
        joined.append(list[i]);
    }
    return joined;
}

std::size_t wlist_nth(long index, const WordList& list) {
    // An empty list also gives 0, so the caller must check for emptiness before indexing. In a
    // list of three, index 7 gives 2.
    if (index <= 0 || list.empty()) return 0;
    return std::min(static_cast<std::size_t>(index), list.size() - 1);
}

void wlist_sort(WordList& list) {
    if (list.size() < 2) return;
    // std::string compares as unsigned char through char_traits<char>::compare (memcmp).
    std::stable_sort(list.begin(), list.end(),
                     [](const Word& a, const Word& b) { return a.text < b.text; });
}

void wlist_range(WordList& list, long low, long high) {
    long lo = std::min(low, high);
    long hi = std::max(low, high);
    // A negative low bound is raised before the cast below, which would turn it into a huge index.
    if (lo < 0) lo = 0;
    if (hi < 0 || static_cast<std::size_t>(lo) >= list.size()) {
        list.clear();
        return;
    }
    // The cast comes before the addition, so the largest long does not overflow.
    std::size_t end = std::min(list.size(), static_cast<std::size_t>(hi) + 1);
    WordList kept(std::make_move_iterator(list.begin() + lo),
                  std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(end)));
    // Bounds given in descending order reverse the result. For a b c d e with low 3 and high 1,
    // words 1 to 3 are kept and come out as d c b.
    if (high < low) std::reverse(kept.begin(), kept.end());
    list = std::move(kept);
}
