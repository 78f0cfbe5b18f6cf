// The terminal's output sink: ordinary output to stdout; reports, boxes and prompts to stderr;
// a finished listing to stdout with its "\r\n" line ends shown as plain line ends.
#pragma once

#include "util/output.h"

class TerminalSink : public OutputSink {
public:
    void report(OutKind kind, std::string_view text) override;
    void message_box(std::string_view text) override;
    void show_listing(std::string_view text, bool leave_file) override;
    std::optional<std::string> input_line(std::string_view previous) override;
    std::optional<std::string> prompt(std::string_view question,
                                      std::string_view previous) override;
    void plain_stdout(std::string_view text) override;
    // Long listings go to stdout piece by piece as they are made.
    void listing_begin(bool leave_file) override;
    void listing_part(std::string_view text) override;
    void listing_end() override;

  private:
    bool held_cr_ = false;  // a piece ended in "\r": its "\n" may open the next one
};
