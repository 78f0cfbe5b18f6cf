/*
 * Reads a decimal number with an optional sign, then an exponent or a scale suffix, then any unit
 * letters, which are ignored. sim_read_number accepts a number at the front of the text and
 * reports its length, leaving both outputs untouched on failure. sim_parse_number builds on it and
 * also requires that nothing follows.
 */
#include "sim/number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace korva {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The word must be given in lower case, and pos must not exceed text.size(), or the unsigned
// subtraction wraps.
bool starts_nocase(std::string_view text, size_t pos, std::string_view word) {
    if (text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[pos + i]) != word[i]) return false;
    }
    return true;
}

}  // namespace

bool sim_read_number(std::string_view text, double* value, size_t* used) {
    size_t i = 0;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1.0;
        ++i;
    }
    bool lead = i < text.size() && is_digit(text[i]);
    bool dot_lead = i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1]);
    // A digit must come first or right after a leading dot: '.5' and '5.' are read, while '.', '-'
    // and 'k' are refused.
    if (!lead && !dot_lead) return false;
    // Collect the mantissa as text so strtod does the rounding once, exactly.
    size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
    }
    std::string mant(text.substr(start, i - start));
    double m = std::strtod(mant.c_str(), nullptr);
    double power = 0.0;
    double factor = 1.0;
    if (i < text.size() && lower(text[i]) == 'e') {
        size_t j = i + 1;
        std::string ex;
        // The exponent may hold a dot: '1e2.5' has power 2.5 and takes the pow branch below,
        // giving about 316.2.
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ex += text[j++];
        while (j < text.size() && (is_digit(text[j]) || text[j] == '.')) ex += text[j++];
        power = std::strtod(ex.c_str(), nullptr);  // no digits: a power of 0
        i = j;
    } else if (starts_nocase(text, i, "meg")) {
        // Tested before the single letters, since 'm' alone means 1e-3 in either case: '1meg' is
        // 1e6, '1M' is 0.001.
        power = 6, i += 3;
    } else if (starts_nocase(text, i, "mil")) {
        // A mil is 25.4e-6 m, so '10mil' gives 2.54e-4.
        factor = 25.4, power = -6, i += 3;
    } else if (i < text.size()) {
        switch (lower(text[i])) {
            case 't':
                power = 12;
                ++i;
                break;
            case 'g':
                power = 9;
                ++i;
                break;
            case 'k':
                power = 3;
                ++i;
                break;
            case 'm':
                power = -3;
                ++i;
                break;
            case 'u':
                power = -6;
                ++i;
                break;
            case 'n':
                power = -9;
                ++i;
                break;
            case 'p':
                power = -12;
                ++i;
                break;
            // This applies to a capitalised unit too: '1F' reads as 1e-15.
            case 'f':
                power = -15;
                ++i;
                break;
            default:
                // Other letters scale nothing and are skipped as a unit, so '5v' is 5.
                break;
        }
    }
    while (i < text.size() && is_alpha(text[i])) ++i;
    double v = m;
    // The bound also keeps the cast to int in range; larger powers go through pow.
    if (power != 0.0 && power == std::floor(power) && std::fabs(power) < 400) {
        // Through strtod so that 4.7k is exactly 4700 and 1m the double nearest 1e-3.
        mant += 'e' + std::to_string(static_cast<int>(power));
        v = std::strtod(mant.c_str(), nullptr) * factor;
    } else if (power != 0.0) {
        v = m * factor * std::pow(10.0, power);
    }
    // Overflow such as '1e999' is refused, while underflow such as '1e-999' is accepted as zero.
    if (!std::isfinite(v)) return false;
    *value = sign * v;
    *used = i;
    return true;
}

// '10kohm' passes, but '10k5' fails because reading stops at the 5; *value has been written by
// then.
bool sim_parse_number(std::string_view text, double* value) {
    size_t used = 0;
    return sim_read_number(text, value, &used) && used == text.size();
}

}  // namespace korva
