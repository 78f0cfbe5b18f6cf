// The history list and `!` references: event selection, word modifiers and the quick
// substitution ^old^new.
#include "interp/history.h"

#include <algorithm>

#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

constexpr std::string_view kModifierStarts = ":^$*-%";
// References that repeat long entries could make a line without bound (alias texts meet the
// command's words this way); a line that would grow beyond this many words is refused.
constexpr std::size_t kMaxLineWords = 4096;

// The character at i, when it is there and not quoted.
bool unquoted_at(const Word& w, std::size_t i, char c) {
    return i < w.size() && w.text[i] == c && !w.is_quoted(i);
}

bool digit_at(const Word& w, std::size_t i) {
    return i < w.size() && string_is_digit(w.text[i]) && !w.is_quoted(i);
}

bool modifier_start_at(const Word& w, std::size_t i) {
    return i < w.size() && !w.is_quoted(i) &&
           kModifierStarts.find(w.text[i]) != std::string_view::npos;
}

// Reads the run of digits at *i; yields its value (saturated) and moves past it.
int read_number(const Word& w, std::size_t* i) {
    std::size_t start = *i;
    while (digit_at(w, *i)) (*i)++;
    return string_to_int(std::string_view(w.text).substr(start, *i - start));
}

Word null_word() {
    Word w;
    w.null = true;
    return w;
}

// The size limit: the `history` option when it holds a number, else the last one seen. A
// negative size would trim the very entry just added, so it counts as 0.
int history_limit(Session& s) {
    int n = 0;
    if (cp_getvar(s, "history", VAR_NUM, &n)) s.hist.history_size = n;
    return std::max(0, s.hist.history_size);
}

enum class RefStatus { Ok, Failed };

// The newest entry that satisfies pred, or null.
template <class Pred>
const HistoryEntry* find_newest(const HistState& h, Pred pred) {
    auto it = std::find_if(h.history.rbegin(), h.history.rend(), pred);
    return it == h.history.rend() ? nullptr : &*it;
}

// !?text? : the newest entry with a word containing text. Without the closing ? the text runs
// to the end and *no_modifiers is set.
const HistoryEntry* select_search(Session& s, const Word& ref, std::size_t* i, bool* no_modifiers) {
    std::size_t close = 1;
    while (close < ref.size() && !unquoted_at(ref, close, '?')) close++;
    std::string text = ref.text.substr(1, close - 1);
    if (text.empty()) {
        out_errorf(s, s.cp.err_stream, "Bad pattern specification.\n");
        return nullptr;
    }
    const HistoryEntry* entry = find_newest(s.hist, [&](const HistoryEntry& e) {
        return std::any_of(e.words.begin(), e.words.end(),
                           [&](const Word& w) { return string_contains(text, w.text); });
    });
    if (!entry) out_errorf(s, s.cp.err_stream, "%s: event not found.\n", text.c_str());
    *no_modifiers = close >= ref.size();
    *i = *no_modifiers ? ref.size() : close + 1;
    return entry;
}

// !text : the newest entry whose command word begins with the text before any modifier.
const HistoryEntry* select_prefix(Session& s, const Word& ref, std::size_t* i) {
    std::size_t end = 0;
    while (end < ref.size() && !modifier_start_at(ref, end)) end++;
    std::string text = ref.text.substr(0, end);
    *i = end;
    if (text.empty()) {
        // An empty text selects nothing from an empty list, and is an error otherwise.
        out_errorf(s, s.cp.err_stream,
                   s.hist.history.empty() ? "Event not found.\n" : "Bad pattern specification.\n");
        return nullptr;
    }
    const HistoryEntry* entry = find_newest(s.hist, [&](const HistoryEntry& e) {
        return !e.words.empty() && string_has_prefix(text, e.words.front().text);
    });
    if (!entry) out_errorf(s, s.cp.err_stream, "%s: event not found.\n", text.c_str());
    return entry;
}

// The words of the event that ref selects from position 0; *i ends after the selection.
RefStatus select_event(Session& s, const Word& ref, std::size_t* i, bool* no_modifiers,
                       WordList* words) {
    HistState& h = s.hist;
    if (unquoted_at(ref, 0, '!')) {
        if (h.history.empty()) {
            out_errorf(s, s.cp.err_stream, "0: event not found.\n");
            return RefStatus::Failed;
        }
        *words = h.history.back().words;
        *i = 1;
    } else if (unquoted_at(ref, 0, '-') || digit_at(ref, 0)) {
        bool relative = unquoted_at(ref, 0, '-');
        *i = relative ? 1 : 0;
        int n = read_number(ref, i);
        std::optional<WordList> found = history_find(s, relative ? h.event_counter - n : n);
        if (!found) return RefStatus::Failed;
        *words = std::move(*found);
    } else {
        const HistoryEntry* entry = unquoted_at(ref, 0, '?')
                                        ? select_search(s, ref, i, no_modifiers)
                                        : select_prefix(s, ref, i);
        if (!entry) return RefStatus::Failed;
        *words = entry->words;
    }
    if (words->empty()) {
        out_errorf(s, s.cp.err_stream, "Event not found.\n");
        return RefStatus::Failed;
    }
    return RefStatus::Ok;
}

// The s modifier at *i (just after the s): in the first word holding old, its first occurrence
// becomes new. The rest of the reference is consumed.
RefStatus substitute(Session& s, const Word& ref, std::size_t* i, WordList& words) {
    std::size_t p = *i;
    std::size_t first = p < ref.size() ? ref.text.find(ref.text[p], p + 1) : std::string::npos;
    if (first == std::string::npos) {
        out_errorf(s, s.cp.err_stream, "Bad substitute.\n");
        return RefStatus::Failed;
    }
    std::size_t second = ref.text.find(ref.text[p], first + 1);
    if (second == std::string::npos) second = ref.size();
    std::string old = ref.text.substr(p + 1, first - p - 1);
    Word replacement = ref.substr(first + 1, second - first - 1);
    *i = ref.size();
    for (Word& w : words) {
        if (!string_contains(old, w.text)) continue;
        std::size_t at = w.text.find(old);
        Word changed = w.substr(0, at);
        changed.append(replacement);
        changed.append(w.substr(at + old.size()));
        w = std::move(changed);
        break;
    }
    return RefStatus::Ok;
}

// A word number n and what follows it: n, n-m, n- or n*.
RefStatus select_words(Session& s, const Word& ref, std::size_t* i, WordList& words) {
    int n = read_number(ref, i);
    long last = static_cast<long>(words.size()) - 1;
    if (n > last) {
        out_errorf(s, s.cp.err_stream, "Error: bad event number %d\n", n);
        return RefStatus::Failed;
    }
    long high = n;
    if (unquoted_at(ref, *i, '-')) {
        (*i)++;
        high = digit_at(ref, *i) ? std::min<long>(read_number(ref, i), last) : last;
    } else if (unquoted_at(ref, *i, '*')) {
        (*i)++;
        high = last;
    }
    wlist_range(words, n, high);
    return RefStatus::Ok;
}

enum class ModStatus { Ok, Failed, Printed };

// Applies the modifiers from *i on; *i ends at the first text that is no modifier.
ModStatus apply_modifiers(Session& s, const Word& ref, std::size_t* i, WordList& words) {
    while (modifier_start_at(ref, *i)) {
        bool after_colon = unquoted_at(ref, *i, ':');
        if (after_colon && ++(*i) >= ref.size()) break;
        std::size_t at = *i;
        char m = ref.is_quoted(at) ? '\0' : ref.text[at];
        RefStatus status = RefStatus::Ok;
        if (m == '$') {
            words = WordList{words.back()};
            (*i)++;
        } else if (m == '*') {
            if (words.size() < 2) return ModStatus::Failed;
            words.erase(words.begin());
            (*i)++;
        } else if (m == '-') {
            (*i)++;
            long last = static_cast<long>(words.size()) - 1;
            long high = digit_at(ref, *i) ? std::min<long>(read_number(ref, i), last) : last;
            words.resize(static_cast<std::size_t>(high) + 1);
        } else if (string_is_digit(m)) {
            status = select_words(s, ref, i, words);
        } else if (m == 'p' && after_colon) {
            std::string line = wlist_join(words) + "\n";
            if (s.cp.out_stream == stdout) {
                out_plain_stdout(s, line);
            } else if (s.cp.out_stream) {
                std::fwrite(line.data(), 1, line.size(), s.cp.out_stream);
            }
            return ModStatus::Printed;
        } else if (m == 's' && after_colon) {
            (*i)++;
            status = substitute(s, ref, i, words);
        } else {
            std::string rest = ref.text.substr(at);
            out_errorf(s, s.cp.err_stream, "Error: %s: bad modifier.\n", rest.c_str());
            return ModStatus::Failed;
        }
        if (status == RefStatus::Failed) return ModStatus::Failed;
    }
    return ModStatus::Ok;
}

// The words a reference (the text after a `!`) stands for; nothing when it failed.
std::optional<WordList> expand_reference(Session& s, const Word& ref) {
    std::size_t i = 0;
    bool no_modifiers = false;
    WordList words;
    if (select_event(s, ref, &i, &no_modifiers, &words) == RefStatus::Failed) return std::nullopt;
    if (!no_modifiers) {
        if (apply_modifiers(s, ref, &i, words) != ModStatus::Ok) return std::nullopt;
        if (i < ref.size()) words.back().append(ref.substr(i));
    }
    return words;
}

}  // namespace

void history_add(Session& s, int event, const WordList& words) {
    HistState& h = s.hist;
    if (!h.history.empty() && h.history.back().words.empty())
        out_errorf(s, s.cp.err_stream, "Internal error: bad history list\n");
    std::size_t before = h.history.size();
    h.history.push_back(HistoryEntry{event, words});
    std::size_t limit = static_cast<std::size_t>(history_limit(s));
    if (before > limit) h.history.erase(h.history.begin(), h.history.begin() + (before - limit));
}

void history_drop_newest(Session& s) {
    if (!s.hist.history.empty()) s.hist.history.pop_back();
}

std::optional<WordList> history_find(Session& s, int event) {
    for (auto it = s.hist.history.rbegin(); it != s.hist.history.rend(); ++it)
        if (it->event == event) return it->words;
    out_errorf(s, s.cp.err_stream, "%d: event not found.\n", event);
    return std::nullopt;
}

bool cp_expandhistory(Session& s, WordList& words) {
    s.hist.did_substitute = false;
    if (words.empty() || words[0].null) return false;
    if (unquoted_at(words[0], 0, '^')) {
        Word rewritten(string_printf("%c%c:s", '!', '!'));
        rewritten.append(words[0]);
        words[0] = std::move(rewritten);
    }
    bool did = false;
    for (std::size_t i = 0; i < words.size(); i++) {
        const Word& w = words[i];
        std::size_t bang = 0;
        while (bang < w.size() && !unquoted_at(w, bang, '!')) bang++;
        // A `!` that ends its word is no reference.
        if (bang + 1 >= w.size()) continue;
        did = true;
        std::optional<WordList> result = expand_reference(s, w.substr(bang + 1));
        if (result && words.size() - 1 + result->size() > kMaxLineWords) {
            out_errorf(s, s.cp.err_stream, "Too many arguments.\n");
            result.reset();
        }
        if (!result) {
            words[0] = null_word();
            return false;
        }
        Word first = w.substr(0, bang);
        first.append(result->front());
        result->front() = std::move(first);
        i = wlist_splice(words, i, std::move(*result));
    }
    s.hist.did_substitute = did;
    return did;
}
