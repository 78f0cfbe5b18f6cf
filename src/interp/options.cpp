// The options with side effects: what setting or removing each named variable switches, and
// which names cannot be recorded as variables at all.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

// The classes a debug flag switches: all but async; cshpar is the interpreter's own flag.
void set_all_debug(Session& s, bool on) {
    DebugClasses& d = s.var.debug;
    d.parser = d.eval = d.vecdb = d.graf = d.siminterface = d.ginterface = d.control = on;
    s.var.cp_debug = on;
}

void set_debug_class(Session& s, std::string_view name) {
    DebugClasses& d = s.var.debug;
    struct ClassRow {
        const char* name;
        bool DebugClasses::*flag;
    };
    // clang-format off
    static constexpr ClassRow kClasses[] = {
        {"siminterface", &DebugClasses::siminterface},
        {"parser",       &DebugClasses::parser},
        {"eval",         &DebugClasses::eval},
        {"vecdb",        &DebugClasses::vecdb},
        {"graf",         &DebugClasses::graf},
        {"ginterface",   &DebugClasses::ginterface},
        {"control",      &DebugClasses::control},
        {"async",        &DebugClasses::async},
    };
    // clang-format on
    if (name == "cshpar") {
        s.var.cp_debug = true;
        return;
    }
    for (const ClassRow& row : kClasses) {
        if (name == row.name) {
            d.*row.flag = true;
            return;
        }
    }
    out_errorf(s, s.cp.err_stream, "Warning: no such debug class %s\n", std::string(name).c_str());
}

void usrset_debug(Session& s, const Variable& v, bool isset) {
    if (!isset) {
        // Removing the option switches the classes off, whatever type it had.
        set_all_debug(s, false);
    } else if (v.type == VAR_BOOL) {
        set_all_debug(s, true);
    } else if (v.type == VAR_STRING) {
        set_debug_class(s, cp_trim_dquotes(v.string));
    } else if (v.type == VAR_LIST) {
        for (const Variable& e : v.list) {
            if (e.type == VAR_STRING)
                set_debug_class(s, cp_trim_dquotes(e.string));
            else
                out_errorf(s, s.cp.err_stream, "Error: bad type for debug var\n");
        }
    } else {
        out_errorf(s, s.cp.err_stream, "Error: bad type for debug var\n");
    }
    out_errorf(s, s.cp.err_stream, "Warning: %s compiled without debug messages\n",
               s.cp.program_name.c_str());
}

constexpr int kMaxDigits = 17;

// rawfileprec and numdgt: a number of digits, -1 (the default) once the option is removed.
// More than 17 digits tell a double no better and cost time and space without bound (a
// print of one number at two billion digits), so larger values count as 17.
void usrset_digits(Session& s, const Variable& v, bool isset, int* digits, const char* complaint) {
    if (!isset) {
        *digits = -1;
        return;
    }
    if (v.type == VAR_REAL) {
        // Truncated toward zero; absurd values saturate instead of overflowing.
        double r = std::isnan(v.real) ? -1.0 : v.real;
        *digits = static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
    } else if (v.type == VAR_NUM) {
        *digits = v.number;
    } else {
        out_errorf(s, s.cp.err_stream, complaint, v.name.c_str());
        return;
    }
    if (*digits > kMaxDigits) {
        *digits = kMaxDigits;
        out_errorf(s, s.cp.err_stream, "Warning: %s is limited to %d digits\n", v.name.c_str(),
                   kMaxDigits);
    }
}

// curplotname, curplottitle and curplotdate: a text of the current plot.
int usrset_plot_text(Session& s, const Variable& v, bool isset, std::string Plot::*field,
                     const char* complaint) {
    if (!isset) return OPTION_NORECORD;
    Plot* plot = s.vec.current_plot;
    if (plot && v.type == VAR_STRING)
        plot->*field = cp_trim_dquotes(v.string);
    else
        out_errorf(s, s.cp.err_stream, "%s", complaint);
    return OPTION_NORECORD;
}

int usrset_curplot(Session& s, const Variable& v, bool isset) {
    if (!isset) return OPTION_NORECORD;
    if (v.type == VAR_STRING)
        plot_make_current(s, cp_trim_dquotes(v.string));
    else
        out_errorf(s, s.cp.err_stream, "Error: plot name not a string\n");
    return OPTION_NORECORD;
}

bool is_plot_option(Session& s, std::string_view name) {
    const Plot* plot = s.vec.current_plot;
    if (!plot) return false;
    for (const Variable& option : plot->options)
        if (option.name == name) return true;
    return false;
}

}  // namespace

int cp_usrset(Session& s, const Variable& v, bool isset) {
    const std::string& n = v.name;
    if (n == "debug") {
        usrset_debug(s, v, isset);
    } else if (n == "program") {
        if (isset && v.type == VAR_STRING) s.cp.program_name = cp_trim_dquotes(v.string);
    } else if (n == "rawfile") {
        if (isset && v.type == VAR_STRING) s.var.rawfile = cp_trim_dquotes(v.string);
    } else if (n == "nopage") {
        s.var.nopage = isset;
    } else if (n == "strictnumparse") {
        s.var.strictnumparse = isset;
    } else if (n == "rawfileprec") {
        usrset_digits(s, v, isset, &s.var.rawfileprec, "Bad 'rawfileprec' \"%s\"\n");
    } else if (n == "numdgt") {
        usrset_digits(s, v, isset, &s.var.numdgt, "Excuse me??\n");
    } else if (n == "unixcom") {
        s.var.unixcom = isset;
        if (isset && !std::getenv("PATH"))
            out_errorf(s, s.cp.err_stream, "Warning: no PATH in environment.\n");
    } else if (n == "units") {
        if (!isset)
            s.var.units_degrees = false;
        else if (v.type == VAR_STRING) {
            std::string text = cp_trim_dquotes(v.string);
            s.var.units_degrees = !text.empty() && (text[0] == 'd' || text[0] == 'D');
        }
    } else if (n == "curplot") {
        return usrset_curplot(s, v, isset);
    } else if (n == "curplotname") {
        return usrset_plot_text(s, v, isset, &Plot::analysis_name, "Error: can't set plot name\n");
    } else if (n == "curplottitle") {
        return usrset_plot_text(s, v, isset, &Plot::title, "Error: can't set plot title\n");
    } else if (n == "curplotdate") {
        return usrset_plot_text(s, v, isset, &Plot::date, "Error: can't set plot date\n");
    } else if (n == "plots") {
        return OPTION_READONLY;
    }
    // acct, list, node, opts and every other name are ordinary variables, unless the current
    // plot brought an option of that name.
    return is_plot_option(s, n) ? OPTION_READONLY : OPTION_RECORD;
}
