// The console's history of typed lines: Up and Down step through it, the line being typed is
// kept while stepping, and the whole list is what the settings keep between runs. No Qt types.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ConsoleHistory {
  public:
    static constexpr std::size_t kMaxLines = 500;

    // Starts from lines kept before (oldest first); at most kMaxLines of the newest are kept.
    explicit ConsoleHistory(std::vector<std::string> lines = {});
    // A line was run: it becomes the newest (a repeat of the newest is not added again, a
    // blank line not at all), and stepping starts afresh below it.
    void add(const std::string& line);
    // Up: the next older line, the typed one remembered when stepping starts; the oldest
    // stays. Down: the next newer line, and at the bottom the line that was being typed.
    std::string up(const std::string& typed);
    std::string down(const std::string& typed);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    std::size_t position_ = 0;  // lines_.size(): below the newest, on the typed line
    std::string typed_;
};
