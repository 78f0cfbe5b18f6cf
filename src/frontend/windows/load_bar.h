// The status bar's part in a database load: a progress bar and its Cancel button. The status
// bar shows only while a load that has run for a while goes on, so the graph keeps its size
// at every other time (and for every quick load).
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

class BackgroundLoad;
class QMainWindow;
class QProgressBar;
class QPushButton;

class LoadBar : public QWidget {
    Q_OBJECT
  public:
    // The window's thread takes in its events this often while it waits for a load.
    static constexpr int kPollMs = 50;
    // A load shows the bar once it has run this long.
    static constexpr int kShowAfterMs = 400;

    // Puts itself into the window's status bar, which it hides.
    explicit LoadBar(QMainWindow& window);

    // Waits for the load on the window's thread, taking in its events meanwhile with all input
    // held back but Cancel and Escape, which cancel the load; shows the bar from show_after_ms
    // on and hides it again at the end.
    void wait(BackgroundLoad& load);

    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }
    void set_show_after_ms(int ms) { show_after_ms_ = ms; }
    // Called each time the bar has been shown and brought up to date (the tests answer it).
    std::function<void()> on_shown;

  private:
    class Filter;

    QMainWindow& window_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    int show_after_ms_ = kShowAfterMs;
};
