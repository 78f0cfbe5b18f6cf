// String helpers for byte strings, in the plain C locale (no locale tables consulted).
#pragma once

#include <optional>
#include <string>
#include <string_view>

bool string_is_space(char c);  // the six bytes 9..13 and 32
bool string_is_digit(char c);
char string_lower_char(char c);

// True when every character of prefix stands at the same place in text.
bool string_has_prefix(std::string_view prefix, std::string_view text);
std::string string_copy(std::string_view text);
// True when a non-empty needle occurs in haystack.
bool string_contains(std::string_view needle, std::string_view haystack);
void string_append_char(std::string& buffer, char c);
// Value of the leading run of decimal digits; 0 when there is none (no sign, no blanks).
int string_to_int(std::string_view text);
bool string_eq_nocase(std::string_view a, std::string_view b);
bool string_prefix_nocase(std::string_view prefix, std::string_view text);
void string_lower(std::string& text);
// Skips white space; yields the next run of non-white-space and moves the cursor past it and
// past the white space that follows; null at the end. Tokens are cut at 511 characters.
std::optional<std::string> string_next_token(std::string_view* cursor);
