// The message pane's contents: the texts the window program reports instead of boxes, one
// entry per line with its kind and the time it came, bounded so a chatty loop cannot fill
// memory. No Qt types; the pane widget shows what the log holds.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

enum class MessageKind { Output, Warning, Error };

struct MessageEntry {
    MessageKind kind = MessageKind::Output;
    std::string text;  // one line, without its line end
    std::string time;  // "hh:mm:ss" when it came
};

// The kind of a report text: "Error..." and "Syntax..." are errors, "Warning..." warnings,
// anything else ordinary output.
MessageKind message_kind_of(std::string_view text);

class MessageLog {
  public:
    // Lines kept; older ones go first.
    static constexpr std::size_t kMaxEntries = 5000;
    // The longest line kept whole; the rest of it is cut with "...".
    static constexpr std::size_t kMaxLineLength = 2000;

    // Adds text, line by line (a text ending in a line end adds no empty line after it; blank
    // lines inside it are kept). A line whose kind is Output and which starts with "Error",
    // "Syntax" or "Warning" takes that kind. Returns the number of lines added.
    std::size_t add(MessageKind kind, std::string_view text, const std::string& time);
    void clear();
    const std::deque<MessageEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // Lines dropped from the front since the last clear (the pane says how many).
    std::size_t dropped() const { return dropped_; }
    // Every line as text for the clipboard: errors and warnings with their time in front.
    std::string text() const;
    // An entry as the pane shows it: "[hh:mm:ss] text" for errors and warnings, else the text.
    static std::string shown(const MessageEntry& e);

  private:
    std::deque<MessageEntry> entries_;
    std::size_t dropped_ = 0;
};
