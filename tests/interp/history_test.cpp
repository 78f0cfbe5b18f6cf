/*
 * Checks how references to earlier lines, written with "!" or "^", are replaced by words from the
 * history list, and how that list is trimmed and searched. Two tables of references run through
 * check_cases, one against four stored lines and one against an empty list. The other tests call
 * the history functions directly, and the last one sends whole lines through cp_evloop. Expansion
 * does not add to the list, so all the cases of a table can share one session.
 */
#include "interp/history.h"

#include <gtest/gtest.h>

#include "interp/variables.h"
#include "support/capture_sink.h"

namespace {

// Renders the list as "event:words;" in stored order, so that one string comparison covers the
// numbers, the order and the count.
std::string events_of(const Session& s) {
    std::string text;
    for (const HistoryEntry& e : s.hist.history)
        text += std::to_string(e.event) + ":" + wlist_join(e.words) + ";";
    return text;
}

// The test framework builds a new fixture for each test, so no history carries over from one to
// the next.
class HistoryTest : public ::testing::Test {
  protected:
    // Four earlier lines; the event counter stands after them.
    void fill() {
        const char* lines[] = {"let a = 1", "plot v(out) v(in) xlog", "echo x!y", "set x = 5"};
        int event = 1;
        for (const char* line : lines) history_add(session(), event++, split_words(line));
        // Relative references count back from this value: with 5, "!-3" finds event 2, and "!-9"
        // looks for event -4, which is the number its message shows.
        session().hist.event_counter = event;
    }
    Session& session() { return t.session; }
    TestSession t;
};

// A null result stands for a dropped line, which keeps it apart from a line that expands to some
// text.
struct RefCase {
    const char* line;
    const char* result;   // the words after the pass, or nullptr when the line is dropped
    const char* reports;  // everything written on the error stream
};

// Against the four lines of fill(); the counter is 5.
constexpr RefCase kFilledCases[] = {
    {"!!", "set x = 5", ""},
    {"!1", "let a = 1", ""},
    {"!-3", "plot v(out) v(in) xlog", ""},
    {"!pl", "plot v(out) v(in) xlog", ""},
    {"!?v(in)?", "plot v(out) v(in) xlog", ""},
    {"!?v(in)?:1", "v(out)", ""},
    {"!?xl", "plot v(out) v(in) xlog", ""},
    {"!3", "echo x!y", ""},  // inserted words are not scanned again
    {"!!:0", "set", ""},
    {"!!$", "5", ""},
    {"!!*", "x = 5", ""},
    {"!2:1-2", "v(out) v(in)", ""},
    {"!2:2-", "v(in) xlog", ""},
    {"!2:1*", "v(out) v(in) xlog", ""},
    {"!2-1", "plot v(out)", ""},
    {"!2:-9", "plot v(out) v(in) xlog", ""},
    {"!2:3-1", "xlog v(in) v(out)", ""},
    {"!l:1x", "ax", ""},
    {"!!:$:s/5/6/", "6", ""},
    {"echo pre!!:2post", "echo pre=post", ""},
    {"!!:1 !1:0", "x let", ""},
    {"!!:s/5/7/", "set x = 7", ""},
    {"!2:s/v(/i(", "plot i(out) v(in) xlog", ""},
    {"!!:s/zz/q/ tail", "set x = 5 tail", ""},
    {"^5^9", "set x = 9", ""},
    {"^5^9^ignored", "set x = 9", ""},
    {"say x!", "say x!", ""},
    {"!9", nullptr, "9: event not found.\n"},
    {"!-9", nullptr, "-4: event not found.\n"},
    {"!zz", nullptr, "zz: event not found.\n"},
    {"!?qq?", nullptr, "qq: event not found.\n"},
    {"!??", nullptr, "Bad pattern specification.\n"},
    {"!:1", nullptr, "Bad pattern specification.\n"},
    {"!!:7", nullptr, "Error: bad event number 7\n"},
    {"!!:x", nullptr, "Error: x: bad modifier.\n"},
    {"!!^", nullptr, "Error: ^: bad modifier.\n"},
    {"!!%1", nullptr, "Error: %1: bad modifier.\n"},
    {"!!:s", nullptr, "Bad substitute.\n"},
    {"!!:s/5", nullptr, "Bad substitute.\n"},
    {"!!:0:*", nullptr, ""},
};

// With the list empty, as it is for every line typed or given as a string.
constexpr RefCase kEmptyCases[] = {
    {"!!", nullptr, "0: event not found.\n"},
    {"!3", nullptr, "3: event not found.\n"},
    {"!-1", nullptr, "0: event not found.\n"},
    {"!abc", nullptr, "abc: event not found.\n"},
    {"^a^b", nullptr, "0: event not found.\n"},
    {"!$", nullptr, "Event not found.\n"},
    {"x!", "x!", ""},
    {"plot a ! b", "plot a ! b", ""},
};

// Takes a pointer range so that tables of different lengths can share it.
void check_cases(TestSession& t, const RefCase* begin, const RefCase* end) {
    for (const RefCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->line);
        t.sink.clear();
        WordList words = split_words(c->line);
        bool did = cp_expandhistory(t.session, words);
        if (c->result) {
            EXPECT_EQ(wlist_join(words), c->result);
            // The pass must return true exactly when the text changed, so comparing the line with
            // its result gives the expected flag. A reference that expands to its own spelling
            // would not fit in these tables.
            EXPECT_EQ(did, std::string(c->line) != c->result);
            EXPECT_EQ(t.session.hist.did_substitute, did);
        } else {
            // Guards the index below: a dropped line still has a first word, and that word is
            // marked null.
            ASSERT_FALSE(words.empty());
            EXPECT_TRUE(words[0].null);
            EXPECT_FALSE(did);
        }
        EXPECT_EQ(t.sink.reports(), c->reports);
    }
}

// Text around a reference sticks to the inserted words: word 2 of "set x = 5" is "=", so
// "pre!!:2post" gives pre=post. Ranges may run backwards, as "!2:3-1" does, and one that goes too
// far stops at the last word, but a single word number past the end drops the line. Modifiers
// chain from left to right, so ":$" picks 5 and ":s/5/6/" then makes it 6.
TEST_F(HistoryTest, ReferencesAndModifiers) {
    fill();
    check_cases(t, std::begin(kFilledCases), std::end(kFilledCases));
}

// "!!" and "!-1" both ask for event 0, one below the counter of 1 in a new session. A "!" that
// ends a word or stands alone is ordinary text, even with nothing to refer to.
TEST_F(HistoryTest, ReferencesWithEmptyList) {
    check_cases(t, std::begin(kEmptyCases), std::end(kEmptyCases));
}

TEST_F(HistoryTest, QuotedBangIsNoReference) {
    fill();
    // One word is quoted throughout; the other mixes quoted and plain characters, so the flag has
    // to be looked up for each character.
    WordList words{Word("echo"), Word("!!", true)};
    Word mixed("a");
    mixed.push('!', true);
    mixed.append(std::string_view("!"));
    words.push_back(mixed);  // a, quoted !, then a ! that ends the word
    EXPECT_FALSE(cp_expandhistory(session(), words));
    EXPECT_EQ(wlist_join(words), "echo !! a!!");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(HistoryTest, LoneBangAfterReferenceKeepsEcho) {
    fill();
    // The first word is a real reference, the second only ends in "!". The harmless second word
    // must not reset the true result that the first one earned.
    WordList words = split_words("!!:0 wow!");
    EXPECT_TRUE(cp_expandhistory(session(), words));
    EXPECT_EQ(wlist_join(words), "set wow!");
}

// The ":p" modifier writes the selected words to ordinary output and drops the line, so the return
// is false and the first word null although the reference was found.
TEST_F(HistoryTest, PrintModifierWritesAndDrops) {
    fill();
    WordList words = split_words("!2:1-2:p");
    EXPECT_FALSE(cp_expandhistory(session(), words));
    EXPECT_TRUE(words[0].null);
    EXPECT_EQ(t.sink.plain(), "v(out) v(in)\n");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(HistoryTest, AddTrimsToSizeLimit) {
    // With a limit of 2, adding w4 to events 1, 2 and 3 first removes event 1 and then appends,
    // which leaves 2, 3 and 4.
    session().hist.history_size = 2;
    for (int e = 1; e <= 5; e++) history_add(session(), e, split_words("w" + std::to_string(e)));
    // The count before each addition is trimmed to the limit, so limit + 1 entries stay.
    EXPECT_EQ(events_of(session()), "3:w3;4:w4;5:w5;");
    // Four drops meet three entries, so the last one finds the list empty and must do nothing.
    history_drop_newest(session());
    history_drop_newest(session());
    history_drop_newest(session());
    history_drop_newest(session());
    EXPECT_EQ(events_of(session()), "");
    EXPECT_EQ(t.sink.reports(), "");

    session().hist.history_size = -3;  // kept as 0: only the newest entry survives
    for (int e = 1; e <= 3; e++) history_add(session(), e, split_words("n" + std::to_string(e)));
    EXPECT_EQ(events_of(session()), "3:n3;");
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(HistoryTest, SizeComesFromHistoryOption) {
    // The real value is cut to 1, not rounded: a limit of 1 leaves 1 + 1 = 2 entries, while
    // rounding up to 2 would leave three.
    cp_vset(session(), "history", Variable::make_real(1.9));
    for (int e = 1; e <= 4; e++) history_add(session(), e, split_words("w" + std::to_string(e)));
    EXPECT_EQ(events_of(session()), "3:w3;4:w4;");
    // Removing the option keeps the size it gave.
    cp_remvar(session(), "history");
    history_add(session(), 5, split_words("w5"));
    EXPECT_EQ(events_of(session()), "4:w4;5:w5;");
}

TEST_F(HistoryTest, FindAndBadList) {
    fill();
    // A hit returns the stored words; a miss returns no value and also writes its own message.
    std::optional<WordList> found = history_find(session(), 2);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(wlist_join(*found), "plot v(out) v(in) xlog");
    EXPECT_FALSE(history_find(session(), 42).has_value());
    EXPECT_EQ(t.sink.reports(), "42: event not found.\n");

    t.sink.clear();
    // An entry without words followed by a normal one must give exactly one message for the pair.
    history_add(session(), 6, WordList{});
    history_add(session(), 7, split_words("next"));
    EXPECT_EQ(t.sink.reports(), "Internal error: bad history list\n");
}

TEST(HistoryLine, EchoAndDropThroughEvloop) {
    TestSession t;
    // The failed "!!" is dropped before command lookup, so only frob is reported as unknown. The
    // "!" at the end of "x!" is no substitution, so the line is not echoed either.
    t.run({"!!", "frob x!"});
    EXPECT_EQ(t.sink.reports(),
              "0: event not found.\n"
              "frob: no such command available in marvik\n");
    EXPECT_EQ(t.sink.plain(), "");
    // Lines given as strings leave no history behind.
    EXPECT_TRUE(t.session.hist.history.empty());
}

}  // namespace
