/*
 * Keeps the user's shell variables in the session's list and gives them back as typed values or as
 * command words. Setting and unsetting take the same path: the built-in switches change first,
 * then cp_usrset gives a verdict, and only OPTION_RECORD lets the list change. The cp_getvar
 * overloads look a name up and convert the stored value to the type asked for. cp_varwl turns a
 * value into words for $ references, and its reals go through cp_real_text.
 */
#include "interp/variables.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "session.h"
#include "util/output.h"

namespace {

// Compares names exactly. The result points into the vector, so it goes stale once an entry is
// inserted or erased.
Variable* find_variable(Session& s, std::string_view name) {
    for (Variable& v : s.var.variables)
        if (v.name == name) return &v;
    return nullptr;
}

bool bad_type(int type) { return type < VAR_BOOL || type > VAR_LIST; }

// A stored type outside the five is an internal fault; cp_getvar then still yields true.
bool report_bad_type(Session& s, const Variable& v) {
    if (!bad_type(v.type)) return false;
    out_errorf(s, s.cp.err_stream, "cp_getvar: Internal Error: bad var type %d.\n", v.type);
    return true;
}

// A real truncated toward zero into an int, saturating instead of overflowing.
int truncate_to_int(double value) {
    // NaN fails both range tests below, and casting it to int would be undefined, so it is caught
    // first. In range, -3.9 becomes -3.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The interpreter's own switches, applied by name whatever the value.
void apply_switches(Session& s, const Variable& v) {
    const std::string& n = v.name;
    if (n == "noglob") {
        s.var.noglob = true;
    } else if (n == "nonomatch") {
        s.var.nonomatch = true;
    } else if (n == "history") {
        // Only numbers change the history size, a real being truncated (20.7 gives 20); a value of
        // another type leaves it alone.
        if (v.type == VAR_NUM) s.hist.history_size = v.number;
        if (v.type == VAR_REAL) s.hist.history_size = truncate_to_int(v.real);
    } else if (n == "noclobber") {
        s.var.noclobber = true;
    } else if (n == "prompt") {
        if (v.type == VAR_STRING) s.var.prompt = cp_trim_dquotes(v.string);
    } else if (n == "cpdebug") {
        s.var.cp_debug = true;
        out_errorf(s, s.cp.err_stream,
                   "Warning: program not compiled with cshpar debug messages\n");
    }
}

// Undoes apply_switches by name. An emptied prompt means the default one; history has no branch
// here, so its last size stays.
void clear_switches(Session& s, std::string_view n) {
    if (n == "noglob") s.var.noglob = false;
    if (n == "nonomatch") s.var.nonomatch = false;
    if (n == "noclobber") s.var.noclobber = false;
    if (n == "cpdebug") s.var.cp_debug = false;
    if (n == "prompt") s.var.prompt.clear();
}

// True when the whole text parses and gives exactly the same double, the test cp_real_text uses to
// stop adding digits.
bool reads_back(const std::string& text, double value) {
    double back = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    return ec == std::errc() && end == text.data() + text.size() && back == value;
}

// Flattens nested lists by recursion: a list holding 1 and the list (2 3) gives the three words 1,
// 2, 3.
void append_words(Session& s, const Variable& v, WordList& out) {
    if (v.type == VAR_LIST) {
        for (const Variable& e : v.list) append_words(s, e, out);
        return;
    }
    WordList one = cp_varwl(s, v);
    for (Word& w : one) out.push_back(std::move(w));
}

}  // namespace

// The name stays empty until cp_vset fills it in; a false flag passed there unsets the variable.
Variable Variable::make_flag(bool on) {
    Variable v;
    v.type = VAR_BOOL;
    v.boolean = on ? 1 : 0;
    return v;
}

Variable Variable::make_number(int value) {
    Variable v;
    v.type = VAR_NUM;
    v.number = value;
    return v;
}

Variable Variable::make_real(double value) {
    Variable v;
    v.type = VAR_REAL;
    v.real = value;
    return v;
}

// Quotes are stored as given; cp_varwl and the string cp_getvar trim them on reading.
Variable Variable::make_string(std::string value) {
    Variable v;
    v.type = VAR_STRING;
    v.string = std::move(value);
    return v;
}

Variable Variable::make_list(std::vector<Variable> elements) {
    Variable v;
    v.type = VAR_LIST;
    v.list = std::move(elements);
    return v;
}

void cp_vset(Session& s, std::string_view name_text, Variable value) {
    std::string name = cp_trim_dquotes(name_text);
    // Setting a flag to false is the same as unsetting it, so a stored flag is always true.
    if (value.type == VAR_BOOL && value.boolean == 0) {
        cp_remvar(s, name);
        return;
    }
    if (bad_type(value.type)) {
        out_errorf(s, s.cp.err_stream, "cp_vset: Internal Error: bad variable type %d.\n",
                   value.type);
        return;
    }
    if (value.type == VAR_BOOL) value.boolean = 1;
    value.name = name;
    apply_switches(s, value);
    // The option side effects see the new value before it is stored, so a refused value
    // leaves the variable as it was.
    int result = cp_usrset(s, value, true);
    // Looked up only after cp_usrset, which may change the list and would leave an earlier pointer
    // stale.
    Variable* existing = find_variable(s, name);
    switch (result) {
        case OPTION_RECORD:
            // A replaced variable keeps its place in the list; a new one goes to the front,
            // keeping the newest first.
            if (existing)
                *existing = std::move(value);
            else
                s.var.variables.insert(s.var.variables.begin(), std::move(value));
            break;
        case OPTION_READONLY:
            out_errorf(s, s.cp.err_stream, "Error: %s is a read-only variable.\n", name.c_str());
            break;
        case OPTION_NORECORD:
            if (existing)
                out_errorf(s, s.cp.err_stream,
                           "cp_vset: Internal Error: %s already there, but 'dont record'\n",
                           name.c_str());
            break;
    }
}

// Works for names without a stored entry too: cp_usrset is still told, so an option that is never
// recorded can be switched off.
void cp_remvar(Session& s, std::string_view name) {
    Variable* found = find_variable(s, name);
    Variable stand_in;
    stand_in.type = 0;  // an unset name: no type
    stand_in.name = std::string(name);
    clear_switches(s, name);
    int result = cp_usrset(s, found ? *found : stand_in, false);
    if (result == OPTION_READONLY) {
        out_errorf(s, s.cp.err_stream, "Error: %s is a read-only variable.\n",
                   std::string(name).c_str());
        return;
    }
    if (result != OPTION_RECORD) return;
    // cp_usrset may have changed the list (never for recorded names), so find it again.
    for (auto it = s.var.variables.begin(); it != s.var.variables.end(); ++it) {
        if (it->name == name) {
            // Names are unique, so the first match is the only one, and returning at once avoids
            // using the iterator that erase invalidated.
            s.var.variables.erase(it);
            return;
        }
    }
}

// Takes at most one quote from each end, each independently: "ab with only its opening quote still
// gives ab. The second empty test covers a text that was a single quote.
std::string cp_trim_dquotes(std::string_view text) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return std::string(text);
}

// Finds only stored variables, not the computed ones of var_special. Null when unset; the pointer
// holds until the list next changes.
const Variable* cp_findvar(Session& s, std::string_view name) { return find_variable(s, name); }

bool cp_getvar(Session& s, std::string_view name, VarType type, int* result) {
    const Variable* v = find_variable(s, name);
    if (v && report_bad_type(s, *v)) return true;
    // A flag query writes the result either way, and a variable holding the number 1 does not
    // count as a set flag.
    if (type == VAR_BOOL) {
        *result = 0;
        if (v && v->type == VAR_BOOL) {
            *result = 1;
            return true;
        }
        return false;
    }
    // From here on a false return leaves the caller's value untouched, so a default put there
    // beforehand survives.
    if (!v || type != VAR_NUM) return false;
    if (v->type == VAR_NUM) {
        *result = v->number;
        return true;
    }
    if (v->type == VAR_REAL) {
        *result = truncate_to_int(v->real);
        return true;
    }
    return false;
}

bool cp_getvar(Session& s, std::string_view name, VarType type, double* result) {
    const Variable* v = find_variable(s, name);
    if (!v) return false;
    if (report_bad_type(s, *v)) return true;
    if (type != VAR_REAL) return false;
    if (v->type == VAR_REAL) {
        *result = v->real;
        return true;
    }
    if (v->type == VAR_NUM) {
        *result = v->number;
        return true;
    }
    return false;
}

bool cp_getvar(Session& s, std::string_view name, VarType type, std::string* result) {
    const Variable* v = find_variable(s, name);
    if (!v) return false;
    if (report_bad_type(s, *v)) return true;
    if (type != VAR_STRING) return false;
    switch (v->type) {
        case VAR_STRING:
            *result = cp_trim_dquotes(v->string);
            return true;
        case VAR_NUM:
            *result = string_printf("%d", v->number);
            return true;
        // Six decimals whatever the size: 0.5 reads as 0.500000 here, while cp_varwl gives 0.5.
        case VAR_REAL:
            *result = string_printf("%f", v->real);
            return true;
        default:
            return false;
    }
}

// Lends the stored list without copying it, so the pointer must not be kept across a change to the
// variables. A single value is not wrapped into a list.
bool cp_getvar(Session& s, std::string_view name, VarType type,
               const std::vector<Variable>** result) {
    const Variable* v = find_variable(s, name);
    if (!v) return false;
    if (report_bad_type(s, *v)) return true;
    if (type != VAR_LIST || v->type != VAR_LIST) return false;
    *result = &v->list;
    return true;
}

// Scalars give one word each, a string with spaces included. An empty list gives no words, which
// cp_expandvars takes as nothing to insert.
WordList cp_varwl(Session& s, const Variable& v) {
    WordList words;
    switch (v.type) {
        case VAR_BOOL:
            words.emplace_back(v.boolean ? "true" : "false");
            break;
        case VAR_NUM:
            words.emplace_back(string_printf("%d", v.number));
            break;
        case VAR_REAL:
            words.emplace_back(cp_real_text(v.real));
            break;
        case VAR_STRING:
            words.emplace_back(cp_trim_dquotes(v.string));
            break;
        case VAR_LIST:
            for (const Variable& e : v.list) append_words(s, e, words);
            break;
        default:
            out_errorf(s, s.cp.err_stream, "cp_varwl: Internal Error: bad variable type %d\n",
                       v.type);
            break;
    }
    return words;
}

// Starts at six significant digits and adds more until the text reads back exactly; 17 are enough
// for any double. 0.1 stays 0.1, 1234567 needs seven digits, and one third needs 16.
std::string cp_real_text(double value) {
    std::string text = string_printf("%G", value);
    // NaN never equals itself, so the loop below could not succeed for it.
    if (!std::isfinite(value)) return text;
    // Short texts for the everyday values, yet every stored real comes back unchanged.
    for (int digits = 7; !reads_back(text, value) && digits <= 17; digits++)
        text = string_printf("%.*G", digits, value);
    return text;
}

std::string cp_printnum(Session& s, double value) {
    int precision = s.var.numdgt < 2 ? 6 : s.var.numdgt;
    if (value < 0.0) precision--;
    return string_printf("%.*le", precision, value);
}
