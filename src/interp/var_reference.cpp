// $ references: finding them in command words, their values, and the computed variables
// that the current plot and the vectors provide.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/vectors.h"

namespace {

constexpr std::size_t kInputLineLimit = 511;

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || string_is_digit(c) || c == '_';
}

// True when w[i] exists and is an unquoted character.
bool plain_at(const Word& w, std::size_t i) { return i < w.size() && !w.is_quoted(i); }

// Past an optional bracketed range such as "[2]", "[2-3]", "[2-]" or "[$i]" at i. Once a "$"
// stands inside, the names of references are part of the range too.
std::size_t skip_range(const Word& w, std::size_t i) {
    if (!plain_at(w, i) || w.text[i] != '[') return i;
    std::size_t j = i + 1;
    bool reference = false;
    while (plain_at(w, j)) {
        const char c = w.text[j];
        if (c == '$') {
            reference = true;
        } else if (!string_is_digit(c) && c != '-' &&
                   !(reference && (is_name_char(c) || c == '#' || c == '?' || c == '&'))) {
            break;
        }
        j++;
    }
    return plain_at(w, j) && w.text[j] == ']' ? j + 1 : i;
}

// Past a vector name at i: name characters, dots, and balanced parentheses with whatever
// stands inside them (v(out), tran1.v(2), i(vin)).
std::size_t skip_vector_name(const Word& w, std::size_t i) {
    int depth = 0;
    while (plain_at(w, i)) {
        char c = w.text[i];
        if (c == '(') {
            depth++;
        } else if (c == ')') {
            if (depth == 0) break;
            depth--;
        } else if (c == '$' ||
                   (depth == 0 && !is_name_char(c) && c != '.' && c != '#' && c != '@')) {
            break;
        }
        i++;
    }
    return i;
}

// The length of the reference that starts at `start` (just after a "$"); 0 when nothing there
// can start a reference.
std::size_t reference_length(const Word& w, std::size_t start) {
    if (!plain_at(w, start)) return 0;
    char c = w.text[start];
    if (c == '$' || c == '<') return 1;
    std::size_t i = start;
    if (c == '&') {
        std::size_t end = skip_vector_name(w, start + 1);
        return end == start + 1 ? 0 : skip_range(w, end) - start;
    }
    if (c == '#' || c == '?') i++;
    if ((c == '#' || c == '?') && plain_at(w, i) && w.text[i] == '&') {
        std::size_t end = skip_vector_name(w, i + 1);
        return end == i + 1 ? 0 : skip_range(w, end) - start;
    }
    std::size_t name_start = i;
    while (plain_at(w, i) && is_name_char(w.text[i])) i++;
    if (i == name_start) return 0;
    return skip_range(w, i) - start;
}

std::size_t find_dollar(const Word& w, std::size_t from) {
    for (std::size_t i = from; i < w.size(); i++)
        if (w.text[i] == '$' && !w.is_quoted(i)) return i;
    return std::string::npos;
}

// Where the range part of a reference begins: its first "[" outside parentheses.
std::size_t range_start(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '(') depth++;
        if (text[i] == ')' && depth > 0) depth--;
        if (text[i] == '[' && depth == 0) return i;
    }
    return std::string_view::npos;
}

// The positions, in order, that a range such as "[2]", "[2-3]", "[3-2]" or "[2-]" selects from
// `size` elements (one-based; 0 stands for the first element). An empty range keeps all.
std::vector<std::size_t> range_positions(std::string_view range, std::size_t size) {
    std::vector<std::size_t> positions;
    if (range.size() < 2) {
        positions.resize(size);
        for (std::size_t i = 0; i < size; i++) positions[i] = i;
        return positions;
    }
    std::string_view body = range.substr(1, range.size() - 2);
    std::size_t p = 0;
    while (p < body.size() && string_is_digit(body[p])) p++;
    long lo = std::max(1, string_to_int(body.substr(0, p)));
    long hi = lo;
    if (p < body.size() && body[p] == '-') {
        std::string_view rest = body.substr(p + 1);
        if (rest.empty() || !string_is_digit(rest[0])) {
            if (static_cast<std::size_t>(lo) > size) return positions;
            hi = static_cast<long>(size);
        } else {
            hi = std::max(1, string_to_int(rest));
        }
    }
    const long first = std::min(lo, hi) - 1;
    const long last = std::max(lo, hi) - 1;
    if (static_cast<std::size_t>(first) >= size) return positions;
    const std::size_t end = std::min(size, static_cast<std::size_t>(last) + 1);
    for (std::size_t i = static_cast<std::size_t>(first); i < end; i++) positions.push_back(i);
    if (hi < lo) std::reverse(positions.begin(), positions.end());
    return positions;
}

// Keeps the elements the range selects.
void apply_range(WordList& words, std::string_view range) {
    if (range.size() < 2) return;
    WordList kept;
    for (std::size_t i : range_positions(range, words.size())) kept.push_back(std::move(words[i]));
    words = std::move(kept);
}

// A range with references inside ("[$i]") after their expansion; false (after the reference's
// own message) when one of them fails.
bool expand_range_references(Session& s, std::string_view range, std::string* out) {
    *out = std::string(range);
    if (range.size() < 2 || range.find('$') == std::string_view::npos) return true;
    WordList body{Word(std::string(range.substr(1, range.size() - 2)))};
    if (!cp_expandvars(s, body)) return false;
    *out = "[" + wlist_join(body) + "]";
    return true;
}

// The next line for $<: from the user through the output routines while the input stream is
// the standard input (the window program answers with its prompt box), else from the file.
std::optional<std::string> next_input_line(Session& s) {
    if (s.cp.out_stream) std::fflush(s.cp.out_stream);
    if (s.cp.in_stream == stdin) return out_input_line(s);
    std::string line;
    bool got = false;
    int c = EOF;
    while (s.cp.in_stream && line.size() < kInputLineLimit &&
           (c = std::fgetc(s.cp.in_stream)) != EOF) {
        got = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!got) return std::nullopt;
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// $<: one line of the input stream, as words; "EOF" at its end.
WordList read_input_line(Session& s) {
    std::optional<std::string> line = next_input_line(s);
    if (!line) return WordList{Word("EOF")};
    std::optional<WordList> words = cp_lexline(s, *line);
    if (!words || words->empty() || (words->size() == 1 && (*words)[0].null))
        return WordList{Word("")};
    for (Word& w : *words) w.null = false;
    return *words;
}

// A user's variable, else a computed one, by name.
std::optional<Variable> any_variable(Session& s, std::string_view name) {
    if (const Variable* v = cp_findvar(s, name)) return *v;
    return var_special(s, name);
}

std::optional<WordList> no_such_variable(Session& s, std::string_view name) {
    out_errorf(s, s.cp.err_stream, "Error: %s: no such variable.\n", std::string(name).c_str());
    return std::nullopt;
}

std::optional<WordList> named_value(Session& s, std::string_view name, std::string_view* range,
                                    std::string* digits_range) {
    if (name.empty()) return no_such_variable(s, name);
    if (const Variable* v = cp_findvar(s, name)) return cp_varwl(s, *v);
    if (string_is_digit(name[0])) {
        // $1 is the first word of argv.
        if (const Variable* argv = cp_findvar(s, "argv")) {
            std::string digits = std::to_string(string_to_int(name));
            *digits_range = "[" + digits + "]";
            *range = *digits_range;
            return cp_varwl(s, *argv);
        }
    }
    if (std::optional<Variable> v = var_special(s, name)) return cp_varwl(s, *v);
    if (const char* env = std::getenv(std::string(name).c_str())) return WordList{Word(env)};
    return no_such_variable(s, name);
}

// The vector a $& name finds (the first, with a warning, when it finds several), or null.
const Vector* reference_vector(Session& s, std::string_view name, bool warn) {
    const Vector* v = vec_lookup(s, name);
    if (v && v->list_next && warn)
        out_errorf(s, s.cp.err_stream,
                   "Warning: only one vector may be accessed with the $& notation.\n");
    return v;
}

std::size_t value_count(const Vector* v) { return static_cast<std::size_t>(v->length()); }

// Element i of the vector as $& gives it: the real part of a complex value.
double value_at(const Vector* v, std::size_t i) {
    return v->is_real() ? v->real_data[i] : v->complex_data[i].re;
}

// $&name: the values of the vector the name finds.
std::optional<Variable> vector_variable(Session& s, std::string_view name) {
    const Vector* v = reference_vector(s, name, true);
    if (!v) return std::nullopt;
    const std::size_t n = value_count(v);
    if (n == 1) return Variable::make_real(value_at(v, 0));
    std::vector<Variable> elements;
    elements.reserve(n);
    for (std::size_t i = 0; i < n; i++) elements.push_back(Variable::make_real(value_at(v, i)));
    return Variable::make_list(std::move(elements));
}

// $&name[range]: only the selected values become words, so that reading one element of a long
// vector costs no more than the element.
std::optional<WordList> vector_range_words(Session& s, std::string_view name,
                                           std::string_view range) {
    const Vector* v = reference_vector(s, name, true);
    if (!v) return no_such_variable(s, std::string("&") + std::string(name));
    WordList words;
    for (std::size_t i : range_positions(range, value_count(v)))
        words.emplace_back(cp_real_text(value_at(v, i)));
    return words;
}

// $#&name and $?&name: the point count and whether the vector exists, without making the list.
std::optional<WordList> vector_count_words(Session& s, std::string_view name, bool count) {
    const Vector* v = reference_vector(s, name, count);
    if (!count) return WordList{Word(v ? "1" : "0")};
    if (!v) return no_such_variable(s, std::string("&") + std::string(name));
    return WordList{Word(std::to_string(value_count(v)))};
}

}  // namespace

std::optional<Variable> var_special(Session& s, std::string_view name) {
    if (!name.empty() && name[0] == '&') return vector_variable(s, name.substr(1));
    const Plot* plot = s.vec.current_plot;
    if (!plot) return std::nullopt;
    for (const Variable& option : plot->options)
        if (option.name == name) return option;
    if (name == "curplot") return Variable::make_string(plot->short_name);
    if (name == "curplotname") return Variable::make_string(plot->analysis_name);
    if (name == "curplottitle") return Variable::make_string(plot->title);
    if (name == "curplotdate") return Variable::make_string(plot->date);
    if (name == "plots") {
        std::vector<Variable> names;
        for (auto it = s.vec.plot_list.rbegin(); it != s.vec.plot_list.rend(); ++it)
            names.push_back(Variable::make_string((*it)->short_name));
        return Variable::make_list(std::move(names));
    }
    return std::nullopt;
}

std::optional<WordList> var_reference(Session& s, std::string_view text) {
    if (text.empty()) return WordList{Word("$")};
    if (text == "$") return WordList{Word("Process ID not available\n")};
    if (text == "<") return read_input_line(s);
    std::size_t bracket = range_start(text);
    std::string_view name = text.substr(0, bracket);
    std::string expanded_range;
    if (!expand_range_references(s, bracket == std::string_view::npos ? "" : text.substr(bracket),
                                 &expanded_range))
        return std::nullopt;
    std::string_view range = expanded_range;
    std::string digits_range;
    std::optional<WordList> words;
    if ((name[0] == '#' || name[0] == '?') && name.size() > 2 && name[1] == '&') {
        words = vector_count_words(s, name.substr(2), name[0] == '#');
        if (!words) return std::nullopt;
    } else if (name[0] == '&' && !range.empty() && name.size() > 1 && !cp_findvar(s, name)) {
        words = vector_range_words(s, name.substr(1), range);
        if (!words) return std::nullopt;
        return words;
    } else if ((name[0] == '#' || name[0] == '?') && name.size() > 1) {
        std::optional<Variable> v = any_variable(s, name.substr(1));
        if (name[0] == '?') {
            words = WordList{Word(v ? "1" : "0")};
        } else if (!v) {
            return no_such_variable(s, name.substr(1));
        } else {
            std::size_t count = v->type == VAR_LIST ? v->list.size() : v->type == VAR_BOOL ? 0 : 1;
            words = WordList{Word(std::to_string(count))};
        }
    } else {
        words = named_value(s, name, &range, &digits_range);
        if (!words) return std::nullopt;
    }
    apply_range(*words, range);
    return words;
}

bool cp_expandvars(Session& s, WordList& words) {
    std::size_t i = 0;
    std::size_t from = 0;
    while (i < words.size()) {
        std::size_t dollar = words[i].null ? std::string::npos : find_dollar(words[i], from);
        if (dollar == std::string::npos) {
            i++;
            from = 0;
            continue;
        }
        const Word& w = words[i];
        std::size_t length = reference_length(w, dollar + 1);
        Word prefix = w.substr(0, dollar);
        Word rest = w.substr(dollar + 1 + length);
        std::optional<WordList> found =
            var_reference(s, std::string_view(w.text).substr(dollar + 1, length));
        WordList value = found ? std::move(*found) : WordList{};
        if (value.empty()) {
            // Nothing to put in place of the word: the line goes, unless text stood before.
            if (prefix.empty()) return false;
            value.push_back(prefix);
        } else {
            prefix.append(value[0]);
            value[0] = std::move(prefix);
        }
        // Searching goes on after the inserted value, so a "$" in a value stays as it is.
        from = value.back().size();
        value.back().append(rest);
        i = wlist_splice(words, i, std::move(value));
    }
    return true;
}
