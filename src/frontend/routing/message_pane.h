// The message pane: the window program's reports, outputs and errors as lines (errors in red
// with their time), the newest in view, with Clear and Copy. A thin widget over MessageLog.
#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "frontend/records/message_log.h"

class QPlainTextEdit;

class MessagePane : public QWidget {
    Q_OBJECT
  public:
    explicit MessagePane(QWidget* parent = nullptr);

    // Adds text (one or more lines) of kind, stamped with the time now.
    void add(MessageKind kind, std::string_view text);
    void clear();
    // Puts every line on the clipboard as text.
    void copy() const;
    const MessageLog& log() const { return log_; }
    // The text shown, line by line (for tests and the clipboard).
    QString shown_text() const;

  signals:
    // Something was written: the main window shows the pane.
    void written();

  private:
    MessageLog log_;
    QPlainTextEdit* view_;
};
