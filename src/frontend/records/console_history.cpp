/*
 * Holds a bounded list of run lines and a stepping position; the position one past the newest line
 * stands for the text still being typed.
 */
#include "frontend/records/console_history.h"

ConsoleHistory::ConsoleHistory(std::vector<std::string> lines) : lines_(std::move(lines)) {
    if (lines_.size() > kMaxLines)
        lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(kMaxLines));
    position_ = lines_.size();
}

void ConsoleHistory::add(const std::string& line) {
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    if (!blank && (lines_.empty() || lines_.back() != line)) lines_.push_back(line);
    // Each call adds at most one line, so dropping one restores the limit.
    if (lines_.size() > kMaxLines) lines_.erase(lines_.begin());
    position_ = lines_.size();
    typed_.clear();
}

std::string ConsoleHistory::up(const std::string& typed) {
    if (lines_.empty()) return typed;
    // Saved only when leaving the bottom; a later step would overwrite it with a recalled line.
    if (position_ == lines_.size()) typed_ = typed;
    if (position_ > 0) position_--;
    return lines_[position_];
}

std::string ConsoleHistory::down(const std::string& typed) {
    if (position_ >= lines_.size()) return typed;
    position_++;
    return position_ == lines_.size() ? typed_ : lines_[position_];
}
