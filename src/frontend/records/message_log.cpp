/*
 * Cuts reported text into lines, gives each a kind and a time, and appends them to a bounded queue
 * that loses its oldest entry first. The clipboard text is built from the same entries.
 */
#include "frontend/records/message_log.h"

MessageKind message_kind_of(std::string_view text) {
    if (text.starts_with("Error") || text.starts_with("Syntax")) return MessageKind::Error;
    if (text.starts_with("Warning")) return MessageKind::Warning;
    return MessageKind::Output;
}

std::size_t MessageLog::add(MessageKind kind, std::string_view text, const std::string& time) {
    std::size_t added = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a further line end the rest becomes empty and the loop stops: "a\n" gives one
        // entry, "a\n\nb" gives three.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        MessageEntry e;
        e.kind = kind == MessageKind::Output ? message_kind_of(line) : kind;
        e.text = line.size() > kMaxLineLength ? std::string(line.substr(0, kMaxLineLength)) + "..."
                                              : std::string(line);
        e.time = time;
        entries_.push_back(std::move(e));
        added++;
        // One entry is added per pass, so removing one is enough to hold the limit. The returned
        // count includes lines dropped here.
        if (entries_.size() > kMaxEntries) {
            entries_.pop_front();
            dropped_++;
        }
    }
    return added;
}

void MessageLog::clear() {
    entries_.clear();
    dropped_ = 0;
}

std::string MessageLog::shown(const MessageEntry& e) {
    if (e.kind == MessageKind::Output) return e.text;
    return "[" + e.time + "] " + e.text;
}

std::string MessageLog::text() const {
    std::string out;
    for (const MessageEntry& e : entries_) out += shown(e) + "\n";
    return out;
}
