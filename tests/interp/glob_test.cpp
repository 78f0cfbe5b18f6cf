/*
 * Exercises the expansions a word list goes through: backquotes, braces, then file-name patterns,
 * along with the matcher beneath them and the keyword sets. Most tests call one expansion directly
 * on a list and read back the words and the captured reports; a few send a whole line through
 * cp_evloop to show that a dropped line runs nothing. A dropped line is recognised by its first
 * word being null. Quoting is kept per character, so the tests build partly quoted words by hand.
 * The file tests work on a small scratch tree made anew for each test.
 */
#include "interp/glob.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "interp/interp.h"
#include "interp/keywords.h"
#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct TextCase {
    const char* in;
    const char* out;
};

// The quotes go and the text between them stays in the same word, so "x`y`z" becomes xyz and "`a
// b`" remains one word with a blank in it. A backquote without a partner is removed as well.
TEST(Backquotes, PairsAreRemoved) {
    // clang-format off
    constexpr TextCase kCases[] = {
        {"`a b`", "a b"}, {"x`y`z", "xyz"}, {"a`b", "ab"},   {"`a``b`", "ab"},
        {"``", ""},       {"p`q`r`s", "pqrs"}, {"plain", "plain"},
    };
    // clang-format on
    TestSession t;
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.in);
        WordList words{Word(c.in)};
        cp_expandbackquotes(t.session, words);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].text, c.out);
        // A word holds one quoted flag per character, so removing characters from the text must
        // remove their flags too.
        EXPECT_EQ(words[0].quoted.size(), words[0].text.size());
    }
    // Built with every character marked quoted, so its backquotes are ordinary text and stay.
    WordList quoted{Word("`a`", true)};
    cp_expandbackquotes(t.session, quoted);
    EXPECT_EQ(quoted[0].text, "`a`");
}

// Groups combine with the leftmost varying slowest: "{a,b}{1,2}" gives a1 a2 b1 b2. An empty group
// vanishes and a lone closing brace is plain text. In "{,x}" the empty alternative yields an empty
// word, which is why the joined result has two blanks before x.
TEST(Braces, Alternatives) {
    // clang-format off
    constexpr TextCase kCases[] = {
        {"a{b,c}d", "abd acd"},
        {"x{}y", "xy"},
        {"{a,b}{1,2}", "a1 a2 b1 b2"},
        {"{a,{b,c}}", "a b c"},
        {"{a,b{1,2}}x", "ax b1x b2x"},
        {"plot out{1,2}", "plot out1 out2"},
        {"a}b {,x}", "a}b  x"},
        {"plain", "plain"},
    };
    // clang-format on
    TestSession t;
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.in);
        WordList words = split_words(c.in);
        EXPECT_TRUE(cp_expandbraces(t.session, words));
        EXPECT_EQ(wlist_join(words), c.out);
    }
    EXPECT_EQ(t.sink.reports(), "");

    // Only the opening brace is quoted. That is enough to keep the group from forming, and the
    // unquoted comma and closing brace then stand for themselves.
    Word quoted("a");
    quoted.push('{', true);
    quoted.append(std::string_view("b,c}"));
    WordList words{quoted};
    EXPECT_TRUE(cp_expandbraces(t.session, words));
    EXPECT_EQ(wlist_join(words), "a{b,c}");
}

TEST(Braces, MissingCloseDropsLine) {
    // In the second line the inner group is closed and the outer one is not; a closed inner group
    // must not make up for it.
    for (const char* line : {"echo {a,b", "echo x{a,{b}"}) {
        SCOPED_TRACE(line);
        TestSession t;
        WordList words = split_words(line);
        EXPECT_FALSE(cp_expandbraces(t.session, words));
        EXPECT_TRUE(words[0].null);
        EXPECT_EQ(t.sink.reports(), "Error: missing }.\n");
    }
}

// More than 512 results drop the line, as an unbalanced brace does: the word once stayed and
// the command ran on it.
TEST(Braces, ResultCountIsBounded) {
    TestSession t;
    std::string nine, ten;
    // Each group doubles the count: nine give 2^9 = 512 words, exactly the limit, and a tenth
    // gives 1024.
    for (int i = 0; i < 9; i++) nine += "{a,b}";
    ten = nine + "{a,b}";
    WordList words{Word(nine)};
    EXPECT_TRUE(cp_expandbraces(t.session, words));
    ASSERT_EQ(words.size(), 512u);
    EXPECT_EQ(words[0].text, "aaaaaaaaa");
    EXPECT_EQ(words[511].text, "bbbbbbbbb");
    EXPECT_EQ(t.sink.reports(), "");
    // The oversized word is the fourth, yet the first becomes null: the whole line is dropped, not
    // just the word.
    words = WordList{Word("set"), Word("x"), Word("="), Word(ten)};
    EXPECT_FALSE(cp_expandbraces(t.session, words));
    EXPECT_TRUE(words[0].null);
    EXPECT_EQ(t.sink.reports(), "Too many arguments.\n");
    t.sink.clear();
    cp_evloop(t.session, "set x = " + ten);
    EXPECT_EQ(cp_findvar(t.session, "x"), nullptr);
    EXPECT_EQ(t.sink.reports(), "Too many arguments.\n");
}

// Each word yields 512 results and is within its own limit; it is the total that is too large, 1 +
// 8 * 512 = 4097. One word fewer gives 3585 and passes.
TEST(Braces, LineLengthIsBounded) {
    std::string nine;
    for (int i = 0; i < 9; i++) nine += "{a,b}";
    WordList line{Word("echo")};
    for (int i = 0; i < 8; i++) line.push_back(Word(nine));  // 4097 words after expansion
    for (bool glob : {false, true}) {
        SCOPED_TRACE(glob ? "cp_expandglob" : "cp_expandbraces");
        TestSession t;
        WordList words = line;
        if (glob) {
            // cp_expandglob expands braces as well, so it meets the same bound; the null first
            // word checked below shows the drop for both functions.
            cp_expandglob(t.session, words);
        } else {
            EXPECT_FALSE(cp_expandbraces(t.session, words));
        }
        EXPECT_TRUE(words[0].null);
        EXPECT_EQ(t.sink.reports(), "Too many arguments.\n");
    }
    TestSession t;
    WordList fits(line.begin(), line.end() - 1);
    EXPECT_TRUE(cp_expandbraces(t.session, fits));
    EXPECT_EQ(fits.size(), 1u + 7 * 512);
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

// A leading dot is matched by a literal dot or a bracket set but not by * or ?. An empty set and a
// reversed range match nothing and are not reported as malformed. The range with high bytes needs
// unsigned comparison. The last pattern has many stars and a name that nearly fits, where trying
// every split for every star would take exponential time.
TEST(GlobMatch, Patterns) {
    // clang-format off
    constexpr MatchCase kCases[] = {
        {"[a-c]x", "bx", true},   {"[a-c]x", "dx", false},   {"[^a-c]x", "dx", true},
        {"[^a-c]x", "bx", false}, {"*x", ".x", false},       {"?x", ".x", false},
        {"[.]x", ".x", true},     {".*", ".x", true},        {"*", "abc", true},
        {"a*b*c", "aXbYc", true}, {"a*b*c", "abc", true},    {"a*b*c", "acb", false},
        {"*.raw", "x.raw", true}, {"*.raw", "x.raw2", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},     {"[ab-]", "-", true},      {"[]x", "x", false},
        {"abc", "abc", true},     {"abc", "abcd", false},    {"a**", "a", true},
        {"[z-a]", "m", false},    {"[\xe0-\xef]", "\xe4", true},
        {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    // clang-format on
    TestSession t;
    for (const MatchCase& c : kCases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(glob_match(t.session, c.pattern, c.name), c.match);
    }
    EXPECT_EQ(t.sink.reports(), "");
}

TEST(GlobMatch, QuotedAndMalformed) {
    TestSession t;
    // A quoted star matches only a star character.
    Word star("*", true);
    EXPECT_FALSE(glob_match(t.session, star, "abc"));
    EXPECT_TRUE(glob_match(t.session, star, "*"));

    EXPECT_FALSE(glob_match(t.session, "a[bc", "abc"));
    EXPECT_EQ(t.sink.reports(), "Error: missing ].\n");
    t.sink.clear();
    // Given a place to record it, a missing bracket is flagged there and not reported, which
    // leaves the message to the caller; the call above without one reports it itself.
    bool missing = false;
    EXPECT_FALSE(glob_match(t.session, Word("*[x"), "abx", &missing));
    EXPECT_TRUE(missing);
    EXPECT_EQ(t.sink.reports(), "");
}

// A scratch directory tree, removed again at the end of the test.
class GlobFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
        for (const char* f : {"a.raw", "b.raw", "c.txt", ".hidden.raw", "sub/x.raw", "sub/y.dat",
                              "sub2/x.raw", "empty/"}) {
            fs::path p = fs::path(dir_) / f;
            // A name ending in a slash becomes an empty directory; the others become files, after
            // their parent directory has been made.
            if (std::string(f).back() == '/') {
                fs::create_directories(p);
            } else {
                fs::create_directories(p.parent_path());
                std::ofstream(p) << "x";
            }
        }
    }
    // The line with every D replaced by the scratch directory.
    std::string with_dir(const std::string& line) const {
        std::string out;
        // Only the template is scanned, so a D inside the scratch path is not replaced again. A
        // template cannot use a capital D for anything else.
        for (char c : line) out += c == 'D' ? dir_ : std::string(1, c);
        return out;
    }
    TempDir temp_;
    std::string dir_;
};

// The expected result and reports pass through with_dir like the line, since messages quote the
// word with its full path.
struct GlobCase {
    const char* line;  // D stands for the scratch directory
    const char* result;
    const char* reports;
};

TEST_F(GlobFiles, PatternsAgainstTree) {
    // clang-format off
    constexpr GlobCase kCases[] = {
        {"echo D/*.raw", "echo D/a.raw D/b.raw", ""},
        {"echo D/.*.raw", "echo D/.hidden.raw", ""},
        {"echo D/*/x.raw", "echo D/sub/x.raw D/sub2/x.raw", ""},
        {"echo D/s*/*.dat", "echo D/sub/y.dat", ""},
        {"echo D//sub/./*.dat", "echo D/sub/y.dat", ""},
        {"echo D/[ab].raw D/c.t?t", "echo D/a.raw D/b.raw D/c.txt", ""},
        {"echo D/{a,c}.*", "echo D/a.raw D/c.txt", ""},
        {"echo D/*.none x", "echo D/*.none x", "D/*.none: no match.\n"},
        {"echo D/a.raw/*", "echo D/a.raw/*", "D/a.raw/*: no match.\n"},
        {"echo D/[ab.raw", "echo D/[ab.raw", "Error: missing ].\nD/[ab.raw: no match.\n"},
        {"unset D/*", "unset D/*", ""},
        {"unalias D/*", "unalias D/*", ""},
    };
    // clang-format on
    TestSession t;
    for (const GlobCase& c : kCases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        WordList words = split_words(with_dir(c.line));
        cp_expandglob(t.session, words);
        EXPECT_EQ(wlist_join(words), with_dir(c.result));
        EXPECT_EQ(t.sink.reports(), with_dir(c.reports));
    }
}

TEST_F(GlobFiles, OptionsQuotesAndExemptWords) {
    TestSession t;
    Session& s = t.session;

    // The star is quoted but the path before it is not, so the word is taken literally and nothing
    // is reported.
    WordList quoted{Word("echo"), Word(dir_ + "/")};
    quoted[1].push('*', true);
    cp_expandglob(s, quoted);
    EXPECT_EQ(quoted[1].text, dir_ + "/*");

    WordList exempt = split_words(with_dir("write D/*.raw v(out)*2 x{1,2}[3]"));
    cp_expandglob(s, exempt, {false, false, true, true});
    EXPECT_EQ(wlist_join(exempt), with_dir("write D/a.raw D/b.raw v(out)*2 x1[3] x2[3]"));
    EXPECT_EQ(t.sink.reports(), "");

    // With nonomatch set an unmatched pattern is kept without a report, but its path comes back
    // tidied: doubled slashes, the "." part and the trailing slash are gone.
    s.var.nonomatch = true;
    WordList tidied = split_words(with_dir("echo D//.//*.none/"));
    cp_expandglob(s, tidied);
    EXPECT_EQ(wlist_join(tidied), with_dir("echo D/*.none"));
    EXPECT_EQ(t.sink.reports(), "");

    // noglob stops file matching only; braces are still expanded.
    s.var.noglob = true;
    WordList off = split_words(with_dir("plot D/*.raw out{1,2}"));
    cp_expandglob(s, off);
    EXPECT_EQ(wlist_join(off), with_dir("plot D/*.raw out1 out2"));
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(GlobFiles, RelativeAndRootPatterns) {
    TestSession t;
    fs::path saved = fs::current_path();
    fs::current_path(dir_);
    // A leading "./" disappears from the result, while "sub/.." is kept as typed, not folded away.
    WordList words = split_words("echo *.raw ./*.txt sub/../?.raw");
    cp_expandglob(t.session, words);
    fs::current_path(saved);
    EXPECT_EQ(wlist_join(words), "echo a.raw b.raw c.txt sub/../a.raw sub/../b.raw");

    // The first directory below the root, spelled with a wildcard.
    std::string absolute = fs::canonical(dir_).string();
    std::string pattern = absolute;
    pattern[1] = '?';
    WordList rooted{Word(pattern + "/a.raw")};
    cp_expandglob(t.session, rooted);
    ASSERT_FALSE(rooted.empty());
    EXPECT_EQ(rooted[0].text, absolute + "/a.raw");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(GlobFiles, NameCountIsBounded) {
    fs::create_directories(fs::path(dir_) / "many");
    // Creates f0 to f512, which is 513 names and one more than the limit.
    for (int i = 0; i < 513; i++)
        std::ofstream(fs::path(dir_) / "many" / ("f" + std::to_string(i)));
    TestSession t;
    WordList words = split_words(with_dir("echo D/many/f*"));
    cp_expandglob(t.session, words);
    EXPECT_TRUE(words[0].null);
    EXPECT_EQ(t.sink.reports(), "Too many arguments.\n");
    // The line is dropped: "set x = *" in a crowded directory once set x to the star.
    t.sink.clear();
    cp_evloop(t.session, with_dir("set x = D/many/f*"));
    EXPECT_EQ(cp_findvar(t.session, "x"), nullptr);
    EXPECT_EQ(t.sink.reports(), "Too many arguments.\n");

    t.sink.clear();
    // Without f0 exactly 512 names match, which is allowed; with echo in front the line has 513
    // words.
    fs::remove(fs::path(dir_) / "many" / "f0");
    words = split_words(with_dir("echo D/many/f*"));
    cp_expandglob(t.session, words);
    ASSERT_EQ(words.size(), 513u);
    EXPECT_EQ(words[1].text, with_dir("D/many/f1"));
    EXPECT_EQ(words[2].text, with_dir("D/many/f10"));  // byte order
    EXPECT_EQ(t.sink.reports(), "");
}

// A set holds a word once, so adding "all" twice and removing it once leaves none, and removing an
// absent word does nothing. Classes run from 1 to 31.
TEST(Keywords, SetsPerClass) {
    TestSession t;
    Session& s = t.session;
    // Classes 1 and 31 (the bounds) are used by no other part of the program.
    cp_addkword(s, 31, "all");
    cp_addkword(s, 31, "v(out)");
    cp_addkword(s, 31, "all");
    cp_addkword(s, 1, "tran1");
    kword_remove(s, 31, "all");
    kword_remove(s, 31, "absent");
    EXPECT_EQ(s.hist.keywords[31], (std::vector<std::string>{"v(out)"}));

    // Switching installs the new set and hands back the old one, so a caller can put the earlier
    // set back, as the next switch does.
    std::vector<std::string> previous = kword_switch(s, 31, {});
    EXPECT_EQ(previous, (std::vector<std::string>{"v(out)"}));
    EXPECT_TRUE(s.hist.keywords[31].empty());
    EXPECT_TRUE(kword_switch(s, 31, previous).empty());
    EXPECT_EQ(s.hist.keywords[31], previous);
    EXPECT_EQ(s.hist.keywords[1], (std::vector<std::string>{"tran1"}));
    EXPECT_EQ(t.sink.reports(), "");

    cp_addkword(s, 0, "x");
    kword_remove(s, 32, "x");
    // A bad class changes nothing and returns an empty set. All three functions report it under
    // the name cp_addkword.
    EXPECT_TRUE(kword_switch(s, -1, {"y"}).empty());
    EXPECT_EQ(t.sink.reports(),
              "cp_addkword: Internal Error: bad class 0\n"
              "cp_addkword: Internal Error: bad class 32\n"
              "cp_addkword: Internal Error: bad class -1\n");
}

// The alias text is stored after expansion: the braces have become two words, and the quoted star
// has lost its quotes but was never matched against files. Once noglob is set, the open bracket in
// "[z" is no longer examined, so no missing bracket is reported.
TEST(GlobLine, ExpansionThroughEvloop) {
    TestSession t;
    t.run({"alias x a{b,c} 'q*'", "alias x", "set noglob", "alias y [z"});
    EXPECT_EQ(t.sink.output(), "ab ac q*\n");
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
