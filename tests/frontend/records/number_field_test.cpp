/*
 * Tests field_number, which turns the text of an input field into either a value or a refusal
 * sentence that begins with the field's label. One table runs through suffixes, blanks, malformed
 * text and limits.
 */
#include "frontend/records/number_field.h"

#include <gtest/gtest.h>

#include "support/capture_sink.h"

namespace {

TEST(NumberField, ReadsAsTheCommandLanguage) {
    TestSession t;
    struct Case {
        const char* text;
        NumberField field;
        double value;  // when taken
        const char* refusal;
    };
    // The members are the label, the least value allowed if there is one, and whether only whole
    // numbers are taken.
    const NumberField limit{"X Minimum", std::nullopt, false};
    const NumberField harmonics{"Harmonics", 1.0, true};
    const Case cases[] = {
        {"100u", limit, 100e-6, ""},
        {"  1k ", limit, 1e3, ""},
        {"10meg", limit, 10e6, ""},
        {"2.5kHz", limit, 2.5e3, ""},  // unit letters after the number are ignored
        {"-3.3e-3", limit, -3.3e-3, ""},
        {"", limit, 0, "X Minimum: enter a number."},
        {"   ", limit, 0, "X Minimum: enter a number."},
        {"abc", limit, 0, "X Minimum: \"abc\" is not a number."},
        {"1k 2", limit, 0, "X Minimum: \"1k 2\" is not a number."},
        {"1e999", limit, 0, "X Minimum: \"1e999\" is not a number."},
        {"10", harmonics, 10, ""},
        {"0", harmonics, 0, "Harmonics: 0 is too small; the least is 1."},
        {"-4", harmonics, 0, "Harmonics: -4 is too small; the least is 1."},
        {"2.5", harmonics, 0, "Harmonics: 2.5 is not a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FieldValue v = field_number(t.session, c.field, c.text);
        EXPECT_EQ(v.refusal, c.refusal);
        // A value is present exactly when the refusal is empty, so callers can test either one.
        EXPECT_EQ(v.value.has_value(), *c.refusal == '\0');
        if (v.value) {
            EXPECT_DOUBLE_EQ(*v.value, c.value);
        }
    }
    // Refusals travel only in the return value; nothing is reported through the session.
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
