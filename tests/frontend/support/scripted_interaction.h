// An Interaction for widget tests: every answer comes from a queue the test fills beforehand,
// every box shown is recorded, and an interaction nobody scripted fails the running test at
// once (and is cancelled) instead of waiting for a user.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "frontend/routing/interaction.h"

class ScriptedInteraction : public Interaction {
  public:
    struct Box {
        BoxIcon icon;
        QString title;
        QString text;
        QWidget* parent;
    };
    struct Prompt {
        QString question;
        QString previous;
    };

    ~ScriptedInteraction() override;

    void message(QWidget* parent, BoxIcon icon, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> prompt(QWidget* parent, const QString& question,
                                  const QString& previous) override;
    std::optional<QString> open_file(QWidget* parent, const FileDialogRequest& r) override;
    std::optional<QString> save_file(QWidget* parent, const FileDialogRequest& r) override;
    bool print_dialog(QWidget* parent, QPrinter& printer) override;
    std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) override;
    int exec(QDialog& dialog) override;

    // Answers, used first in first out. A box needs none unless expect_no_boxes is set.
    std::deque<bool> questions;
    std::deque<std::optional<QString>> prompts;         // nullopt: Cancel
    std::deque<std::optional<QString>> open_files;      // nullopt: Cancel
    std::deque<std::optional<QString>> save_files;      // nullopt: Cancel
    std::deque<std::function<bool(QPrinter&)>> prints;  // true: accepted
    std::deque<std::optional<QFont>> fonts;             // nullopt: Cancel
    // Each gets the dialog (fill its fields, click its buttons) and returns its result code.
    std::deque<std::function<int(QDialog&)>> dialogs;

    // Queues one dialog answer that only returns code.
    void answer_dialog(int code);

    // What was shown, in order.
    std::vector<Box> boxes;
    std::vector<Prompt> prompts_shown;
    std::vector<FileDialogRequest> file_requests;
    QStringList dialogs_shown;  // object names of the dialogs run
    QStringList questions_shown;
    std::vector<QFont> fonts_seeded;  // the initial font of each font dialog

    // The texts of the boxes shown, in order.
    QStringList box_texts() const;
    // Forgets what was shown (answers stay queued).
    void clear_shown();
    // True when every queued answer was used; the destructor fails the test otherwise.
    bool all_used() const;
    // A box, too, fails the test while set.
    bool expect_no_boxes = false;

  private:
    void unexpected(const char* what, const QString& detail);
};
