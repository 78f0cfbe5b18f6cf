// Where the core's text goes in the window program: reports of one command line are gathered
// and shown after it in one box (a text repeated in a row once, with its count), prompts and
// boxes go through the Interaction, listings to a read-only text window.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "frontend/interaction.h"
#include "util/output.h"

class QWidget;

class WindowSink : public OutputSink {
  public:
    WindowSink(Interaction& interaction, QWidget* owner);

    void report(OutKind kind, std::string_view text) override;
    void message_box(std::string_view text) override;
    void show_listing(std::string_view text, bool leave_file) override;
    std::optional<std::string> prompt(std::string_view question,
                                      std::string_view previous) override;
    void oops(std::string_view text) override;

    // From begin_batch to end_batch boxes are gathered instead of shown.
    void begin_batch();
    // The gathered boxes as one text per icon, in order; the batch is closed.
    struct Gathered {
        BoxIcon icon;
        QString text;
    };
    std::vector<Gathered> end_batch();
    bool batching() const { return batching_; }
    // Shows gathered boxes now.
    void show(const std::vector<Gathered>& boxes);

  private:
    void add(BoxIcon icon, std::string_view text);

    Interaction& interaction_;
    QWidget* owner_;
    bool batching_ = false;
    struct Entry {
        BoxIcon icon;
        std::string text;
        int count;
    };
    std::vector<Entry> entries_;
};
