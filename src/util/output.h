// Output routing: every text the core shows goes through these routines, and each front end
// (terminal, tests, windows) plugs in an OutputSink that decides where it appears.
// Owns the pager's listing under construction, the prompt answer and the paint flags.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

struct Session;

// What kind of text a sink is handed.
enum class OutKind {
    Output,  // out_fprintf to the standard output or input stream
    Report,  // out_errorf, or out_fprintf to the standard error stream
};

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // One write of out_fprintf/out_errorf to a standard stream.
    virtual void report(OutKind kind, std::string_view text) = 0;
    // out_printf and out_system: a message box with the error icon.
    virtual void message_box(std::string_view text) = 0;
    // A finished listing (lines end in "\r\n"); leave_file asks for it to be kept on disk.
    virtual void show_listing(std::string_view text, bool leave_file) = 0;
    // The prompt box: the answer, or nothing when cancelled.
    virtual std::optional<std::string> prompt(std::string_view question,
                                              std::string_view previous) = 0;
    // One line of the user's input for $<, or nothing at its end: the prompt box by default.
    virtual std::optional<std::string> input_line(std::string_view previous) {
        return prompt("", previous);
    }
    // A request only a terminal could serve ("Something wants inchar()"), titled "Oops".
    virtual void oops(std::string_view text) { message_box(text); }
    // A plain write to the process's standard output (the history echo).
    virtual void plain_stdout(std::string_view text) { report(OutKind::Output, text); }
    // Called while a line runs, between its commands and at every pass of a loop: a front end
    // that runs lines on its event thread takes in its Stop button here.
    virtual void poll() {}

    // A listing too long to hold in one piece, handed over as it is made: listing_begin, a
    // listing_part for each piece (lines end in "\r\n"; a line may be cut between pieces),
    // then listing_end. By default the pieces are gathered and shown with show_listing; a sink
    // that can show text as it comes overrides all three.
    virtual void listing_begin(bool leave_file) {
        gathered_.clear();
        gathered_leave_file_ = leave_file;
    }
    virtual void listing_part(std::string_view text) { gathered_.append(text); }
    virtual void listing_end() {
        std::string text = std::move(gathered_);
        gathered_.clear();
        show_listing(text, gathered_leave_file_);
    }

    // The user asked to end the program (quit, exit). A front end that ends in its own way
    // (asking first while windows are open) answers true and runs cp_quit when it really
    // ends; by default the quit procedure runs at once and the program ends after the line.
    virtual bool quit_requested() { return false; }
    // The user asked for help on a topic (a command name, or empty for all of it). A front end
    // with a help viewer opens it and answers true; by default the usage texts are listed.
    virtual bool help_requested(std::string_view /*topic*/) { return false; }

  private:
    std::string gathered_;
    bool gathered_leave_file_ = false;
};

// A sink that discards every text and cancels every prompt: for fuzzers and benchmarks.
class NullSink : public OutputSink {
  public:
    void report(OutKind, std::string_view) override {}
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
};

// The two flags a window record keeps about its command line.
struct PaintFlags {
    bool run_on_paint = false;  // the window's command line runs again at paint
    bool error_seen = false;    // an error stopped mouse tracking in the window
};

// A listing longer than this goes to the sink in pieces of about this size as it is made, so
// the whole text is never held.
constexpr std::size_t kListingPiece = 64 * 1024;

struct OutState {
    OutputSink* sink = nullptr;  // owned by the front end
    // The flags of the record whose command line is running: reports, listings and the
    // prompt box change these only. Null while a line runs that belongs to no record (a menu
    // item's own line): then no record's flags change.
    PaintFlags* flags = nullptr;
    std::string listing;  // the listing being collected by out_page
    bool listing_open = false;
    // The listing grew past kListingPiece and its first pieces went to the sink already.
    bool listing_streaming = false;
    bool leave_file = false;    // keep the finished listing on disk instead of showing it
    std::string prompt_answer;  // the last answer, offered again next time
    int failures = 0;           // commands that failed since the front end last looked
    long long shown = 0;        // reports, boxes and listing pieces given out so far
};

// Marks the command in hand failed: it is not run again at the next paint. Every report that
// begins "Error" or "Syntax" does this too.
void out_command_failed(Session& s);

int out_fprintf(Session& s, std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int out_errorf(Session& s, std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int out_printf(Session& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends to the listing; with finish, ends it and shows it. A long listing reaches the sink in
// pieces while it is made (OutputSink::listing_part).
void out_page(Session& s, std::string_view text, bool finish);
void out_pagef(Session& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shows the prompt box; yields the answer (empty when cancelled).
std::string out_prompt(Session& s, std::string_view question);
// One line of the user's input for $< through the sink: nothing when the input has ended or
// the box was cancelled. Changes the running record's flags as the prompt box does.
std::optional<std::string> out_input_line(Session& s);
// Shows "\nSystem wants: %s\n" and runs nothing.
int out_system(Session& s, std::string_view command);
// Writes text on the process's standard output as a plain stream write.
void out_plain_stdout(Session& s, std::string_view text);

// The error reports every subsystem shares. "PLACE: korva error" on the interpreter's error
// stream, whatever the code; "internal error:  TEXT" and "external error:  TEXT" on the
// process's standard error.
void report_sim_error(Session& s, int code, std::string_view place);
void internal_error(Session& s, std::string_view text);
void external_error(Session& s, std::string_view text);

// printf into a std::string, of any length.
std::string string_vprintf(const char* format, std::va_list args);
std::string string_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
