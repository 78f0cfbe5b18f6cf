/*
 * Turns the text of a dialog field into a value or a refusal: blanks are trimmed, the command
 * language's number reader takes the rest, then the whole-number and minimum checks run, and the
 * first failure returns.
 */
#include "frontend/records/number_field.h"

#include <cmath>

#include "interp/numparse.h"
#include "util/output.h"

namespace {

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

std::string number_text(double v) { return string_printf("%g", v); }

}  // namespace

FieldValue field_number(Session& s, const NumberField& field, std::string_view text) {
    FieldValue out;
    const std::string name = field.name;
    std::string_view t = trimmed(text);
    if (t.empty()) {
        out.refusal = name + ": enter a number.";
        return out;
    }
    std::string_view cursor = t;
    std::optional<double> v = numparse(s, &cursor, false);
    // Text left in cursor after the number refuses the field. Infinity is refused here because it
    // would pass both checks below.
    if (!v || !cursor.empty() || !std::isfinite(*v)) {
        out.refusal = name + ": \"" + std::string(t) + "\" is not a number.";
        return out;
    }
    if (field.integer && *v != std::floor(*v)) {
        out.refusal = name + ": " + number_text(*v) + " is not a whole number.";
        return out;
    }
    // The minimum itself is accepted, and a field without one has no lower limit.
    if (field.minimum && *v < *field.minimum) {
        out.refusal = name + ": " + number_text(*v) + " is too small; the least is " +
                      number_text(*field.minimum) + ".";
        return out;
    }
    out.value = v;
    return out;
}
