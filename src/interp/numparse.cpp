#include "interp/numparse.h"

#include <charconv>
#include <cmath>
#include <string>

#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool digit_at(std::string_view t, std::size_t i) { return i < t.size() && string_is_digit(t[i]); }

// Moves i past a run of digits and an optional "." with at least one digit after it (the
// exponent of "2e3.raw" stops before its point).
void skip_digits_and_fraction(std::string_view t, std::size_t* i) {
    while (digit_at(t, *i)) ++*i;
    if (*i < t.size() && t[*i] == '.' && digit_at(t, *i + 1)) {
        ++*i;
        while (digit_at(t, *i)) ++*i;
    }
}

// The decimal exponent of the leading digit of a digit text such as "0.00123" (-3).
long leading_exponent(std::string_view digits) {
    std::size_t point = digits.find('.');
    std::string_view whole = digits.substr(0, point);
    std::size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos) return static_cast<long>(whole.size() - first) - 1;
    if (point == std::string_view::npos) return 0;
    std::string_view fraction = digits.substr(point + 1);
    std::size_t nonzero = fraction.find_first_not_of('0');
    return nonzero == std::string_view::npos ? 0 : -static_cast<long>(nonzero) - 1;
}

// Converts "digits[.digits][e[-]digits]" with correct rounding, whatever the C locale says.
// Out-of-range results become infinity or zero as their size demands.
double decimal_value(const std::string& text, long exponent_hint) {
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) return exponent_hint > 0 ? HUGE_VAL : 0.0;
    if (ec != std::errc()) return 0.0;
    return value;
}

// The integer exponent written in text ("-12", "+3", "7"); saturates far beyond any double.
long exponent_value(std::string_view text) {
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    long value = 0;
    for (char c : text) {
        if (!string_is_digit(c)) break;
        if (value < 100000000) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

struct Suffix {
    int power = 0;
    bool mil = false;
    std::string_view exponent;  // the text after an "e" suffix, when there is one
    bool has_exponent = false;
};

struct ScaleRow {
    const char* letters;  // matched without regard to case; longer rows come first
    int power;
    bool mil;
};

// clang-format off
constexpr ScaleRow kScales[] = {
    {"meg",   6, false},
    {"mil",  -6, true},   // thousandths of an inch: the mantissa is also multiplied by 25.4
    {"t",    12, false},
    {"g",     9, false},
    {"k",     3, false},
    {"m",    -3, false},
    {"u",    -6, false},
    {"n",    -9, false},
    {"p",   -12, false},
    {"f",   -15, false},
};
// clang-format on

// Reads the scale suffix at *i, moving past the characters it takes.
Suffix read_suffix(std::string_view t, std::size_t* i) {
    Suffix suffix;
    if (*i >= t.size()) return suffix;
    if (string_lower_char(t[*i]) == 'e') {
        std::size_t start = ++*i;
        if (*i < t.size() && (t[*i] == '+' || t[*i] == '-')) ++*i;
        skip_digits_and_fraction(t, i);
        suffix.has_exponent = true;
        suffix.exponent = t.substr(start, *i - start);
        return suffix;
    }
    for (const ScaleRow& row : kScales) {
        if (string_prefix_nocase(row.letters, t.substr(*i))) {
            suffix.power = row.power;
            suffix.mil = row.mil;
            *i += std::string_view(row.letters).size();
            return suffix;
        }
    }
    return suffix;
}

// The value of the mantissa text scaled by the suffix.
double scaled_value(std::string_view mantissa, const Suffix& suffix) {
    std::string text(mantissa);
    long hint = leading_exponent(mantissa);
    if (text.find_first_not_of("0.") == std::string::npos) return 0.0;
    if (suffix.has_exponent && suffix.exponent.find('.') != std::string_view::npos) {
        // A fractional power of ten ("1e0.5") has no exact decimal form.
        std::string power(suffix.exponent[0] == '+' ? suffix.exponent.substr(1) : suffix.exponent);
        double p = 0.0;
        std::from_chars(power.data(), power.data() + power.size(), p);
        return decimal_value(text, hint) * std::pow(10.0, p);
    }
    long power = suffix.has_exponent ? exponent_value(suffix.exponent) : suffix.power;
    text += 'e';
    text += std::to_string(power);
    double value = decimal_value(text, hint + power);
    return suffix.mil ? value * 25.4 : value;
}

}  // namespace

std::optional<double> numparse(Session& s, std::string_view* cursor, bool whole) {
    std::string_view t = *cursor;
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (!digit_at(t, i) && !(i < t.size() && t[i] == '.' && digit_at(t, i + 1)))
        return std::nullopt;
    std::size_t mantissa_start = i;
    // The mantissa may end in its point ("5.", "1./3"): the point belongs to the number.
    while (digit_at(t, i)) ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (digit_at(t, i)) ++i;
    }
    std::string_view mantissa = t.substr(mantissa_start, i - mantissa_start);
    Suffix suffix = read_suffix(t, &i);
    if (whole && i < t.size()) return std::nullopt;
    // Strict numbers keep unit letters apart from the digits: 5_V and 1kV, never 5V.
    if (s.var.strictnumparse && i < t.size() && is_letter(t[i]) && string_is_digit(t[i - 1]))
        return std::nullopt;
    while (i < t.size() && (is_letter(t[i]) || t[i] == '_')) i++;
    double value = scaled_value(mantissa, suffix);
    if (negative) value = -value;
    *cursor = t.substr(i);
    if (s.var.debug.parser)
        out_errorf(s, s.cp.err_stream, "numparse: got %e, left = %s\n", value,
                   std::string(*cursor).c_str());
    return value;
}
