// Aliases: the alias list, its expansion over each ;-separated command and the alias command.
#include <algorithm>

#include "interp/history.h"
#include "session.h"
#include "util/output.h"

namespace {

// An alias may expand to another at most this many times in a row.
constexpr int kAliasRounds = 21;

bool is_separator(const Word& w) { return !w.null && w.text == ";" && !w.is_quoted(0); }

Alias* find_alias(Session& s, const std::string& name) {
    auto it = std::find_if(s.hist.aliases.begin(), s.hist.aliases.end(),
                           [&](const Alias& a) { return a.name == name; });
    return it == s.hist.aliases.end() ? nullptr : &*it;
}

// One expansion of the command word; nothing when it is no alias. A leading backslash is
// removed from the word instead, and stops the expansion.
std::optional<WordList> expand_once(Session& s, WordList& command) {
    Word& word = command.front();
    if (!word.empty() && word.text[0] == '\\' && !word.is_quoted(0)) {
        word = word.substr(1);
        return std::nullopt;
    }
    const Alias* alias = find_alias(s, word.text);
    if (!alias) return std::nullopt;
    WordList text = alias->text;
    // The alias's own history pass must not decide the caller's echo.
    bool saved = s.hist.did_substitute;
    bool used_history = cp_expandhistory(s, text);
    s.hist.did_substitute = saved;
    if (!used_history && !text.empty() && !text[0].null)
        text.insert(text.end(), command.begin() + 1, command.end());
    return text;
}

// Expands one command in place; false after a failure, which has reported itself.
bool expand_command(Session& s, WordList& command) {
    // Alias texts refer to the command's words through the newest history entry; it holds the
    // command as written through every round, also when one alias expands to another.
    if (!s.hist.history.empty()) s.hist.history.back().words = command;
    for (int round = 0; round < kAliasRounds; round++) {
        std::optional<WordList> next = expand_once(s, command);
        if (!next) return true;
        if (next->empty() || next->front().null) return false;
        bool same = next->front().text == command.front().text;
        command = std::move(*next);
        if (same) return true;
    }
    out_errorf(s, s.cp.err_stream, "Error: alias loop.\n");
    return false;
}

void print_alias(Session& s, const Alias& a, bool with_name) {
    std::string words = wlist_join(a.text);
    if (with_name) {
        out_fprintf(s, s.cp.out_stream, "%s\t%s\n", a.name.c_str(), words.c_str());
    } else {
        out_fprintf(s, s.cp.out_stream, "%s\n", words.c_str());
    }
}

// The replacement words: the arguments after the name. A single argument that holds blanks
// (the usual quoted form, alias pl 'plot !!*') is split at its blanks and tabs.
WordList alias_text(const WordList& args) {
    WordList text(args.begin() + 1, args.end());
    if (text.size() != 1) return text;
    const Word& only = text.front();
    WordList split;
    Word current;
    for (std::size_t i = 0; i < only.size(); i++) {
        char c = only.text[i];
        if ((c == ' ' || c == '\t') && !only.is_quoted(i)) {
            if (!current.empty()) split.push_back(std::move(current));
            current = Word();
        } else {
            current.push(c, only.is_quoted(i));
        }
    }
    if (!current.empty()) split.push_back(std::move(current));
    return split.empty() ? text : split;
}

}  // namespace

void cp_expandalias(Session& s, WordList& words) {
    auto first = std::find_if_not(words.begin(), words.end(), is_separator);
    words.erase(words.begin(), first);
    if (words.empty()) {
        Word empty;
        empty.null = true;
        words.push_back(std::move(empty));
        return;
    }
    if (words.front().null) return;

    std::optional<WordList> remembered;
    if (!s.hist.history.empty()) remembered = s.hist.history.back().words;
    WordList result;
    bool failed = false;
    for (std::size_t start = 0; start < words.size() && !failed;) {
        std::size_t end = start;
        while (end < words.size() && !is_separator(words[end])) end++;
        WordList command(words.begin() + static_cast<std::ptrdiff_t>(start),
                         words.begin() + static_cast<std::ptrdiff_t>(end));
        if (!command.empty()) failed = !expand_command(s, command);
        wlist_append(result, std::move(command));
        if (end < words.size()) result.push_back(words[end]);
        start = end + 1;
    }
    if (remembered) s.hist.history.back().words = std::move(*remembered);
    words = std::move(result);
    if (failed || words.empty()) {
        Word dropped;
        dropped.null = true;
        if (words.empty()) {
            words.push_back(std::move(dropped));
        } else {
            words.front() = std::move(dropped);
        }
    }
}

void cmd_alias(Session& s, const WordList& args) {
    if (args.empty()) {
        for (const Alias& a : s.hist.aliases) print_alias(s, a, true);
        return;
    }
    const std::string& name = args.front().text;
    if (args.size() == 1) {
        if (const Alias* a = find_alias(s, name)) print_alias(s, *a, false);
        return;
    }
    if (Alias* a = find_alias(s, name)) {
        a->text = alias_text(args);
        return;
    }
    auto place = std::find_if(s.hist.aliases.begin(), s.hist.aliases.end(),
                              [&](const Alias& a) { return name < a.name; });
    s.hist.aliases.insert(place, Alias{name, alias_text(args)});
}
