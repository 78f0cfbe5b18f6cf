/*
 * Keeps the window responsive while a line occupies the main thread. Repeated calls to poll()
 * process events at intervals, with an application-wide filter that holds back input except Escape
 * and the stop button, both of which raise the session's interrupt flag. The first poll() of a
 * line arms a zero timer, and its timeout, back in the event loop, marks the line as over.
 */
#include "frontend/windows/line_interrupter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWindow>

#include "session.h"

LineInterrupter::LineInterrupter(Session& session, QAbstractButton* stop, QObject* parent)
    : QObject(parent), session_(session), stop_(stop) {
    // A timer runs only from the event loop, never inside a poll: its timeout comes once the
    // line is over.
    over_.setSingleShot(true);
    over_.setInterval(0);
    connect(&over_, &QTimer::timeout, this, &LineInterrupter::line_over);
    if (stop_) {
        stop_->setEnabled(false);
        connect(stop_, &QAbstractButton::clicked, this, &LineInterrupter::request_stop);
    }
}

void LineInterrupter::poll() {
    // Events processed below may lead back here; a nested call must not process events or remove
    // the filter early.
    if (polling_) return;
    if (!active_) {
        active_ = true;
        since_.start();
        last_poll_ = 0;
        over_.start();
        return;
    }
    const qint64 now = since_.elapsed();
    // Time counts from the line's first poll, so a line shorter than kPollMs never enables the
    // button.
    if (now - last_poll_ < kPollMs) return;
    last_poll_ = now;
    if (stop_ && !stop_->isEnabled()) stop_->setEnabled(true);
    polling_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    QCoreApplication::instance()->removeEventFilter(this);
    polling_ = false;
}

void LineInterrupter::request_stop() {
    // Between lines the flag is left alone, so a late request cannot interrupt the next line.
    if (active_) session_.cp.interrupt = true;
}

void LineInterrupter::line_over() {
    active_ = false;
    if (stop_) stop_->setEnabled(false);
}

bool LineInterrupter::eventFilter(QObject* watched, QEvent* event) {
    bool escape = false;
    const bool held = line_holds_back(watched, event, stop_, &escape);
    if (escape) request_stop();
    return held;
}

// Returns true for an event to be swallowed. escape is only ever set, so the caller must clear it
// first. With a null button, mouse events to every widget are held.
bool line_holds_back(QObject* watched, QEvent* event, const QObject* button, bool* escape) {
    switch (event->type()) {
        case QEvent::KeyPress:
            // Escape is noted and still swallowed, like any other key.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) *escape = true;
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // A window passes its mouse on to the widget under it: only the button takes it
            // there.
            return !qobject_cast<QWindow*>(watched) && watched != button;
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        // A swallowed timeout does not reach its QTimer, so the single-shot over_ stays armed and
        // fires after the line.
        case QEvent::Timer:
            return true;
        default:
            return false;
    }
}
