/*
 * Completes the word that ends at the cursor. cp_complete finds where that word starts, gathers
 * the names that extend it, and turns them into text to insert or a list of choices. The first
 * word of a command is matched against command names, a later one against the current plot's
 * vectors and the file system. Candidates begin with the word exactly as typed, which lets
 * cp_complete cut off the typed length to get the missing rest.
 */
#include "interp/completion.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "interp/interp.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

// Words end at blanks and at the ";" between commands; a vector name keeps its parentheses.
bool word_break(char c) { return c == ' ' || c == '\t' || c == ';'; }

// True when the word starting at pos is the first of a command.
bool at_command_start(const std::string& line, std::size_t pos) {
    while (pos > 0 && (line[pos - 1] == ' ' || line[pos - 1] == '\t')) pos--;
    return pos == 0 || line[pos - 1] == ';';
}

void file_candidates(const std::string& word, std::vector<std::string>* out) {
    std::size_t slash = word.rfind('/');
    // The slash stays in dir, so dir + name still begins with the typed word: "out/pl" splits into
    // "out/" and "pl".
    std::string dir = slash == std::string::npos ? "" : word.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? word : word.substr(slash + 1);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && (base.empty() || base[0] != '.')) continue;
        if (name.compare(0, base.size(), base) != 0) continue;
        std::string full = dir + name;
        struct stat st;
        // The slash also tells cp_complete to add no space, so the path can go on. An entry that
        // stat fails on is still offered, without a slash.
        if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) full += '/';
        out->push_back(full);
    }
    closedir(d);
}

}  // namespace

std::size_t cp_complete_word_start(const std::string& before_cursor) {
    std::size_t start = before_cursor.size();
    while (start > 0 && !word_break(before_cursor[start - 1])) start--;
    return start;
}

std::vector<std::string> cp_complete_candidates(Session& s, const std::string& before_cursor,
                                                std::size_t word_start) {
    std::string word = before_cursor.substr(std::min(word_start, before_cursor.size()));
    std::vector<std::string> out;
    if (at_command_start(before_cursor, word_start)) {
        // Only the commands this program carries out.
        for (const Command* c = cp_coms; c->name; c++)
            if (c->handler && !c->korva_only && std::string_view(c->name).starts_with(word))
                out.push_back(c->name);
    } else {
        if (const Plot* p = s.vec.current_plot)
            for (const std::unique_ptr<Vector>& v : p->vectors)
                if (v->name.starts_with(word)) out.push_back(v->name);
        file_candidates(word, &out);
    }
    std::sort(out.begin(), out.end());
    // unique drops only adjacent equals, hence the sort. A vector and a file of one name must
    // count as a single match.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string cp_common_prefix(const std::vector<std::string>& words) {
    if (words.empty()) return "";
    std::string prefix = words.front();
    for (const std::string& w : words) {
        std::size_t n = 0;
        while (n < prefix.size() && n < w.size() && prefix[n] == w[n]) n++;
        prefix.resize(n);
    }
    return prefix;
}

Completion cp_complete(Session& s, const std::string& before_cursor) {
    Completion c;
    const std::size_t start = cp_complete_word_start(before_cursor);
    std::vector<std::string> words = cp_complete_candidates(s, before_cursor, start);
    if (words.empty()) return c;
    const std::size_t typed = before_cursor.size() - start;
    const std::string prefix = cp_common_prefix(words);
    if (words.size() == 1) {
        c.insert = prefix.substr(typed);
        // A complete word gets its space too: "plot" as the only match for "plot" inserts just "
        // ".
        if (prefix.back() != '/') c.insert += ' ';
    } else if (prefix.size() > typed) {
        // With "plot" and "plotx" for "pl", this inserts "ot" and lists nothing; completing again
        // then lists both.
        c.insert = prefix.substr(typed);
    } else {
        c.listed = std::move(words);
    }
    return c;
}
