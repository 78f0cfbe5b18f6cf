// What the window program says about a simulator run: the last lines of its output, kept as
// a bounded tail whatever the simulator writes (lines ended by "\n" or "\r"), and the failure
// text built from how the run ended. No Qt types.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

class SimulatorTail {
  public:
    static constexpr std::size_t kMaxLines = 200;
    // A line longer than this is cut: a simulator that writes no line ends cannot grow it.
    static constexpr std::size_t kMaxLineBytes = 4096;

    // Takes a chunk of output as it came; work is linear in the chunk.
    void add(std::string_view bytes);
    // The last n lines (the unfinished one included), joined with "\n".
    std::string last_lines(std::size_t n) const;
    // Every line kept, joined with "\n".
    std::string text() const { return last_lines(kMaxLines + 1); }

  private:
    void end_line();
    std::deque<std::string> lines_;
    std::string open_;       // the line being written
    bool open_cut_ = false;  // it passed kMaxLineBytes
    bool last_was_cr_ = false;
};

// How a run ended, as the message says it: "exit status 1", "ended by signal 11
// (Segmentation fault)".
std::string simulator_end_text(bool crashed, int code);
// The failure report: "Error: the simulator failed (<end>)", then the last lines of its
// output, each on a line of its own, when there are any.
std::string simulator_failure_text(bool crashed, int code, const SimulatorTail& tail);
