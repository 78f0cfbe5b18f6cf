#include "winlist/winlist.h"

#include <algorithm>
#include <utility>

WinListNode* winlist_append(WinListNode& head, WindowHandle window,
                            std::unique_ptr<WinListNode> record) {
    // A window is listed once: a second add hands back the record it already has.
    WinListNode* known = winlist_find(head, window);
    if (known != &head) return known;
    record->window = window;
    record->link = head.added.empty() ? &head : head.added.back().get();
    head.added.push_back(std::move(record));
    return head.added.back().get();
}

WinListNode* winlist_remove(WinListNode& head, WindowHandle window) {
    auto& added = head.added;
    auto it = std::find_if(added.begin(), added.end(),
                           [window](const auto& r) { return r->window == window; });
    if (it == added.end()) return &head;
    WinListNode* before = (*it)->link;
    // The record that followed the dropped one now follows its predecessor, so no link is
    // left pointing at freed memory.
    if (it + 1 != added.end()) (*(it + 1))->link = before;
    added.erase(it);
    return before;
}

WinListNode* winlist_find(WinListNode& head, WindowHandle window) {
    for (const auto& r : head.added)
        if (r->window == window) return r.get();
    return &head;
}

void Order(int* a, int* b) {
    if (*a > *b) std::swap(*a, *b);
}
