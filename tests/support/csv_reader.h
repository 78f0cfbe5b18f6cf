// A CSV reader for the tests, written from RFC 4180 alone: records end in CR LF, a field in
// double quotes may hold commas, line breaks and doubled quotes. Anything else is an error, so
// a writer that strays from the rules fails the tests that read its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using CsvRecord = std::vector<std::string>;

// The records of the text, or nothing when it breaks the rules (the reason in *error).
inline std::optional<std::vector<CsvRecord>> csv_parse(std::string_view text, std::string* error) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    std::size_t i = 0;
    auto fail = [&](const char* why) {
        *error = std::string(why) + " at byte " + std::to_string(i);
        return std::nullopt;
    };
    while (i < text.size()) {
        if (text[i] == '"') {
            i++;
            for (;;) {
                if (i >= text.size()) return fail("unterminated quoted field");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') return fail("quote inside an unquoted field");
                field += text[i++];
            }
        }
        if (i >= text.size()) return fail("last record without CR LF");
        if (text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            i++;
            continue;
        }
        if (text.substr(i, 2) != "\r\n") return fail("line end other than CR LF");
        record.push_back(std::move(field));
        field.clear();
        records.push_back(std::move(record));
        record.clear();
        i += 2;
    }
    return records;
}
