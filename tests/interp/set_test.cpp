/*
 * Tests set on two levels: cp_setparse, which turns words into typed variables, and cmd_set, which
 * applies them to a session. Setting a name can store a variable, update an option field such as
 * numdgt along with it, or change the current plot without storing anything. The tests therefore
 * compare the variable list, the option fields and plots, and the texts that the capture sink
 * collected.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "interp/variables.h"
#include "support/capture_sink.h"
#include "vectors/db_helpers.h"

namespace {

// A variable written as name=value, with the value's type: flag, real r:, string s:, list ( ).
std::string describe(const Variable& v) {
    // The prefix keeps apart values that would look alike: f = 5V yields r:5, whereas f = "5"
    // yields s:"5", because the parser leaves the quotes in the string.
    switch (v.type) {
        case VAR_BOOL:
            return "flag";
        case VAR_REAL:
            return "r:" + cp_real_text(v.real);
        case VAR_STRING:
            return "s:" + v.string;
        case VAR_LIST: {
            std::string text = "(";
            // Each element brings its own leading blank, so an empty list comes out as ( ). Nested
            // lists recurse, and element names are left out.
            for (const Variable& e : v.list) text += " " + describe(e);
            return text + " )";
        }
        default:
            return "?";
    }
}

// Keeps the order of the vector. An empty one gives an empty text, which is what the cases expect
// after an error.
std::string describe_all(const std::vector<Variable>& vars) {
    std::string text;
    for (const Variable& v : vars) text += (text.empty() ? "" : ", ") + v.name + "=" + describe(v);
    return text;
}

TEST(SetCommand, ParsesEveryForm) {
    // Only the bracket that matches the first one closes a list: ( a 2 ( b ) ) is one flat list of
    // five elements, with the inner brackets as plain strings. The first = splits name from value,
    // so x==5 sets x to the string =5.
    struct Case {
        const char* args;
        const char* parsed;  // the variables, or empty after an error
        const char* reports;
    };
    // clang-format off
    const Case cases[] = {
        {"x = 3",                 "x=r:3",                                  ""},
        {"x=5",                   "x=r:5",                                  ""},
        {"x =5",                  "x=r:5",                                  ""},
        {"x= 5",                  "x=r:5",                                  ""},
        {"flag",                  "flag=flag",                              ""},
        {"flag = 0",              "flag=r:0",                               ""},
        {"a b = 1k c",            "a=flag, b=r:1000, c=flag",               ""},
        {"\"q\" = 1",             "q=r:1",                                  ""},
        {"f = 5V g = 2stage.raw", "f=r:5, g=s:2stage.raw",                  ""},
        {"f = \"5\"",             "f=s:\"5\"",                              ""},
        {"x==5",                  "x=s:=5",                                 ""},
        // A trailing point belongs to the number; a point before letters makes a file name.
        {"x = 5. y = 1.e2",       "x=r:5, y=r:100",                         ""},
        {"f = 2.raw g = 5.txt",   "f=s:2.raw, g=s:5.txt",                   ""},
        {"l = ( 5. 2.raw 1.5e-3 )", "l=( r:5 s:2.raw r:0.0015 )",           ""},
        {"l = ( a 2 ( b ) )",     "l=( s:a r:2 s:( s:b s:) )",              ""},
        {"l=( ) m",               "l=( ), m=flag",                          ""},
        {"x =",                   "",                                       "Error: bad set form.\n"},
        {"x=",                    "",                                       "Error:  x equals what?.\n"},
        {"l = ( a b",             "",                                       "Error: bad set form.\n"},
        {"a = 1 b =",             "",                                       "Error: bad set form.\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TestSession t;
        std::vector<Variable> vars;
        bool ok = cp_setparse(t.session, split_words(c.args), &vars);
        EXPECT_EQ(ok, *c.reports == '\0');
        // After an error the vector must be empty, even of variables read before it: a = 1 b =
        // yields nothing, not a.
        EXPECT_EQ(describe_all(vars), c.parsed);
        EXPECT_EQ(t.sink.reports(), c.reports);
        // The command sets exactly what was parsed, and nothing after an error.
        t.sink.clear();
        cmd_set(t.session, split_words(c.args));
        // The session keeps the newest variable first, so walking it backwards gives the order of
        // the command: a, b, c for a b = 1k c.
        std::vector<Variable> stored(t.session.var.variables.rbegin(),
                                     t.session.var.variables.rend());
        EXPECT_EQ(describe_all(stored), c.parsed);
    }
}

TEST(SetCommand, Options) {
    using Check = bool (*)(const Session&);
    // recorded tells whether the session holds a variable afterwards. It is false for names that
    // are refused and for those that write to the current plot, such as curplotname.
    struct Case {
        const char* args;
        const char* reports;
        Check check;
        bool recorded;
    };
    const char* kCompiled = "Warning: marvik compiled without debug messages\n";
    // The cases keep only pointers into these two strings, so both must outlive the table. The
    // specific complaint comes first, then the line that every debug case expects.
    const std::string bad_debug = std::string("Error: bad type for debug var\n") + kCompiled;
    const std::string no_class = std::string("Warning: no such debug class nosuch\n") + kCompiled;
    // A bad value can still be stored: rawfileprec as a flag leaves the option at -1, yet the
    // variable is recorded. Digit counts lose their fraction (8.9 becomes 8) and stop at 17; 17
    // itself brings no warning, 18 does, and 1e300, far beyond int, is limited the same way.
    const Case cases[] = {
        {"debug = ( vecdb graf )", kCompiled,
         [](const Session& s) {
             return s.var.debug.vecdb && s.var.debug.graf && !s.var.debug.eval;
         },
         true},
        {"debug", kCompiled,
         [](const Session& s) {
             // A bare debug turns on the classes named here but not async, which has to be asked
             // for by name, as the next case does.
             const DebugClasses& d = s.var.debug;
             return d.parser && d.eval && d.vecdb && d.graf && d.siminterface && d.ginterface &&
                    d.control && s.var.cp_debug && !d.async;
         },
         true},
        {"debug = async", kCompiled, [](const Session& s) { return s.var.debug.async; }, true},
        {"debug = nosuch", no_class.c_str(), [](const Session&) { return true; }, true},
        {"debug = ( 3 cshpar )", bad_debug.c_str(), [](const Session& s) { return s.var.cp_debug; },
         true},
        {"debug = 4", bad_debug.c_str(), [](const Session&) { return true; }, true},
        {"program = prog", "", [](const Session& s) { return s.cp.program_name == "prog"; }, true},
        {"rawfile = out.raw", "", [](const Session& s) { return s.var.rawfile == "out.raw"; },
         true},
        {"rawfileprec = 8.9", "", [](const Session& s) { return s.var.rawfileprec == 8; }, true},
        {"rawfileprec", "Bad 'rawfileprec' \"rawfileprec\"\n",
         [](const Session& s) { return s.var.rawfileprec == -1; }, true},
        {"numdgt = 4", "", [](const Session& s) { return s.var.numdgt == 4; }, true},
        // Two billion digits took 33 s and 10 GB for one printed number.
        {"numdgt = 2147483647", "Warning: numdgt is limited to 17 digits\n",
         [](const Session& s) { return s.var.numdgt == 17; }, true},
        {"numdgt = 1e300", "Warning: numdgt is limited to 17 digits\n",
         [](const Session& s) { return s.var.numdgt == 17; }, true},
        {"rawfileprec = 18", "Warning: rawfileprec is limited to 17 digits\n",
         [](const Session& s) { return s.var.rawfileprec == 17; }, true},
        {"numdgt = 17", "", [](const Session& s) { return s.var.numdgt == 17; }, true},
        {"numdgt = many", "Excuse me??\n", [](const Session& s) { return s.var.numdgt == -1; },
         true},
        {"units = Degrees", "", [](const Session& s) { return s.var.units_degrees; }, true},
        {"units = radians", "", [](const Session& s) { return !s.var.units_degrees; }, true},
        {"strictnumparse nopage", "",
         [](const Session& s) { return s.var.strictnumparse && s.var.nopage; }, true},
        {"acct list node opts", "", [](const Session& s) { return s.var.variables.size() == 4; },
         true},
        {"plots = 1", "Error: plots is a read-only variable.\n",
         [](const Session&) { return true; }, false},
        {"curplot = 1", "Error: plot name not a string\n", [](const Session&) { return true; },
         false},
        {"curplot = nosuch", "Error: no such plot named nosuch\n",
         [](const Session& s) { return s.vec.current_plot == s.vec.constants_plot; }, false},
        {"curplotname = renamed", "",
         [](const Session& s) { return s.vec.constants_plot->analysis_name == "renamed"; }, false},
        {"curplottitle = t curplotdate = d", "",
         [](const Session& s) {
             // Both assignments of one command reach the constants plot, the current plot of a
             // fresh session.
             return s.vec.constants_plot->title == "t" && s.vec.constants_plot->date == "d";
         },
         false},
        {"curplotname = 3", "Error: can't set plot name\n", [](const Session&) { return true; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TestSession t;
        cmd_set(t.session, split_words(c.args));
        EXPECT_EQ(t.sink.reports(), c.reports);
        EXPECT_TRUE(c.check(t.session));
        EXPECT_EQ(!t.session.var.variables.empty(), c.recorded);
    }
}

TEST(SetCommand, RemovingOptionsRestoresDefaults) {
    TestSession t;
    Session& s = t.session;
    cmd_set(s, split_words("numdgt = 3 rawfileprec = 9 strictnumparse debug units = deg"));
    // Removal has to undo the side effect of each option, not just drop the stored variable; the
    // checks below cover both.
    for (const char* name : {"numdgt", "rawfileprec", "strictnumparse", "debug", "units"})
        cp_remvar(s, name);
    EXPECT_EQ(s.var.numdgt, -1);
    EXPECT_EQ(s.var.rawfileprec, -1);
    EXPECT_FALSE(s.var.strictnumparse);
    EXPECT_FALSE(s.var.debug.vecdb || s.var.cp_debug);
    EXPECT_FALSE(s.var.units_degrees);
    EXPECT_TRUE(s.var.variables.empty());
}

TEST(SetCommand, UnixcomWantsAPath) {
    const char* path = std::getenv("PATH");
    // Copied now because setenv and unsetenv may invalidate what getenv returned; afterwards path
    // serves only to tell whether PATH existed.
    std::string saved = path ? path : "";
    for (bool with_path : {true, false}) {
        SCOPED_TRACE(with_path);
        if (with_path)
            setenv("PATH", "/usr/bin", 1);
        else
            unsetenv("PATH");
        TestSession t;
        cmd_set(t.session, split_words("unixcom"));
        EXPECT_TRUE(t.session.var.unixcom);
        EXPECT_EQ(t.sink.reports(), with_path ? "" : "Warning: no PATH in environment.\n");
    }
    // The environment belongs to the whole process, so later tests would see the change. A PATH
    // that was absent is removed again rather than set to an empty text.
    if (path)
        setenv("PATH", saved.c_str(), 1);
    else
        unsetenv("PATH");
}

TEST(SetCommand, PlotOptionsAndCurplot) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = db_test::add_plot(s, "Transient Analysis", {"time"});
    // The plot added last is the current one, so its temp option guards the name temp until
    // curplot moves to tran.
    Plot* ac = db_test::add_plot(s, "AC Analysis", {"frequency"});
    ac->options.push_back(Variable::make_real(27));
    ac->options.back().name = "temp";
    t.sink.clear();
    cmd_set(s, split_words("temp = 30"));
    EXPECT_EQ(t.sink.reports(), "Error: temp is a read-only variable.\n");
    cmd_set(s, split_words("curplot = " + tran->short_name));
    EXPECT_EQ(s.vec.current_plot, tran);
    EXPECT_EQ(cp_findvar(s, "curplot"), nullptr);
    cmd_set(s, split_words("temp = 30"));  // the option belongs to the other plot
    EXPECT_NE(cp_findvar(s, "temp"), nullptr);
}

TEST(SetCommand, ListsEveryVariable) {
    TestSession t;
    Session& s = t.session;
    // Must come before the plot: once the current plot has an option x, setting x would be refused
    // as read-only, as temp is in the test above.
    cmd_set(s, split_words("x = 12345.678 flag name = \"quoted\" l = ( 1 two )"));
    Plot* tran = db_test::add_plot(s, "Transient Analysis", {"time"});
    tran->options.push_back(Variable::make_string("gear"));
    tran->options.back().name = "method";
    tran->options.push_back(Variable::make_real(1));
    tran->options.back().name = "x";  // shadowed by the user's x, set before the plot came
    t.sink.clear();
    // With no words the command lists instead of setting; the text arrives as a listing, apart
    // from the reports.
    cmd_set(s, {});
    const std::string p = tran->short_name;
    // Sorted by name regardless of the mark. A star marks what comes from the plots, two blanks
    // the user's own variables. x shows once, with the user's 12345.678 rather than the plot's 1,
    // and name prints without its quotes.
    EXPECT_EQ(t.sink.listings(), "* curplot\t" + p +
                                     "\n"
                                     "* curplotdate\ttoday\n"
                                     "* curplotname\tTransient Analysis\n"
                                     "* curplottitle\ttest run\n"
                                     "  flag\n"
                                     "  l\t( 1 two )\n"
                                     "* method\tgear\n"
                                     "  name\tquoted\n"
                                     "* plots\t( constants " +
                                     p +
                                     " )\n"
                                     "  x\t12345.678\n");
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
