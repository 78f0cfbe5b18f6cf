/*
 * Checks how cp_lexline cuts one input line into words and records for each character whether it
 * was quoted. Words are rendered as text plus a flag string, so a table row can state both.
 * Further tests cover the length limits, comment lines, and the characters that end the input. No
 * returned list means a comment line or the end of a script, while a blank line does return a
 * list, holding a single null word. Since each case has its own TestSession, its messages can be
 * compared in full.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/interp.h"
#include "support/capture_sink.h"

namespace {

// A word as its text and a flag string: 'q' for a quoted character, '.' for a plain one.
struct Lexed {
    std::string text;
    std::string flags;
};

// A null word is shown as "<null>", which keeps it apart from a word that is merely empty; its
// flag string must be empty as well.
std::vector<Lexed> render(const WordList& words) {
    std::vector<Lexed> out;
    for (const Word& w : words) {
        Lexed l{w.null ? "<null>" : w.text, ""};
        for (std::size_t i = 0; i < w.size(); i++) l.flags += w.is_quoted(i) ? 'q' : '.';
        out.push_back(l);
    }
    return out;
}

std::string dots(const std::string& text) { return std::string(text.size(), '.'); }

// Lines are held as std::string because some are built at run time to reach the length limits.
struct LexCase {
    const char* name;
    std::string line;
    std::vector<Lexed> words;
    const char* reports;
};

// Longer than the 510 characters kept from a line, so 90 of them are cut off.
const std::string kLong600(600, 'x');
// The "a", the blank and the opening quote use 3 of the 510 characters, which leaves room for 507
// of the y's.
const std::string kQuotedLong = "a '" + std::string(600, 'y');

// Single quotes vanish and flag what they enclose. Double quotes stay in the text, and their
// contents are flagged only where a backslash precedes a character, so "a\"b\$" gives the flags
// "..q.q.". Control-V disappears and quotes the next character, which is how a blank can become
// part of a word.
TEST(Lexer, SplitsQuotesAndLimits) {
    const LexCase cases[] = {
        {"empty", "", {{"<null>", ""}}, ""},
        {"blanks", "   \t ", {{"<null>", ""}}, ""},
        {"trailing blanks", "set x  ", {{"set", "..."}, {"x", "."}}, ""},
        {"single then double quotes",
         "echo 'a b'\"c d\"",
         {{"echo", "...."}, {"a b\"c d\"", "qqq....."}},
         ""},
        {"redirection characters are ordinary",
         "x<y >>z;w&",
         {{"x<y", "..."}, {">>z;w&", "......"}},
         ""},
        {"lone semicolon is a word", "a ; b", {{"a", "."}, {";", "."}, {"b", "."}}, ""},
        {"backslash quotes inside double quotes", "\"a\\\"b\\$\"", {{"\"a\"b$\"", "..q.q."}}, ""},
        {"backslash is ordinary outside quotes", "a\\b", {{"a\\b", "..."}}, ""},
        {"backquotes keep their marks", "x`a b`", {{"x`a b`", "......"}}, ""},
        {"unterminated quotation ends with the line",
         "say 'abc",
         {{"say", "..."}, {"abc", "qqq"}},
         ""},
        {"control-V quotes a blank", "a\x16 b", {{"a b", ".q."}}, ""},
        {"control-V at the end quotes nothing", "a\x16", {{"a", "."}}, ""},
        {"escape reads as a bracket", "a\x1b", {{"a[", ".."}}, ""},
        {"non-ASCII bytes pass unchanged",
         "plot \xc3\xa4\xe2\x82\xac",
         {{"plot", "...."}, {"\xc3\xa4\xe2\x82\xac", "....."}},
         ""},
        {"empty quotes give no word", "a '' b", {{"a", "."}, {"b", "."}}, ""},
        {"a line feed ends the line", "a b\nc", {{"a", "."}, {"b", "."}}, ""},
        {"line of 600 characters",
         kLong600,
         {{std::string(510, 'x'), dots(std::string(510, 'x'))}},
         "Warning: line too long.\n"},
        {"quotation open at the line limit",
         kQuotedLong,
         {{"a", "."}, {std::string(507, 'y'), std::string(507, 'q')}},
         "Warning: line too long.\n"},
        {"a line of 510 characters is complete",
         std::string(510, 'z'),
         {{std::string(510, 'z'), std::string(510, '.')}},
         ""},
        {"hash is ordinary when interactive", "#x #y", {{"#x", ".."}, {"#y", ".."}}, ""},
    };
    for (const LexCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        std::optional<WordList> words = cp_lexline(t.session, c.line);
        // The assertions come before the list is opened and indexed, so a wrong result ends the
        // test instead of reading past the end.
        ASSERT_TRUE(words.has_value());
        std::vector<Lexed> got = render(*words);
        ASSERT_EQ(got.size(), c.words.size());
        for (std::size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].text, c.words[i].text) << "word " << i;
            EXPECT_EQ(got[i].flags, c.words[i].flags) << "word " << i;
        }
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
}

// The first line has 1 + 505 + 1 + 1 = 508 characters and stays within the limit. The x directly
// after the closing mark joins the same word.
TEST(Lexer, DoubleQuotedWordClosedAtItsLimit) {
    TestSession t;
    std::optional<WordList> words = cp_lexline(t.session, "\"" + std::string(505, 'd') + "\"x");
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ((*words)[0].text, "\"" + std::string(505, 'd') + "\"x");
    EXPECT_EQ(t.sink.reports(), "");

    // Past 509 characters inside the marks the closing mark is supplied at 511.
    TestSession u;
    std::string body(520, 'e');
    words = cp_lexline(u.session, "\"" + body);
    ASSERT_TRUE(words.has_value());
    ASSERT_EQ(words->size(), 1u);
    EXPECT_EQ((*words)[0].text, "\"" + std::string(509, 'e') + "\"");
    // The word limit is hit first and closes the quotation; the line limit follows, because 521
    // characters were given.
    EXPECT_EQ(u.sink.reports(), "Warning: word too long.\nWarning: line too long.\n");
}

// A "#" starts a comment only as the very first character of a line that is not interactive; even
// one blank before it makes it an ordinary word.
TEST(Lexer, CommentLinesOnlyWhenNotInteractive) {
    struct Case {
        const char* line;
        bool interactive;
        bool comment;
    };
    const Case cases[] = {
        {"# a comment", false, true}, {"#", false, true},           {" # not first", false, false},
        {"a # later", false, false},  {"# a comment", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestSession t;
        t.session.cp.interactive = c.interactive;
        std::optional<WordList> words = cp_lexline(t.session, c.line);
        EXPECT_EQ(!words.has_value(), c.comment);
    }
}

// Control-D and byte 255 act alike, even inside an open quotation. An interactive session then
// goes through the quit command, while a script just ends.
TEST(Lexer, EndOfInputCharacters) {
    struct Case {
        const char* name;
        std::string line;
        bool interactive;
        bool has_words;
        std::vector<std::string> words;
    };
    // The list as gathered: finished words, then the current node, whose word is still null
    // (the word being read is not part of it).
    const Case cases[] = {
        {"control-D interactive", "set x\x04 y", true, true, {"set", "<null>"}},
        {"byte 255 interactive", "ab \xff", true, true, {"ab", "<null>"}},
        {"control-D alone", "\x04", true, true, {"<null>"}},
        {"control-D after a word", "x\x04", true, true, {"<null>"}},
        {"control-D in a script", "set x\x04", false, false, {}},
        {"byte 255 inside a quotation", "a 'b\xff", true, true, {"a", "<null>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        t.session.cp.interactive = c.interactive;
        std::optional<WordList> words = cp_lexline(t.session, c.line);
        ASSERT_EQ(words.has_value(), c.has_words);
        // In a script the end of input returns no list and must be silent, with neither the echoed
        // "quit" nor the closing box.
        if (!words) {
            EXPECT_EQ(t.sink.plain(), "");
            EXPECT_EQ(t.sink.boxes(), "");
            continue;
        }
        std::vector<Lexed> got = render(*words);
        ASSERT_EQ(got.size(), c.words.size());
        for (std::size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i].text, c.words[i]);
        // These two texts show that the interactive end of input really left the program by way of
        // quit.
        EXPECT_EQ(t.sink.plain(), "quit\n");
        EXPECT_EQ(t.sink.boxes(), "marvik-3e2 done\n");
    }
}

}  // namespace
