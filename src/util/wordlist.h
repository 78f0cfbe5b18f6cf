// Words and word lists: the interpreter's currency for command lines and arguments.
// A Word keeps its text and, beside it, one quote flag per byte: a quoted character is never
// special to any substitution pass. All bytes pass through unchanged.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct Session;

struct Word {
    std::string text;
    std::string quoted;  // same length as text; a non-zero byte marks a quoted character
    bool null = false;   // the "null word" of an empty line

    Word() = default;
    Word(std::string_view t, bool all_quoted = false)
        : text(t), quoted(t.size(), all_quoted ? '\1' : '\0') {}
    Word(const char* t) : Word(std::string_view(t)) {}

    bool is_quoted(std::size_t i) const { return i < quoted.size() && quoted[i] != 0; }
    void push(char c, bool q = false) {
        text.push_back(c);
        quoted.push_back(q ? '\1' : '\0');
    }
    void append(const Word& w) {
        text += w.text;
        quoted += w.quoted;
    }
    void append(std::string_view t, bool q = false) {
        text.append(t);
        quoted.append(t.size(), q ? '\1' : '\0');
    }
    Word substr(std::size_t pos, std::size_t n = std::string::npos) const {
        Word w;
        w.text = text.substr(pos, n);
        w.quoted = quoted.substr(pos, n);
        return w;
    }
    bool empty() const { return text.empty(); }
    std::size_t size() const { return text.size(); }
};

// A word list; the empty vector is the empty list.
using WordList = std::vector<Word>;

void word_quote(Word& w);
void word_unquote(Word& w);
void wlist_unquote(WordList& list);
// Writes the word's text to a stream (through the output routines).
void word_print(Session& s, std::FILE* stream, const Word& w);
// A copy without one leading and one trailing double quote, where present.
Word word_trim_dquotes(const Word& w);

std::size_t wlist_length(const WordList& list);
void wlist_free(WordList& list);
WordList wlist_copy(const WordList& list);
// Replaces list[pos] by the words of inserted; yields the index of the last inserted word.
// An empty insertion removes the word and ends the list there; the result is then npos.
std::size_t wlist_splice(WordList& list, std::size_t pos, WordList inserted);
// Writes the words separated by single blanks, no line end.
void wlist_print(Session& s, const WordList& list, std::FILE* stream);
WordList wlist_from_array(const std::vector<std::string>& words);
std::vector<std::string> wlist_to_array(const WordList& list);
// Joins second after first; yields first.
WordList& wlist_append(WordList& first, WordList second);
void wlist_reverse(WordList& list);
// The words joined by single blanks; empty for the empty list.
std::string wlist_join(const WordList& list);
// The same, keeping the quote flags.
Word wlist_join_word(const WordList& list);
// The index of the node at index (clamped to the list); the list must not be empty.
std::size_t wlist_nth(long index, const WordList& list);
// Sorts by unsigned byte order.
void wlist_sort(WordList& list);
// Keeps indices min(lo,hi)..max(lo,hi); reversed when hi < lo.
void wlist_range(WordList& list, long low, long high);
