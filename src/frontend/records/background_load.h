// A rawfile read on a thread of its own, so that the window's thread never waits on the file:
// it keeps taking in its events, shows how far the read has come and may cancel it. While the
// read runs the session is the reading thread's alone (the window's thread holds back every
// line, paint and input, as it does while a line runs); what the read says is kept and handed
// to the session's own sink, and the plots entered, once it is over (finish).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "util/load_progress.h"
#include "util/output.h"
#include "vectors/vectors.h"

struct Session;

class BackgroundLoad : public LoadProgress {
  public:
    // Starts reading path (on this thread when no thread can be had).
    BackgroundLoad(Session& s, std::string path);
    // Waits for the read when finish was not called, and puts the session back as it was.
    ~BackgroundLoad() override;
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // Waits at most for the time given; true once the read is over.
    bool wait_for(std::chrono::milliseconds time);
    bool done() const;
    // The share of the file read, from 0 to 1; nothing when the size is not known (a pipe).
    std::optional<double> fraction() const;
    // Asks the read to stop: the plots it has read whole are kept.
    void cancel() { cancel_.store(true); }
    bool cancelled() const { return cancel_.load(); }

    // Once the read is over (it waits for it): hands what the read said to the session's
    // sink in the order it was said, and enters the plots read. Once only.
    void finish();

    // From the reading thread.
    void begin(const std::string& path, std::uint64_t total) override;
    bool advance(std::uint64_t done) override;
    void end() override {}

  private:
    // What the read says, kept for the session's own sink.
    class Gathered : public OutputSink {
      public:
        void report(OutKind kind, std::string_view text) override;
        void message_box(std::string_view text) override;
        void show_listing(std::string_view text, bool leave_file) override;
        std::optional<std::string> prompt(std::string_view, std::string_view) override {
            return std::nullopt;
        }
        void plain_stdout(std::string_view text) override;
        // Hands everything to sink, in order.
        void replay(OutputSink& sink) const;

      private:
        enum class Kind { Report, Output, Box, Listing, Plain };
        struct Item {
            Kind kind;
            std::string text;
            bool leave_file = false;
        };
        std::vector<Item> items_;
    };

    void run();
    void restore();

    Session& s_;
    std::string path_;
    OutputSink* sink_;
    LoadProgress* progress_;
    Gathered gathered_;
    std::vector<std::unique_ptr<Plot>> plots_;
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<bool> cancel_{false};
    mutable std::mutex lock_;
    std::condition_variable over_;
    bool done_ = false;  // under lock_
    bool finished_ = false;
    bool restored_ = false;
    std::thread thread_;
};
