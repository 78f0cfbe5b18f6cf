/*
 * Checks a list of per-window records whose head is owned by the caller and stands for the main
 * window. Each added record points back through link to the one before it, so the chain runs from
 * newest to oldest and ends at the head, whose link is null. Lookups and deletions fall back to
 * the head when no record matches. A separate table-driven test covers the ordering of two ints.
 */
#include "winlist/winlist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A record with a payload of its own, as the window program's records have.
struct Record : WinListNode {
    std::string command;
};

// Only the addresses matter: five distinct objects give five distinct handles, and their int
// values are never read.
int a_window, b_window, c_window, unknown_window, main_window;
WindowHandle kMain = &main_window, kA = &a_window, kB = &b_window, kC = &c_window,
             kUnknown = &unknown_window;

class WindowList : public ::testing::Test {
  protected:
    WindowList() { head.window = kMain; }
    Record head;
};

TEST_F(WindowList, AddLinksEachRecordAfterThePreviousOne) {
    Record* a = AddWindow(kA, &head);
    Record* b = AddWindow(kB, &head);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, &head);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->window, kA);
    EXPECT_EQ(b->window, kB);
    EXPECT_EQ(a->link, &head);
    EXPECT_EQ(b->link, a);
    EXPECT_EQ(head.link, nullptr);
    // Writing through the pointer from the add and reading through a lookup shows both reach the
    // same object, payload included.
    a->command = "plot v(1)";
    EXPECT_EQ(FindWin(kA, &head)->command, "plot v(1)");
    EXPECT_EQ(FindWin(kB, &head), b);
    EXPECT_EQ(AddWindow(kA, &head), a) << "a window listed twice gets a second record";
}

TEST_F(WindowList, FindOfAnUnknownWindowGivesTheHead) {
    EXPECT_EQ(FindWin(kUnknown, &head), &head);
    // The head answers for its own window and for a miss alike, so the returned pointer alone
    // doesn't tell them apart.
    EXPECT_EQ(FindWin(kMain, &head), &head);
    AddWindow(kA, &head);
    EXPECT_EQ(FindWin(kUnknown, &head), &head);
    EXPECT_EQ(FindWin(nullptr, &head), &head);
}

TEST_F(WindowList, DeleteReturnsALiveRecordAndRelinks) {
    Record* a = AddWindow(kA, &head);
    Record* b = AddWindow(kB, &head);
    Record* c = AddWindow(kC, &head);
    ASSERT_EQ(c->link, b);
    // Dropping a middle record: its successor now follows its predecessor.
    EXPECT_EQ(DeleteWindow(kB, &head), a);
    EXPECT_EQ(c->link, a);
    EXPECT_EQ(FindWin(kB, &head), &head) << "a dropped window is still found";
    // Dropping the first: the head is what remains before it.
    EXPECT_EQ(DeleteWindow(kA, &head), &head);
    EXPECT_EQ(c->link, &head);
    EXPECT_EQ(FindWin(kC, &head), c);
    // With a and b gone, c links straight to the head, so the head is returned.
    EXPECT_EQ(DeleteWindow(kC, &head), &head);
    EXPECT_TRUE(head.added.empty());
    // A new record after all are gone follows the head again.
    Record* d = AddWindow(kB, &head);
    EXPECT_EQ(d->link, &head);
}

TEST_F(WindowList, DeleteOfAWindowWithoutRecordGivesTheHeadAndKeepsTheList) {
    Record* a = AddWindow(kA, &head);
    EXPECT_EQ(DeleteWindow(kUnknown, &head), &head);
    EXPECT_EQ(DeleteWindow(kMain, &head), &head) << "the head is never dropped";
    EXPECT_EQ(FindWin(kA, &head), a);
    EXPECT_EQ(head.added.size(), 1u);
}

TEST(WindowListOrder, PutsTheSmallerFirst) {
    struct Case {
        int a, b, low, high;
    };
    constexpr Case kCases[] = {{1, 2, 1, 2}, {5, -3, -3, 5}, {7, 7, 7, 7}, {0, -1, -1, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
        // Order writes through its pointers, so it gets copies of the constant inputs: 5,-3
        // becomes -3,5, while 7,7 stays as it is.
        int a = c.a, b = c.b;
        Order(&a, &b);
        EXPECT_EQ(a, c.low);
        EXPECT_EQ(b, c.high);
    }
}

}  // namespace
