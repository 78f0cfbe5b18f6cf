// Backquote removal, brace expansion and file-name patterns matched against the directory tree.
#include "interp/glob.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "session.h"
#include "util/output.h"

namespace {

namespace fs = std::filesystem;

// At most this many names come from one pattern, and words from one brace expansion.
constexpr std::size_t kMaxNames = 512;
// A line whose braces and patterns make more words than this is dropped: every word of a line
// may multiply, and nothing should run with half of it expanded.
constexpr std::size_t kMaxLineWords = 4096;

bool unquoted_at(const Word& w, std::size_t i, char c) {
    return i < w.size() && w.text[i] == c && !w.is_quoted(i);
}

bool has_unquoted(const Word& w, std::string_view chars) {
    for (std::size_t i = 0; i < w.size(); i++)
        if (!w.is_quoted(i) && chars.find(w.text[i]) != std::string_view::npos) return true;
    return false;
}

// ---- Braces ----

enum class BraceStatus { Ok, Missing, TooMany };

// The index of the } that closes the { at open, or npos when the range ends first.
std::size_t closing_brace(const Word& w, std::size_t open, std::size_t end) {
    int depth = 0;
    for (std::size_t i = open; i < end; i++) {
        if (unquoted_at(w, i, '{')) depth++;
        if (unquoted_at(w, i, '}') && --depth == 0) return i;
    }
    return std::string::npos;
}

BraceStatus expand_range(const Word& w, std::size_t begin, std::size_t end, WordList& results);

// The alternatives of the group between open and close, each expanded in turn.
BraceStatus expand_group(const Word& w, std::size_t open, std::size_t close,
                         WordList& alternatives) {
    int depth = 0;
    std::size_t part = open + 1;
    for (std::size_t j = open + 1; j <= close; j++) {
        if (j == close || (depth == 0 && unquoted_at(w, j, ','))) {
            WordList expanded;
            BraceStatus status = expand_range(w, part, j, expanded);
            if (status != BraceStatus::Ok) return status;
            wlist_append(alternatives, std::move(expanded));
            if (alternatives.size() > kMaxNames) return BraceStatus::TooMany;
            part = j + 1;
        } else if (unquoted_at(w, j, '{')) {
            depth++;
        } else if (unquoted_at(w, j, '}')) {
            depth--;
        }
    }
    return BraceStatus::Ok;
}

// Expands the characters begin..end of w into every combination of its groups' alternatives.
BraceStatus expand_range(const Word& w, std::size_t begin, std::size_t end, WordList& results) {
    results.assign(1, Word());
    std::size_t i = begin;
    while (i < end) {
        if (!unquoted_at(w, i, '{')) {
            for (Word& r : results) r.push(w.text[i], w.is_quoted(i));
            i++;
            continue;
        }
        std::size_t close = closing_brace(w, i, end);
        if (close == std::string::npos) return BraceStatus::Missing;
        WordList alternatives;
        BraceStatus status = expand_group(w, i, close, alternatives);
        if (status != BraceStatus::Ok) return status;
        if (results.size() * alternatives.size() > kMaxNames) return BraceStatus::TooMany;
        WordList combined;
        for (const Word& r : results) {
            for (const Word& a : alternatives) {
                combined.push_back(r);
                combined.back().append(a);
            }
        }
        results = std::move(combined);
        i = close + 1;
    }
    return BraceStatus::Ok;
}

// Drops the line: its first word becomes null, so nothing of it runs.
void drop_line(WordList& words) {
    words[0] = Word();
    words[0].null = true;
}

// Brace expansion of words[i] in place; yields the index of its last resulting word, or npos
// after a missing } or too many results (reported, the line dropped: a command given the
// unexpanded word would act on a name the user never meant).
std::size_t expand_braces_at(Session& s, WordList& words, std::size_t i) {
    const Word& w = words[i];
    if (w.null || !has_unquoted(w, "{")) return i;
    WordList results;
    switch (expand_range(w, 0, w.size(), results)) {
        case BraceStatus::Ok:
            return wlist_splice(words, i, std::move(results));
        case BraceStatus::TooMany:
            out_errorf(s, s.cp.err_stream, "Too many arguments.\n");
            drop_line(words);
            return std::string::npos;
        case BraceStatus::Missing:
            break;
    }
    out_errorf(s, s.cp.err_stream, "Error: missing }.\n");
    drop_line(words);
    return std::string::npos;
}

// ---- Patterns ----

// The class at pattern[p] (a [) against c. Yields the length of the class, or 0 when its ]
// is missing.
std::size_t match_class(const Word& pattern, std::size_t p, unsigned char c, bool* matched) {
    std::size_t j = p + 1;
    bool negated = unquoted_at(pattern, j, '^');
    if (negated) j++;
    bool listed = false;
    while (j < pattern.size() && !unquoted_at(pattern, j, ']')) {
        unsigned char low = static_cast<unsigned char>(pattern.text[j]);
        unsigned char high = low;
        if (unquoted_at(pattern, j + 1, '-') && j + 2 < pattern.size() &&
            !unquoted_at(pattern, j + 2, ']')) {
            high = static_cast<unsigned char>(pattern.text[j + 2]);
            j += 2;
        }
        if (c >= low && c <= high) listed = true;
        j++;
    }
    if (j >= pattern.size()) return 0;
    *matched = listed != negated;
    return j + 1 - p;
}

// Removes ./ components, repeated slashes and a trailing slash.
Word tidy_path(const Word& path) {
    bool absolute = !path.empty() && path.text[0] == '/';
    std::vector<Word> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.text.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        Word part = path.substr(start, slash - start);
        bool followed_by_slash = slash < path.size();
        if (!part.empty() && !(part.text == "." && followed_by_slash)) parts.push_back(part);
        start = slash + 1;
    }
    Word tidy;
    if (absolute) tidy.push('/');
    for (std::size_t i = 0; i < parts.size(); i++) {
        if (i) tidy.push('/');
        tidy.append(parts[i]);
    }
    return tidy;
}

std::string join_path(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base == "/") return base + name;
    return base + "/" + name;
}

enum class MatchStatus { Found, NoMatch, TooMany };

// The paths below base whose last component matches component: directories only, unless last.
MatchStatus match_component(Session& s, const std::string& base, const Word& component, bool last,
                            bool* missing_bracket, std::vector<std::string>& found) {
    std::error_code ec;
    if (!has_unquoted(component, "*?[")) {
        std::string path = join_path(base, component.text);
        fs::file_status st = last ? fs::symlink_status(path, ec) : fs::status(path, ec);
        if (!ec && fs::exists(st) && (last || fs::is_directory(st))) found.push_back(path);
        return found.size() > kMaxNames ? MatchStatus::TooMany : MatchStatus::Found;
    }
    fs::directory_iterator it(base.empty() ? fs::path(".") : fs::path(base), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!glob_match(s, component, name, missing_bracket)) continue;
        std::error_code dir_ec;
        if (!last && !it->is_directory(dir_ec)) continue;
        found.push_back(join_path(base, name));
        if (found.size() > kMaxNames) return MatchStatus::TooMany;
    }
    return MatchStatus::Found;
}

// The names the tidied pattern matches, in byte order.
MatchStatus match_files(Session& s, const Word& pattern, bool* missing_bracket, WordList& names) {
    std::vector<Word> components;
    std::size_t start = pattern.text[0] == '/' ? 1 : 0;
    while (start <= pattern.size()) {
        std::size_t slash = pattern.text.find('/', start);
        if (slash == std::string::npos) slash = pattern.size();
        components.push_back(pattern.substr(start, slash - start));
        start = slash + 1;
    }
    std::vector<std::string> paths{pattern.text[0] == '/' ? "/" : ""};
    for (std::size_t k = 0; k < components.size(); k++) {
        std::vector<std::string> found;
        for (const std::string& base : paths) {
            MatchStatus status = match_component(s, base, components[k], k + 1 == components.size(),
                                                 missing_bracket, found);
            if (status == MatchStatus::TooMany) return status;
        }
        if (found.empty()) return MatchStatus::NoMatch;
        paths = std::move(found);
    }
    names = wlist_from_array(paths);
    wlist_sort(names);
    return MatchStatus::Found;
}

// Replaces the pattern at words[i] by the names it matches; yields the index of the last word
// that took its place, or npos when the pattern matches too many names (reported, the line
// dropped: "set x = *" must not set x to the star, nor "write *.raw v" make a file of that name).
std::size_t expand_pattern_at(Session& s, WordList& words, std::size_t i) {
    Word tidy = tidy_path(words[i]);
    bool missing_bracket = false;
    WordList names;
    MatchStatus status =
        tidy.empty() ? MatchStatus::NoMatch : match_files(s, tidy, &missing_bracket, names);
    if (missing_bracket) out_errorf(s, s.cp.err_stream, "Error: missing ].\n");
    switch (status) {
        case MatchStatus::Found:
            return wlist_splice(words, i, std::move(names));
        case MatchStatus::TooMany:
            out_errorf(s, s.cp.err_stream, "Too many arguments.\n");
            drop_line(words);
            return std::string::npos;
        case MatchStatus::NoMatch:
            break;
    }
    if (s.var.nonomatch) {
        words[i] = std::move(tidy);
    } else {
        out_errorf(s, s.cp.err_stream, "%s: no match.\n", words[i].text.c_str());
    }
    return i;
}

// Drops a line that grew too long; yields true when it did.
bool refuse_long_line(Session& s, WordList& words) {
    if (words.size() <= kMaxLineWords) return false;
    out_errorf(s, s.cp.err_stream, "Too many arguments.\n");
    drop_line(words);
    return true;
}

}  // namespace

void cp_expandbackquotes(Session&, WordList& words) {
    for (Word& w : words) {
        std::size_t pos = 0;
        for (;;) {
            while (pos < w.size() && !unquoted_at(w, pos, '`')) pos++;
            if (pos >= w.size()) break;
            std::size_t close = pos + 1;
            while (close < w.size() && !unquoted_at(w, close, '`')) close++;
            Word inner = w.substr(pos + 1, close - pos - 1);
            Word joined = w.substr(0, pos);
            joined.append(inner);
            if (close < w.size()) joined.append(w.substr(close + 1));
            w = std::move(joined);
            pos += inner.size();
        }
    }
}

bool cp_expandbraces(Session& s, WordList& words) {
    for (std::size_t i = 0; i < words.size(); i++) {
        i = expand_braces_at(s, words, i);
        if (i == std::string::npos) return false;
    }
    return !refuse_long_line(s, words);
}

void cp_expandglob(Session& s, WordList& words, const std::vector<bool>& no_patterns) {
    // Which of the expanded words may be patterns, by the position of the word they came from.
    std::vector<bool> exempt;
    for (std::size_t i = 0, original = 0; i < words.size(); i++, original++) {
        std::size_t last = expand_braces_at(s, words, i);
        if (last == std::string::npos) return;
        exempt.resize(last + 1, original < no_patterns.size() && no_patterns[original]);
        i = last;
    }
    if (refuse_long_line(s, words)) return;
    if (s.var.noglob) return;
    if (!words.empty() && !words[0].null &&
        (words[0].text == "unset" || words[0].text == "unalias"))
        return;
    // j walks the words as they were before any pattern took the place of one.
    for (std::size_t i = 0, j = 0; i < words.size(); i++, j++) {
        if (exempt[j] || words[i].null || !has_unquoted(words[i], "*?[")) continue;
        i = expand_pattern_at(s, words, i);
        if (i == std::string::npos || refuse_long_line(s, words)) return;
    }
}

bool glob_match(Session& s, const Word& pattern, std::string_view name, bool* missing_bracket) {
    const std::size_t plen = pattern.size();
    if (!name.empty() && name[0] == '.' &&
        (unquoted_at(pattern, 0, '?') || unquoted_at(pattern, 0, '*')))
        return false;
    // Two cursors; on a mismatch the most recent * takes one more character and matching
    // resumes after it, which covers every choice the * could make.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string::npos, star_n = 0;
    while (n < name.size()) {
        if (p < plen && unquoted_at(pattern, p, '*')) {
            star = p++;
            star_n = n;
            continue;
        }
        if (p < plen) {
            unsigned char c = static_cast<unsigned char>(name[n]);
            std::size_t len = 1;
            bool ok = false;
            if (unquoted_at(pattern, p, '[')) {
                len = match_class(pattern, p, c, &ok);
                if (len == 0) {
                    if (missing_bracket) {
                        *missing_bracket = true;
                    } else {
                        out_errorf(s, s.cp.err_stream, "Error: missing ].\n");
                    }
                    return false;
                }
            } else {
                ok = unquoted_at(pattern, p, '?') ||
                     static_cast<unsigned char>(pattern.text[p]) == c;
            }
            if (ok) {
                p += len;
                n++;
                continue;
            }
        }
        if (star == std::string::npos) return false;
        p = star + 1;
        n = ++star_n;
    }
    while (p < plen && unquoted_at(pattern, p, '*')) p++;
    return p == plen;
}
