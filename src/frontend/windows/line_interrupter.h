// Stopping a line while it runs. Lines run on the window's own thread, so the interpreter
// calls poll between commands and at every loop pass; every kPollMs the window's events are
// taken in, with all input held back but Escape and the Stop button, which set the session's
// interrupt flag (the line ends at its next check, saying "Interrupted"). Timers wait for the
// line to end, and so does closing a window: nothing but the stop can happen inside a line.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractButton;
class QEvent;
struct Session;

// The input a window takes in while a line runs (or a database loads): window-system events,
// paints and posted calls go through, input is held back but a click of the one button given
// (Stop, Cancel) and Escape, which sets *escape. True for an event to hold back.
bool line_holds_back(QObject* watched, QEvent* event, const QObject* button, bool* escape);

class LineInterrupter : public QObject {
    Q_OBJECT
  public:
    static constexpr int kPollMs = 50;

    // stop: the Stop button, enabled while a line has run for a while.
    LineInterrupter(Session& session, QAbstractButton* stop, QObject* parent);

    // From the interpreter, while a line runs.
    void poll();
    // Stops the line that runs (Escape, the Stop button).
    void request_stop();
    bool polling() const { return polling_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The line is over: the first turn of the event loop after it.
    void line_over();

    Session& session_;
    QPointer<QAbstractButton> stop_;
    QElapsedTimer since_;
    qint64 last_poll_ = 0;
    bool active_ = false;
    bool polling_ = false;
    QTimer over_;
};
