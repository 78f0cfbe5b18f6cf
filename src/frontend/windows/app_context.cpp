#include "frontend/windows/app_context.h"

#include <string>

void PlotHistory::add(const std::string& line) {
    // A ring: every accepted text takes the place before the newest, repeats included, and
    // the oldest goes once all 26 places are used.
    entries_.push_front(line.substr(0, kEntryLength));
    while (static_cast<int>(entries_.size()) > kEntries) entries_.pop_back();
}

QStringList PlotHistory::listed() const {
    QStringList out;
    for (const std::string& e : entries_) {
        if (out.size() >= kListed) break;
        out << QString::fromStdString(e);
    }
    return out;
}
