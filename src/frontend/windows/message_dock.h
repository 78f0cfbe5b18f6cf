// The dock at the bottom of the main window: the message pane with the console line under it.
// Hidden until something is written or the console is asked for (Ctrl+L).
#pragma once

#include <QDockWidget>

class ConsoleLine;
class MessagePane;

class MessageDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit MessageDock(QWidget* parent);
    MessagePane* pane() const { return pane_; }
    ConsoleLine* console() const { return console_; }
    // Shows the dock and puts the keyboard in the console.
    void focus_console();

  private:
    MessagePane* pane_;
    ConsoleLine* console_;
};
