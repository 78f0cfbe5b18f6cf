// The console: one line typed as at the terminal program's prompt, run through cp_evloop as
// typed input. Up and Down step through the history, Tab completes commands, vectors and
// files. The widget only edits; what a line does is the main window's business.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "frontend/records/console_history.h"
#include "interp/completion.h"

class ConsoleLine : public QLineEdit {
    Q_OBJECT
  public:
    explicit ConsoleLine(QWidget* parent = nullptr);

    // Completion of the text before the cursor (cp_complete with the session).
    std::function<Completion(const std::string& before_cursor)> complete;
    // The candidates of a Tab that could not choose, to be shown (in the message pane).
    std::function<void(const std::vector<std::string>& candidates)> show_candidates;

    ConsoleHistory& history() { return history_; }
    void set_history(std::vector<std::string> lines) {
        history_ = ConsoleHistory(std::move(lines));
    }

  signals:
    // Enter on a line: it is in the history already and the field is empty again.
    void lineEntered(const QString& line);

  protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void tab();
    ConsoleHistory history_;
};
