// Numbers typed into dialog fields, read as the command language reads them ("100u", "1k",
// "10meg", unit letters after the number ignored), and the refusal that names the field when
// the text is no number, empty, or out of the field's range. No Qt types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Session;

struct NumberField {
    const char* name;               // as the dialog labels it, without the colon: "X Minimum"
    std::optional<double> minimum;  // the lowest value taken, when there is one
    bool integer = false;           // a count: the value must be whole
};

struct FieldValue {
    std::optional<double> value;
    std::string refusal;  // why the text was refused, naming the field; empty when taken
};

// Reads text for field: blanks around the number allowed, nothing else after it.
FieldValue field_number(Session& s, const NumberField& field, std::string_view text);
