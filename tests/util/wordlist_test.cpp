/*
 * Pins down edge cases of the memory helpers, the string helpers and the word list operations with
 * small literal inputs. The list tests build a WordList from literals, apply one operation and
 * compare the joined text, so a single string checks both content and order. Quote flags belong to
 * character positions and do not show in that text, so the last test reads them one by one and
 * then prints into a captured session.
 */
#include "util/wordlist.h"

#include <gtest/gtest.h>

#include "support/capture_sink.h"
#include "util/memory.h"
#include "util/strings.h"

namespace {

WordList words(std::initializer_list<const char*> ws) {
    WordList list;
    for (const char* w : ws) list.emplace_back(w);
    return list;
}

std::string joined(const WordList& list) { return wlist_join(list); }

TEST(Memory, ZeroSizesAndZeroFill) {
    EXPECT_EQ(mem_alloc(0), nullptr);
    EXPECT_EQ(mem_alloc_array(5, 0), nullptr);
    auto* p = static_cast<unsigned char*>(mem_alloc(1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0);
    // Growing may move the block, so p takes the result; the zero byte from the first allocation
    // has to survive the move.
    p = static_cast<unsigned char*>(mem_realloc(p, 64));
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(mem_realloc(p, 0), nullptr);
}

TEST(Strings, PrefixContainsAndCase) {
    EXPECT_TRUE(string_has_prefix("", "abc"));
    EXPECT_TRUE(string_has_prefix("ab", "abc"));
    EXPECT_FALSE(string_has_prefix("abcd", "abc"));
    EXPECT_TRUE(string_contains("ab", "aab"));
    // The match starts at index 1, after a partial match at index 0, so the search has to step
    // back to find it.
    EXPECT_TRUE(string_contains("aab", "aaab"));
    // An empty needle is found nowhere, although an empty prefix matches.
    EXPECT_FALSE(string_contains("", ""));
    EXPECT_FALSE(string_contains("", "x"));
    EXPECT_TRUE(string_eq_nocase("Plot", "pLOT"));
    EXPECT_FALSE(string_eq_nocase("plot", "plots"));
    EXPECT_TRUE(string_prefix_nocase("PL", "plot"));
    EXPECT_FALSE(string_prefix_nocase("plots", "plot"));
    std::string s = "MiXeD 1";
    string_lower(s);
    EXPECT_EQ(s, "mixed 1");
}

TEST(Strings, ToInt) {
    EXPECT_EQ(string_to_int("12ab"), 12);
    // Reading stops at the first character that is no digit, so a sign or a blank in front gives
    // 0.
    EXPECT_EQ(string_to_int("-3"), 0);
    EXPECT_EQ(string_to_int(" 7"), 0);
    EXPECT_EQ(string_to_int("99999999999999999999"), 2147483647);
}

TEST(Strings, NextToken) {
    std::string_view cursor = "  alpha   beta";
    EXPECT_EQ(string_next_token(&cursor), "alpha");
    EXPECT_EQ(cursor, "beta");
    EXPECT_EQ(string_next_token(&cursor), "beta");
    EXPECT_EQ(cursor, "");
    EXPECT_EQ(string_next_token(&cursor), std::nullopt);
    std::string longword(600, 'x');
    std::string_view c2 = longword;
    EXPECT_EQ(string_next_token(&c2)->size(), 511u);
}

TEST(WordList, JoinNthRange) {
    EXPECT_EQ(joined(words({"a", "b", "c"})), "a b c");
    EXPECT_EQ(joined({}), "");
    WordList three = words({"a", "b", "c"});
    // Indexes are clamped to the list: 10 becomes 2 and -1 becomes 0.
    EXPECT_EQ(wlist_nth(10, three), 2u);
    EXPECT_EQ(wlist_nth(-1, three), 0u);

    struct RangeCase {
        long lo, hi;
        const char* kept;
    };
    const RangeCase cases[] = {
        {1, 3, "b c d"}, {3, 1, "d c b"}, {7, 9, ""}, {0, 0, "a"}, {4, 10, "e"}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + "-" + std::to_string(c.hi));
        WordList l = words({"a", "b", "c", "d", "e"});
        // Both bounds are inclusive and count from 0; a high bound before the low one reverses the
        // kept words.
        wlist_range(l, c.lo, c.hi);
        EXPECT_EQ(joined(l), c.kept);
    }
}

TEST(WordList, SpliceSortReverseAppend) {
    WordList l = words({"a", "b", "c"});
    // The result is the index of the last inserted word, here 2.
    std::size_t last = wlist_splice(l, 1, words({"x", "y"}));
    EXPECT_EQ(l[last].text, "y");
    EXPECT_EQ(joined(l), "a x y c");
    // An empty insertion removes the word and ends the list there.
    EXPECT_EQ(wlist_splice(l, 1, {}), std::string::npos);
    EXPECT_EQ(joined(l), "a");

    WordList s = words({"b", "\xc3\xa9", "a", "ab", "B"});
    wlist_sort(s);
    // Bytes compare as unsigned: B (0x42) precedes a (0x61), and 0xc3 follows the ASCII letters.
    EXPECT_EQ(joined(s), "B a ab b \xc3\xa9");
    wlist_reverse(s);
    EXPECT_EQ(joined(s), "\xc3\xa9 b ab a B");
    WordList first = words({"1"});
    wlist_append(first, words({"2", "3"}));
    EXPECT_EQ(joined(first), "1 2 3");
    EXPECT_EQ(wlist_to_array(wlist_from_array({"p", "q"})), (std::vector<std::string>{"p", "q"}));
}

TEST(WordList, QuoteFlagsTravelWithText) {
    Word w("ab");
    word_quote(w);
    EXPECT_TRUE(w.is_quoted(0) && w.is_quoted(1));
    Word j = wlist_join_word({w, Word("c")});
    EXPECT_EQ(j.text, "ab c");
    // In "ab c" the flags of w stay at 0 and 1, the separator is at 2 and the unquoted c at 3.
    EXPECT_TRUE(j.is_quoted(1));
    EXPECT_FALSE(j.is_quoted(3));
    EXPECT_EQ(word_trim_dquotes(Word("\"x\"")).text, "x");

    TestSession t;
    word_print(t.session, stdout, w);
    wlist_print(t.session, {w, Word("\xc3\xa9")}, stdout);
    EXPECT_EQ(t.sink.output(), "abab \xc3\xa9");
}

}  // namespace
