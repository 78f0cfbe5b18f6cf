// How far a file being loaded has been read, told to whoever shows it (a terminal line, a
// window's progress bar), and the one way to stop the load half-way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Called by the reader on the thread that reads the file, each time it has read more of it.
class LoadProgress {
  public:
    virtual ~LoadProgress() = default;
    // A load of path begins; total is the file's size in bytes, 0 when it is not known (a
    // pipe), and then no share of it can be told.
    virtual void begin(const std::string& path, std::uint64_t total) = 0;
    // done bytes of the file have been read. False asks the reader to stop as soon as it can:
    // the load is cancelled.
    virtual bool advance(std::uint64_t done) = 0;
    // The load is over, whichever way it ended.
    virtual void end() = 0;
};

// The rule of the terminal's progress line: "marvik: reading NAME 45%" is written only when
// the output is a terminal, only once the load has run for a second, and at most four times a
// second; each new line overwrites the one before, and the last is wiped at the end, so
// nothing of it stays on the screen.
class ProgressLine : public LoadProgress {
  public:
    static constexpr double kFirstAfter = 1.0;  // seconds
    static constexpr double kEvery = 0.25;      // seconds

    // now: a clock in seconds; write: where the text goes (the standard error).
    ProgressLine(bool terminal, std::function<double()> now,
                 std::function<void(std::string_view)> write);

    void begin(const std::string& path, std::uint64_t total) override;
    bool advance(std::uint64_t done) override;
    void end() override;

  private:
    bool terminal_;
    std::function<double()> now_;
    std::function<void(std::string_view)> write_;
    std::string name_;
    std::uint64_t total_ = 0;
    double start_ = 0;
    double last_ = 0;
    int percent_ = -1;       // the share shown last
    std::size_t shown_ = 0;  // the length of the line on the screen
    bool active_ = false;
};
