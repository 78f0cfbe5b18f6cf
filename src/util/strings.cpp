/*
 * Classifies, compares and splits byte strings using ASCII rules alone, so results do not depend
 * on the locale. The case-insensitive comparisons and the tokenizer are built on the small
 * character tests. Bytes outside A to Z pass through lowering unchanged.
 */
#include "util/strings.h"

namespace {

constexpr std::size_t kTokenLimit = 511;

}  // namespace

bool string_is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool string_is_digit(char c) { return c >= '0' && c <= '9'; }

char string_lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool string_has_prefix(std::string_view prefix, std::string_view text) {
    // substr shortens itself to the text's end, so a text shorter than prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

std::string string_copy(std::string_view text) { return std::string(text); }

bool string_contains(std::string_view needle, std::string_view haystack) {
    // find reports an empty needle at position 0, hence the separate test.
    return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

void string_append_char(std::string& buffer, char c) { buffer.push_back(c); }

int string_to_int(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (!string_is_digit(c)) break;
        // Saturate instead of overflowing on absurdly long digit runs.
        if (value > (2147483647 - (c - '0')) / 10) return 2147483647;
        // With value 214748364, a digit 7 still fits and gives 2147483647, while an 8 has already
        // returned the maximum above.
        value = value * 10 + (c - '0');
    }
    return value;
}

bool string_eq_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (string_lower_char(a[i]) != string_lower_char(b[i])) return false;
    return true;
}

bool string_prefix_nocase(std::string_view prefix, std::string_view text) {
    return prefix.size() <= text.size() && string_eq_nocase(prefix, text.substr(0, prefix.size()));
}

void string_lower(std::string& text) {
    for (char& c : text) c = string_lower_char(c);
}

std::optional<std::string> string_next_token(std::string_view* cursor) {
    std::string_view& s = *cursor;
    std::size_t i = 0;
    while (i < s.size() && string_is_space(s[i])) i++;
    if (i == s.size()) {
        s = s.substr(s.size());
        return std::nullopt;
    }
    std::size_t start = i;
    while (i < s.size() && !string_is_space(s[i])) i++;
    // Only the copy is cut: the cursor passes the whole run, so the excess is dropped and not
    // returned as another token. From "  ab  cd" this yields "ab" and leaves "cd".
    std::string token(s.substr(start, std::min(i - start, kTokenLimit)));
    while (i < s.size() && string_is_space(s[i])) i++;
    s = s.substr(i);
    return token;
}
