/*
 * Checks how session variables are stored, read back by type, turned into words and substituted
 * into command lines. Each test builds its own TestSession, stores values with cp_vset or writes
 * the session's state directly, then compares the results and, in many tests, the exact text
 * gathered in t.sink. Reads go through deliver, which exposes what a failed call left in its
 * result. Expansions go through check_expansions, which splits a line, expands it in place and
 * compares words and messages. Later tests feed the same expansion from an input stream, the
 * prompt box and the vectors of plots.
 */
#include "interp/variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/capture_sink.h"
#include "support/constants.h"
#include "vectors/db_helpers.h"

namespace {

// The words joined with "|", so word boundaries show.
std::string joined(const WordList& words) {
    std::string text;
    // The separator goes before each word but the first, so a list of no words and a list of one
    // empty word both come out as "". A test that must tell them apart has to check size() as
    // well.
    for (std::size_t i = 0; i < words.size(); i++) text += (i ? "|" : "") + words[i].text;
    return text;
}

Variable list_of(std::initializer_list<Variable> elements) { return Variable::make_list(elements); }

// What one cp_getvar call delivers, written out; untouched results show their sentinel.
std::string deliver(Session& s, const char* name, VarType type, bool* ok) {
    switch (type) {
        case VAR_BOOL:
        case VAR_NUM: {
            // -99 is stored by no test, so seeing it in the text means the call failed without
            // writing its result.
            int r = -99;
            *ok = cp_getvar(s, name, type, &r);
            return std::to_string(r);
        }
        case VAR_REAL: {
            double r = -99;
            *ok = cp_getvar(s, name, type, &r);
            return string_printf("%g", r);
        }
        case VAR_STRING: {
            std::string r = "untouched";
            *ok = cp_getvar(s, name, type, &r);
            return r;
        }
        case VAR_LIST: {
            // A list is delivered as a pointer to const elements, not a copy. It is only read here
            // and never freed, and null shows that nothing was delivered.
            const std::vector<Variable>* r = nullptr;
            *ok = cp_getvar(s, name, type, &r);
            return r ? std::to_string(r->size()) + " elements" : "null";
        }
    }
    return "";
}

TEST(Getvar, DeliveriesByStoredAndAskedType) {
    TestSession t;
    Session& s = t.session;
    // One variable per stored type. The string is stored with its quotes, and the table expects
    // them gone when it is read back.
    cp_vset(s, "f", Variable::make_flag(true));
    cp_vset(s, "n", Variable::make_number(7));
    cp_vset(s, "r", Variable::make_real(-2.75));
    cp_vset(s, "str", Variable::make_string("\"quoted text\""));
    cp_vset(s, "l", list_of({Variable::make_string("a"), Variable::make_real(2)}));
    // A failed VAR_BOOL read still writes 0, whether the name is absent or holds a real, while the
    // other failed reads leave the result alone. Reals read as numbers lose their fraction towards
    // zero, -2.75 giving -2, and read as strings they get six decimals.
    struct Case {
        const char* name;
        VarType type;
        bool ok;
        const char* result;
    };
    // clang-format off
    const Case cases[] = {
        {"f",      VAR_BOOL,   true,  "1"},           {"absent", VAR_BOOL,   false, "0"},
        {"r",      VAR_BOOL,   false, "0"},           {"n",      VAR_NUM,    true,  "7"},
        {"r",      VAR_NUM,    true,  "-2"},          {"str",    VAR_NUM,    false, "-99"},
        {"absent", VAR_NUM,    false, "-99"},         {"r",      VAR_REAL,   true,  "-2.75"},
        {"n",      VAR_REAL,   true,  "7"},           {"f",      VAR_REAL,   false, "-99"},
        {"str",    VAR_STRING, true,  "quoted text"}, {"n",      VAR_STRING, true,  "7"},
        {"r",      VAR_STRING, true,  "-2.750000"},   {"l",      VAR_STRING, false, "untouched"},
        {"l",      VAR_LIST,   true,  "2 elements"},  {"str",    VAR_LIST,   false, "null"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as type " + std::to_string(c.type));
        // Starts as the opposite of the expected value, so a path through deliver that never
        // assigns it fails the check below.
        bool ok = !c.ok;
        EXPECT_EQ(deliver(s, c.name, c.type, &ok), c.result);
        EXPECT_EQ(ok, c.ok);
    }
    // A missing name or a type that does not convert is an ordinary false result, with no message.
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(Getvar, ComputedVariablesAreNotConsulted) {
    TestSession t;
    std::string text;
    // curplot has a value, but only var_special computes it; cp_getvar finds just what was stored.
    // Code that needs such names has to ask var_special itself.
    EXPECT_FALSE(cp_getvar(t.session, "curplot", VAR_STRING, &text));
    EXPECT_TRUE(var_special(t.session, "curplot").has_value());
}

TEST(Variables, BadTypesAreInternalErrors) {
    TestSession t;
    Session& s = t.session;
    Variable odd;
    odd.type = 9;
    odd.name = "odd";
    // The unknown type is reported and nothing is recorded, which the lookup below confirms.
    cp_vset(s, "other", odd);
    EXPECT_EQ(cp_findvar(s, "other"), nullptr);
    // Since cp_vset refuses the type, the variable is pushed straight into the session's list to
    // reach the check inside cp_getvar.
    s.var.variables.push_back(odd);
    int n = 5;
    // The name is found, so the result is true even though the type is bad; n keeps its 5.
    EXPECT_TRUE(cp_getvar(s, "odd", VAR_NUM, &n));
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(cp_varwl(s, odd).empty());
    // The messages appear in the order of the calls above and are compared exactly: the first two
    // end in a full stop, the third does not.
    EXPECT_EQ(t.sink.reports(),
              "cp_vset: Internal Error: bad variable type 9.\n"
              "cp_getvar: Internal Error: bad var type 9.\n"
              "cp_varwl: Internal Error: bad variable type 9\n");
}

TEST(Varwl, WordsOfEachType) {
    TestSession t;
    struct Case {
        Variable value;
        const char* words;
    };
    // Reals take as many digits as they need, so 3 has no decimal point and 1/3 has sixteen
    // digits. Nested lists are flattened in order: a, 2 and the inner x, true become four words.
    const Case cases[] = {
        {Variable::make_flag(true), "true"},
        {Variable::make_flag(false), "false"},
        {Variable::make_number(-4), "-4"},
        {Variable::make_real(3), "3"},
        {Variable::make_real(12345.678), "12345.678"},
        {Variable::make_real(0.1), "0.1"},
        {Variable::make_real(1.0 / 3.0), "0.3333333333333333"},
        {Variable::make_real(1e20), "1E+20"},
        {Variable::make_real(2.5e-7), "2.5E-07"},
        {Variable::make_real(-HUGE_VAL), "-INF"},
        {Variable::make_string("\"a b\""), "a b"},
        {list_of({Variable::make_string("a"), Variable::make_real(2),
                  list_of({Variable::make_string("x"), Variable::make_flag(true)})}),
         "a|2|x|true"},
        {list_of({}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(joined(cp_varwl(t.session, c.value)), c.words);
    }
}

TEST(Varwl, EveryRealReadsBack) {
    // The comparison is exact, not within a tolerance. -0.1 - 0.2 is -0.30000000000000004, which
    // fifteen digits would turn into -0.3, and 1e-320 lies below the normal range of a double.
    for (double v : {1.0 / 7.0, kPi, 3e-300 / 7.0, 6.02214076e23, -0.1 - 0.2, 1e-320}) {
        std::string text = cp_real_text(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
    }
}

TEST(Printnum, PrecisionFromNumdgt) {
    TestSession t;
    struct Case {
        int numdgt;
        double value;
        const char* text;
    };
    // A minus sign costs one decimal, so both signs fill the same width: with -1, 1234.5 gets six
    // decimals and -1234.5 five, twelve characters each. A numdgt of 1 gives six decimals, as -1
    // does. With 3, 1234.5 is an exact tie between 1.234 and 1.235 and the even digit is expected.
    const Case cases[] = {{-1, 1234.5, "1.234500e+03"},
                          {-1, -1234.5, "-1.23450e+03"},
                          {3, 1234.5, "1.234e+03"},
                          {3, -0.5, "-5.00e-01"},
                          {1, 2.0, "2.000000e+00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t.session.var.numdgt = c.numdgt;
        EXPECT_EQ(cp_printnum(t.session, c.value), c.text);
    }
}

TEST(Vset, RecordsNewestFirstAndUpdatesInPlace) {
    TestSession t;
    Session& s = t.session;
    cp_vset(s, "a", Variable::make_real(1));
    // The quotes are stripped from the name, and the new entry goes to the front, giving b, a.
    cp_vset(s, "\"b\"", Variable::make_real(2));
    // Replacing a changes its type from real to string but keeps it at index 1, so the order shows
    // when a name was first set, not last changed.
    cp_vset(s, "a", Variable::make_string("again"));
    ASSERT_EQ(s.var.variables.size(), 2u);
    EXPECT_EQ(s.var.variables[0].name, "b");
    EXPECT_EQ(s.var.variables[1].name, "a");
    EXPECT_EQ(s.var.variables[1].string, "again");
    cp_vset(s, "a", Variable::make_flag(false));  // a flag of 0 removes
    EXPECT_EQ(cp_findvar(s, "a"), nullptr);
    EXPECT_NE(cp_findvar(s, "b"), nullptr);
}

TEST(Vset, InterpreterSwitches) {
    TestSession t;
    Session& s = t.session;
    cp_vset(s, "noglob", Variable::make_real(0));  // any value sets it
    cp_vset(s, "nonomatch", Variable::make_flag(true));
    cp_vset(s, "noclobber", Variable::make_flag(true));
    cp_vset(s, "prompt", Variable::make_string("\"my> \""));
    // The fraction is cut off, not rounded: 50.9 gives a history size of 50.
    cp_vset(s, "history", Variable::make_real(50.9));
    // The switch is turned on in spite of the warning, which is the only message the six settings
    // produce.
    cp_vset(s, "cpdebug", Variable::make_flag(true));
    EXPECT_TRUE(s.var.noglob && s.var.nonomatch && s.var.noclobber && s.var.cp_debug);
    EXPECT_EQ(s.var.prompt, "my> ");
    EXPECT_EQ(s.hist.history_size, 50);
    EXPECT_EQ(t.sink.reports(), "Warning: program not compiled with cshpar debug messages\n");
    for (const char* name : {"noglob", "nonomatch", "noclobber", "prompt", "history", "cpdebug"})
        cp_remvar(s, name);
    EXPECT_FALSE(s.var.noglob || s.var.nonomatch || s.var.noclobber || s.var.cp_debug);
    EXPECT_EQ(s.var.prompt, "");
    EXPECT_EQ(s.hist.history_size, 50);  // removing history keeps the size
    // The switches had also been recorded as ordinary variables, and cp_remvar clears both the
    // record and the switch.
    EXPECT_TRUE(s.var.variables.empty());
    s.var.noglob = true;
    cp_remvar(s, "noglob");  // also when it was never set
    EXPECT_FALSE(s.var.noglob);
}

struct ExpandCase {
    const char* line;
    const char* words;  // joined with "|"; null when the line is dropped
    // The whole text reported for this line; "" demands silence.
    const char* reports;
};

void check_expansions(TestSession& t, const ExpandCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; i++) {
        const ExpandCase& c = cases[i];
        SCOPED_TRACE(c.line);
        // The session is shared by all cases, so messages of the previous line must go before this
        // one is judged.
        t.sink.clear();
        WordList words = split_words(c.line);
        bool kept = cp_expandvars(t.session, words);
        EXPECT_EQ(kept, c.words != nullptr);
        // EXPECT_EQ does not stop the case, so a line kept against expectation gets here with null
        // words, which must not be compared as text.
        if (kept && c.words) {
            EXPECT_EQ(joined(words), c.words);
        }
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

TEST(Expandvars, References) {
    TestSession t;
    Session& s = t.session;
    cp_vset(s, "x", Variable::make_string("hello"));
    // A real of 3 expands to "3" without decimals, which lets it serve as an index: $l[$n] becomes
    // $l[3], the "(".
    cp_vset(s, "n", Variable::make_real(3));
    // The result of an expansion is not expanded again: $dollar gives the text $x, not hello.
    cp_vset(s, "dollar", Variable::make_string("$x"));
    cp_vset(s, "flag", Variable::make_flag(true));
    // Indices count from 1, and 0 also gives the first element. A range may run backwards, [3-2]
    // giving ( then 2, or stay open, [4-] giving b and ). Text touching the reference joins the
    // first and last words, so x$l.y starts with xa and ends with ).y. [9-] selects nothing, and
    // the line is dropped without a message.
    cp_vset(s, "l",
            list_of({Variable::make_string("a"), Variable::make_real(2), Variable::make_string("("),
                     Variable::make_string("b"), Variable::make_string(")")}));
    // $1 and $2 are the first and second elements of argv, p and q.
    cp_vset(s, "argv", list_of({Variable::make_string("p"), Variable::make_string("q")}));
    setenv("MARVIK_VAR_TEST", "from env", 1);
    // clang-format off
    const ExpandCase cases[] = {
        {"echo $x",          "echo|hello",         ""},
        {"a$x",              "ahello",             ""},
        {"$x.raw",           "hello.raw",          ""},
        {"plot v($n)",       "plot|v(3)",          ""},
        {"$x$x-$n",          "hellohello-3",       ""},
        {"$l",               "a|2|(|b|)",          ""},
        {"x$l.y",            "xa|2|(|b|).y",       ""},
        {"$#l $#x $#flag",   "5|1|0",              ""},
        {"$?l $?nosuch",     "1|0",                ""},
        {"$l[2-3]",          "2|(",                ""},
        {"$l[3-2]",          "(|2",                ""},
        {"$l[4-]",           "b|)",                ""},
        {"$l[0] $l[5]",      "a|)",                ""},
        {"$l[9-]",           nullptr,              ""},
        {"$1 $2 $argv[2-]",  "p|q|q",              ""},
        {"$flag",            "true",               ""},
        {"$dollar",          "$x",                 ""},
        {"$MARVIK_VAR_TEST", "from env",           ""},
        {"cost$ $# $?",      "cost$|$#|$?",        ""},
        {"$$",               "Process ID not available\n", ""},
        {"$nosuch rest",     nullptr,              "Error: nosuch: no such variable.\n"},
        {"a$nosuch.b rest",  "a.b|rest",           "Error: nosuch: no such variable.\n"},
        {"$#nosuch",         nullptr,              "Error: nosuch: no such variable.\n"},
        // A reference inside the brackets is expanded first, so scripts walk lists by index.
        {"$l[$n] $l[$n-]",   "(|(|b|)",            ""},
        {"$l[$#l]",          ")",                  ""},
        {"$l[$nosuch]",      nullptr,              "Error: nosuch: no such variable.\n"},
    };
    // clang-format on
    check_expansions(t, cases, std::size(cases));
    // The environment belongs to the whole process, so the name must not linger for other tests.
    unsetenv("MARVIK_VAR_TEST");
}

TEST(Expandvars, QuotedDollarStays) {
    TestSession t;
    cp_vset(t.session, "x", Variable::make_string("v"));
    WordList words{Word("a")};
    // The flag marks this piece as quoted. The same text is then appended unquoted, so one word
    // holds both kinds and only the second $x may become v.
    words[0].append("$x", true);
    words[0].append(std::string_view("$x"));
    ASSERT_TRUE(cp_expandvars(t.session, words));
    EXPECT_EQ(joined(words), "a$xv");
}

TEST(Expandvars, InputLineReference) {
    TestSession t;
    std::FILE* in = std::tmpfile();
    ASSERT_NE(in, nullptr);
    // Covers a quoted group, an empty line and a last line without a newline.
    std::fputs("one 'two three'\n\nlast", in);
    // A stream that was just written must be repositioned before it is read.
    std::rewind(in);
    t.session.cp.in_stream = in;
    const char* expected[] = {"one|two three", "", "last", "EOF"};
    for (const char* e : expected) {
        SCOPED_TRACE(e);
        std::optional<WordList> words = var_reference(t.session, "<");
        ASSERT_TRUE(words.has_value());
        // Two words when the expected text has a "|", otherwise one. This proves that an empty
        // line yields one empty word, which joined alone cannot show.
        ASSERT_EQ(words->size(), 1u + (std::string(e).find('|') != std::string::npos));
        EXPECT_EQ(joined(*words), e);
    }
    std::fclose(in);
}

TEST(Expandvars, InputLineFromThePromptBox) {
    // The window program has no standard input: `$<` asks in the prompt box, with the last
    // answer offered again, and a cancelled box is the end of the input.
    TestSession t;
    t.session.cp.in_stream = stdin;
    // Answers are used up in order, and nullopt stands for a cancelled box, which reads as the
    // word EOF.
    t.sink.prompt_answers = {std::string("one 'two three'"), std::string(""), std::nullopt};
    const char* expected[] = {"one|two three", "", "EOF"};
    for (const char* e : expected) {
        SCOPED_TRACE(e);
        std::optional<WordList> words = var_reference(t.session, "<");
        ASSERT_TRUE(words.has_value());
        EXPECT_EQ(joined(*words), e);
    }
    EXPECT_EQ(t.sink.events.size(), 3u);
    EXPECT_FALSE(t.session.gr.own_window.flags.run_on_paint);
    EXPECT_TRUE(t.session.gr.own_window.flags.error_seen);
}

TEST(Expandvars, PlotVariables) {
    TestSession t;
    Session& s = t.session;
    Plot* tran = db_test::add_plot(s, "Transient Analysis", {"time", "v(out)"});
    // The plot added last is the current one, so $curplot and its relatives describe ac.
    Plot* ac = db_test::add_plot(s, "AC Analysis", {"frequency"});
    ac->options.push_back(Variable::make_real(27));
    // The name is what makes the option visible: $temp finds it although cp_vset was never called
    // for it.
    ac->options.back().name = "temp";
    auto complex = std::make_unique<Vector>();
    complex->name = "z";
    complex->flags = FLAG_COMPLEX | FLAG_PERMANENT;
    // Only the real parts show in an expansion, so $&z gives 1.5 and -2 and the 9s must not
    // appear.
    complex->complex_data = {{1.5, 9}, {-2, 9}};
    // vec_new takes over the vector, so the pointer is empty from here on.
    vec_new(s, std::move(complex));
    db_test::add_vector(s, "one", nullptr, {4.25});
    t.sink.clear();
    // The cases hold bare pointers from c_str(), so this string has to stay alive in a named local
    // until they have run.
    const std::string plots = "constants|" + tran->short_name + "|" + ac->short_name;
    const std::string tran_v = tran->short_name + ".v(out)";
    // An index past the end adds nothing: z has two points, so x$&z[5] leaves just x. A nested
    // count works as an index, $#&frequency being 2 and the second point 1. $&all matches several
    // vectors, yet still delivers one, with a warning.
    const ExpandCase cases[] = {
        {"$plots", plots.c_str(), ""},
        {"$#plots $plots[1]", "3|constants", ""},
        {"$curplot", ac->short_name.c_str(), ""},
        {"$curplotname|$curplottitle|$curplotdate", "AC Analysis|test run|today", ""},
        {"$temp $?temp", "27|1", ""},
        {"$&z", "1.5|-2", ""},
        {"x=$&one;", "x=4.25;", ""},
        {"$&frequency[2]", "1", ""},
        {"$&tran_v", nullptr, "Error: &tran_v: no such variable.\n"},
        {"$&all", "0|1", "Warning: only one vector may be accessed with the $& notation.\n"},
        // Point counts and existence of vectors; these were left unexpanded.
        {"$#&z $#&one $#&frequency", "2|1|2", ""},
        {"$?&z $?&nosuch", "1|0", ""},
        {"$#&nosuch", nullptr, "Error: &nosuch: no such variable.\n"},
        {"$&z[2] $&z[2-1] $&z[0]", "-2|-2|1.5|1.5", ""},
        {"$&frequency[$#&frequency]", "1", ""},
        {"x$&z[5]", "x", ""},
        {"$&nosuch[1]", nullptr, "Error: &nosuch: no such variable.\n"},
    };
    check_expansions(t, cases, std::size(cases));
    // Built as a single Word without split_words, so the plot's name, the dot and the parentheses
    // reach the expansion as one vector name.
    WordList words{Word("$&" + tran_v)};
    ASSERT_TRUE(cp_expandvars(s, words));
    EXPECT_EQ(joined(words), "0|1");
}

}  // namespace
