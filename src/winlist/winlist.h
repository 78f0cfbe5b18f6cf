// The window list: the records of the plot windows, kept behind the main window's record,
// which heads the list and owns every record added to it. Knows nothing of Qt or the core:
// a window is an opaque handle, a record is any type derived from WinListNode.
#pragma once

#include <memory>
#include <vector>

// A window as the list sees it: an address that stays fixed while the window lives.
using WindowHandle = const void*;

struct WinListNode {
    virtual ~WinListNode() = default;

    WindowHandle window = nullptr;  // the window the record belongs to
    WinListNode* link = nullptr;    // the record after which this one was added; null for the head
    // The records added behind this one, in list order; only the head's is ever filled.
    std::vector<std::unique_ptr<WinListNode>> added;
};

// Enters record for window at the end of head's list and returns it; its link is the record
// it follows. A window already listed keeps its record, which is returned.
WinListNode* winlist_append(WinListNode& head, WindowHandle window,
                            std::unique_ptr<WinListNode> record);
// Drops window's record (the head stays); returns the record it followed, the head when the
// window has no record.
WinListNode* winlist_remove(WinListNode& head, WindowHandle window);
// The record of window; the head when it has none.
WinListNode* winlist_find(WinListNode& head, WindowHandle window);

// A new record of the head's type for window, entered after the last record of the list.
template <class Record>
Record* AddWindow(WindowHandle window, Record* head) {
    return static_cast<Record*>(winlist_append(*head, window, std::make_unique<Record>()));
}

// Drops window's record; the returned record is live (the head when no other fits) and is
// meant to become the current record.
template <class Record>
Record* DeleteWindow(WindowHandle window, Record* head) {
    return static_cast<Record*>(winlist_remove(*head, window));
}

// The record of window, never null: the head for a window without a record.
template <class Record>
Record* FindWin(WindowHandle window, Record* head) {
    return static_cast<Record*>(winlist_find(*head, window));
}

// Afterwards *a <= *b: the two are exchanged when *a was greater.
void Order(int* a, int* b);
