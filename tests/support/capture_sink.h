// An output sink for tests: keeps every text apart by the path it took, so a test can say
// whether a message was a report, ordinary output, a box, a listing or a prompt.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "session.h"
#include "util/output.h"

class CaptureSink : public OutputSink {
  public:
    struct Event {
        enum Kind { Output, Report, Box, Listing, Prompt, Plain } kind;
        std::string text;
    };

    void report(OutKind kind, std::string_view text) override;
    void message_box(std::string_view text) override;
    void show_listing(std::string_view text, bool leave_file) override;
    std::optional<std::string> prompt(std::string_view question,
                                      std::string_view previous) override;
    void plain_stdout(std::string_view text) override;

    // All texts of one kind, concatenated in order.
    std::string all(Event::Kind kind) const;
    std::string output() const { return all(Event::Output); }
    std::string reports() const { return all(Event::Report); }
    std::string boxes() const { return all(Event::Box); }
    std::string listings() const { return all(Event::Listing); }
    std::string prompts() const { return all(Event::Prompt); }
    std::string plain() const { return all(Event::Plain); }
    void clear() { events.clear(); }

    std::vector<Event> events;
    std::deque<std::optional<std::string>> prompt_answers;  // answers handed out in order
    bool last_leave_file = false;
};

// Points a session's output at another sink while it lives, and back at the one before when it
// goes, however the test leaves the scope (a failed ASSERT included).
class ScopedSink {
  public:
    ScopedSink(Session& s, OutputSink* sink) : s_(s), saved_(s.out.sink) { s.out.sink = sink; }
    ~ScopedSink() { s_.out.sink = saved_; }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

  private:
    Session& s_;
    OutputSink* saved_;
};

// A fresh session wired to a capture sink.
struct TestSession {
    TestSession() { session.out.sink = &sink; }
    // Runs each line through cp_evloop.
    void run(std::initializer_list<const char*> lines);
    Session session;
    CaptureSink sink;
};

// The words of a line split at blanks, none quoted.
WordList split_words(const std::string& line);

// Compares text with the golden file tests/golden/<name>; MARVIK_UPDATE_GOLDEN=1 rewrites it.
// Yields an empty string when they agree, else a diff-like description naming the case.
std::string golden_compare(const std::string& name, const std::string& text);

// The shared real-file folder, or empty when absent (tests then skip unless CI is set).
std::string testdata_dir();
// True when a test of the shared real files skips: the folder is absent and CI is not set.
bool testdata_skip();
// What such a test says when it skips: which folder it looked for, and where it belongs.
std::string testdata_missing();
