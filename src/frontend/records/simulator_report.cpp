/*
 * Keeps the end of a simulator's output and turns it into the error text for a failed run. add()
 * cuts incoming bytes into lines, end_line() stores each one and drops the oldest beyond the
 * limit, and last_lines() reads from a copy, so a report can be made mid-line. The open line and
 * its two flags carry over from one chunk to the next.
 */
#include "frontend/records/simulator_report.h"

#include <cstring>

#include "util/output.h"

namespace {

// Lines of output the failure report quotes.
constexpr std::size_t kReportedLines = 8;

}  // namespace

void SimulatorTail::end_line() {
    if (open_cut_) open_ += "...";
    lines_.push_back(std::move(open_));
    open_.clear();
    open_cut_ = false;
    if (lines_.size() > kMaxLines) lines_.pop_front();
}

void SimulatorTail::add(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n' || c == '\r') {
            // "\r\n" ends one line, not two.
            if (c == '\n' && open_.empty() && !open_cut_ && last_was_cr_) {
                // Clearing the flag lets one "\n" be swallowed per "\r": "a\r\n\n" gives "a" and
                // then an empty line. A pair split over two chunks still counts once.
                last_was_cr_ = false;
                continue;
            }
            last_was_cr_ = c == '\r';
            end_line();
            continue;
        }
        last_was_cr_ = false;
        if (open_.size() < kMaxLineBytes)
            open_.push_back(c);
        else
            open_cut_ = true;
    }
}

std::string SimulatorTail::last_lines(std::size_t n) const {
    std::deque<std::string> all = lines_;
    if (!open_.empty()) all.push_back(open_cut_ ? open_ + "..." : open_);
    while (!all.empty() && all.back().find_first_not_of(" \t") == std::string::npos) all.pop_back();
    // Counted after the blank lines at the end are dropped: 200 lines with n = 8 start at 192. The
    // test keeps the unsigned difference from wrapping when fewer than n are left.
    std::size_t from = all.size() > n ? all.size() - n : 0;
    std::string out;
    for (std::size_t i = from; i < all.size(); i++) out += (i > from ? "\n" : "") + all[i];
    return out;
}

std::string simulator_end_text(bool crashed, int code) {
    if (!crashed) return string_printf("exit status %d", code);
    // Codes of 0 or below name no signal, so they are reported by number alone.
    const char* name = code > 0 ? strsignal(code) : nullptr;
    if (!name) return string_printf("ended by signal %d", code);
    return string_printf("ended by signal %d (%s)", code, name);
}

std::string simulator_failure_text(bool crashed, int code, const SimulatorTail& tail) {
    std::string text = "Error: the simulator failed (" + simulator_end_text(crashed, code) + ")";
    const std::string last = tail.last_lines(kReportedLines);
    if (!last.empty()) text += "\n" + last;
    return text;
}
