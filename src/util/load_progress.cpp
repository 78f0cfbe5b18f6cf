/*
 * Decides at each report of bytes read whether a percentage line is due: begin() notes the time,
 * advance() writes when both the clock and the share call for it, and end() blanks what is
 * showing.
 */
#include "util/load_progress.h"

#include <algorithm>
#include <utility>

ProgressLine::ProgressLine(bool terminal, std::function<double()> now,
                           std::function<void(std::string_view)> write)
    : terminal_(terminal), now_(std::move(now)), write_(std::move(write)) {}

void ProgressLine::begin(const std::string& path, std::uint64_t total) {
    active_ = terminal_ && total > 0;
    if (!active_) return;
    name_ = path;
    total_ = total;
    start_ = now_();
    last_ = start_;
    percent_ = -1;
    shown_ = 0;
}

bool ProgressLine::advance(std::uint64_t done) {
    if (!active_) return true;
    const double t = now_();
    if (t - start_ < kFirstAfter || (shown_ > 0 && t - last_ < kEvery)) return true;
    // Capped at the total, so a file that grows while being read stays at 100; 150 of 400 bytes
    // give 37.
    const int percent = static_cast<int>(std::min<std::uint64_t>(done, total_) * 100 / total_);
    if (percent == percent_) return true;
    // The share only grows, so each line covers the one before it.
    const std::string line = "\rmarvik: reading " + name_ + ' ' + std::to_string(percent) + '%';
    write_(line);
    // The carriage return takes no column, so end() need not blank it.
    shown_ = line.size() - 1;
    last_ = t;
    percent_ = percent;
    return true;
}

void ProgressLine::end() {
    if (active_ && shown_ > 0) write_('\r' + std::string(shown_, ' ') + '\r');
    active_ = false;
    shown_ = 0;
}
