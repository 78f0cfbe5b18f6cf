// The set command: parsing "name", "name = value" and "name = ( list )" forms into variables,
// and the listing of every variable when it is given no arguments.
#include <algorithm>
#include <cctype>

#include "interp/numparse.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"

namespace {

// True when a letter follows a point in text other than as an exponent ("2.raw", "5.txt"):
// such a text names a file, though the number reader would take it as 2 with unit letters.
bool looks_like_file_name(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); i++) {
        if (text[i] != '.' || !std::isalpha(static_cast<unsigned char>(text[i + 1]))) continue;
        const bool exponent = (text[i + 1] == 'e' || text[i + 1] == 'E') && i + 2 < text.size() &&
                              (std::isdigit(static_cast<unsigned char>(text[i + 2])) ||
                               text[i + 2] == '+' || text[i + 2] == '-');
        if (!exponent) return true;
    }
    return false;
}

// A real when the number reader takes the whole text (unit letters included) and the text is
// not a file name, else a string.
Variable value_of(Session& s, const std::string& text) {
    std::string_view cursor = text;
    std::optional<double> number = numparse(s, &cursor, false);
    if (number && cursor.empty() && !looks_like_file_name(text))
        return Variable::make_real(*number);
    return Variable::make_string(text);
}

bool bad_set_form(Session& s) {
    out_errorf(s, s.cp.err_stream, "Error: bad set form.\n");
    return false;
}

// The words after an opening "(" up to its matching ")", nested parentheses kept as elements.
bool parse_list(Session& s, const WordList& words, std::size_t* i, Variable* out) {
    std::vector<Variable> elements;
    int depth = 1;
    while (*i < words.size()) {
        const std::string& w = words[(*i)++].text;
        if (w == "(") depth++;
        if (w == ")" && --depth == 0) {
            *out = Variable::make_list(std::move(elements));
            return true;
        }
        elements.push_back(value_of(s, w));
    }
    return bad_set_form(s);
}

bool begins_with_equals(const WordList& words, std::size_t i) {
    return i < words.size() && !words[i].text.empty() && words[i].text[0] == '=';
}

// Finds the value text of the variable whose name was just taken; false after an error.
bool value_text(Session& s, const WordList& words, std::size_t* i, std::string* name,
                std::string* value) {
    std::size_t equals = name->find('=');
    if (*i < words.size() && words[*i].text == "=") {
        if (++*i >= words.size()) return bad_set_form(s);
        *value = words[(*i)++].text;
    } else if (begins_with_equals(words, *i)) {
        *value = words[(*i)++].text.substr(1);
    } else if (equals != std::string::npos) {
        *value = name->substr(equals + 1);
        name->resize(equals);
        if (value->empty()) {
            if (*i >= words.size()) {
                out_errorf(s, s.cp.err_stream, "Error:  %s equals what?.\n", name->c_str());
                return false;
            }
            *value = words[(*i)++].text;
        }
    } else {
        return bad_set_form(s);
    }
    return true;
}

struct ListingEntry {
    std::string name;
    char mark;  // ' ' for the user's variables, '*' for computed ones
    Variable value;
};

std::vector<ListingEntry> listing_entries(Session& s) {
    std::vector<ListingEntry> entries;
    for (const Variable& v : s.var.variables) entries.push_back({v.name, ' ', v});
    if (const Plot* plot = s.vec.current_plot) {
        for (const Variable& option : plot->options) entries.push_back({option.name, '*', option});
        for (const char* name : {"plots", "curplot", "curplottitle", "curplotname", "curplotdate"})
            if (std::optional<Variable> v = var_special(s, name))
                entries.push_back({name, '*', *v});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListingEntry& a, const ListingEntry& b) {
                         if (a.name != b.name) return a.name < b.name;
                         return a.mark < b.mark;
                     });
    return entries;
}

void list_variables(Session& s) {
    std::vector<ListingEntry> entries = listing_entries(s);
    if (entries.empty()) return;
    const std::string* previous = nullptr;
    for (const ListingEntry& e : entries) {
        if (previous && *previous == e.name) continue;
        previous = &e.name;
        if (e.value.type == VAR_BOOL) {
            out_page(s, string_printf("%c %s\n", e.mark, e.name.c_str()), false);
            continue;
        }
        out_pagef(s, "%c %s\t", e.mark, e.name.c_str());
        // The value goes out unformatted, so no length limit of a formatted write cuts it.
        std::string value = wlist_join(cp_varwl(s, e.value));
        if (e.value.type == VAR_LIST)
            out_page(s, "( " + value + " )\n", false);
        else
            out_page(s, value + "\n", false);
    }
    out_page(s, "", true);
}

}  // namespace

bool cp_setparse(Session& s, const WordList& words, std::vector<Variable>* out) {
    std::vector<Variable> vars;
    std::size_t i = 0;
    while (i < words.size()) {
        std::string name = cp_trim_dquotes(words[i++].text);
        if (!begins_with_equals(words, i) && name.find('=') == std::string::npos) {
            Variable flag = Variable::make_flag(true);
            flag.name = std::move(name);
            vars.push_back(std::move(flag));
            continue;
        }
        std::string text;
        if (!value_text(s, words, &i, &name, &text)) return false;
        Variable v;
        if (cp_trim_dquotes(text) == "(") {
            if (!parse_list(s, words, &i, &v)) return false;
        } else {
            v = value_of(s, text);
        }
        v.name = std::move(name);
        vars.push_back(std::move(v));
    }
    *out = std::move(vars);
    return true;
}

void cmd_set(Session& s, const WordList& args) {
    if (args.empty()) {
        list_variables(s);
        return;
    }
    std::vector<Variable> vars;
    if (!cp_setparse(s, args, &vars)) return;
    for (Variable& v : vars) {
        std::string name = v.name;
        cp_vset(s, name, std::move(v));
    }
}
