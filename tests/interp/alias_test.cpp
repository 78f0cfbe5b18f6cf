#include <gtest/gtest.h>

#include "interp/history.h"
#include "support/capture_sink.h"

namespace {

class AliasTest : public ::testing::Test {
  protected:
    void define(const std::string& line) { cmd_alias(t.session, split_words(line)); }

    // The alias pass as a line gets it: entered as the newest history entry, expanded, and
    // taken off again. Checks that the entry got its own words back.
    WordList pass(const std::string& line) {
        WordList words = split_words(line);
        history_add(t.session, 0, words);
        cp_expandalias(t.session, words);
        EXPECT_EQ(wlist_join(t.session.hist.history.back().words), line);
        history_drop_newest(t.session);
        return words;
    }

    TestSession t;
};

TEST_F(AliasTest, DefineShowAndList) {
    define("ll plot v(out)");
    define("aa let");
    define("ll plot v(in)");  // redefinition replaces
    cmd_alias(t.session, WordList{"pl", "plot !!* xlog"});
    cmd_alias(t.session, split_words("ll"));
    cmd_alias(t.session, split_words("nosuch"));
    cmd_alias(t.session, WordList{});
    EXPECT_EQ(t.sink.output(),
              "plot v(in)\n"
              "aa\tlet\n"
              "ll\tplot v(in)\n"
              "pl\tplot !!* xlog\n");
    EXPECT_EQ(t.sink.reports(), "");
    // The single quoted text was split into its words.
    ASSERT_EQ(t.session.hist.aliases.size(), 3u);
    EXPECT_EQ(t.session.hist.aliases[2].text.size(), 3u);
}

struct AliasCase {
    const char* line;
    const char* result;  // nullptr: the line is dropped
    const char* reports;
};

constexpr AliasCase kCases[] = {
    {"ll xlog", "plot v(out) xlog", ""},
    {"pl a b", "plot a b xlog", ""},  // the text's history reference takes the args
    {"self a", "self -v a", ""},      // an alias of itself expands once
    {"\\ll x", "ll x", ""},           // a backslash stops expansion and goes
    {"ll ; ll", "plot v(out) ; plot v(out)", ""},
    {"; ; ll", "plot v(out)", ""},
    {"sh a b", "plot v(out) a b", ""},        // an alias of an alias
    {"c1", "c21", ""},                        // twenty changes in a row are fine
    {"c0", nullptr, "Error: alias loop.\n"},  // twenty-one are a loop
    {"x", nullptr, "Error: alias loop.\n"},
    {"bad", nullptr, "Error: bad event number 9\n"},
    {"plain words", "plain words", ""},
    // Every round's history references see the command as written: hx gives "hy B", whose
    // text then takes word 1 of "hx A B".
    {"hx A B", "echo A", ""},
};

TEST_F(AliasTest, Expansion) {
    define("ll plot v(out)");
    cmd_alias(t.session, WordList{"pl", "plot !!* xlog"});
    define("self self -v");
    define("sh ll");
    define("x y");
    define("y x");
    define("bad echo !!:9");
    define("hx hy !!:2");
    define("hy echo !!:1");
    for (int k = 0; k <= 20; k++) define("c" + std::to_string(k) + " c" + std::to_string(k + 1));
    for (const AliasCase& c : kCases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        WordList words = pass(c.line);
        ASSERT_FALSE(words.empty());
        if (c.result) {
            EXPECT_EQ(wlist_join(words), c.result);
        } else {
            EXPECT_TRUE(words[0].null);
        }
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

TEST_F(AliasTest, SeparatorsOnly) {
    WordList words = pass("; ;");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_TRUE(words[0].null);
}

TEST_F(AliasTest, NoAliasesLeaveLineAlone) {
    EXPECT_EQ(wlist_join(pass("plot a ; let b = 1")), "plot a ; let b = 1");
    cmd_alias(t.session, split_words("x"));
    cmd_alias(t.session, WordList{});
    EXPECT_EQ(t.sink.output(), "");
}

TEST(AliasLine, DefinedAndRunThroughEvloop) {
    TestSession t;
    t.run({"alias v version", "v", "alias pv 'version !!:1'", "pv 3e1"});
    EXPECT_EQ(t.sink.output(), "Program: marvik, version: 3e2\n");
    EXPECT_EQ(t.sink.reports(), "Note: rawfile is version 3e1 (current version is 3e2)\n");
}

}  // namespace
