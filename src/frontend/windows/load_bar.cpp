/*
 * Keeps the window responsive while a database is read on another thread. LoadBar::wait alternates
 * between short waits on the load and turns of event handling, with an application-wide filter
 * holding input back. Cancel and Escape both lead to the same stop action, and the loop still runs
 * until the load reports its end.
 */
#include "frontend/windows/load_bar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <chrono>
#include <cmath>
#include <utility>

#include "frontend/records/background_load.h"
#include "frontend/windows/line_interrupter.h"

class LoadBar::Filter : public QObject {
  public:
    Filter(const QObject* button, std::function<void()> on_escape)
        : button_(button), on_escape_(std::move(on_escape)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        bool escape = false;
        const bool held = line_holds_back(watched, event, button_, &escape);
        // Runs inside event delivery, so the callback only flags the load and returns; the loop in
        // wait notices the end.
        if (escape) on_escape_();
        return held;
    }

  private:
    const QObject* button_;
    std::function<void()> on_escape_;
};

LoadBar::LoadBar(QMainWindow& window) : QWidget(&window), window_(window) {
    setObjectName(QStringLiteral("LoadBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("LoadProgress"));
    bar_->setRange(0, 100);
    bar_->setFormat(QStringLiteral("reading %p%"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("LoadCancel"));
    cancel_->setToolTip(QStringLiteral("Stop reading; the plots read whole are kept (Escape)"));
    layout->addWidget(bar_, 1);
    layout->addWidget(cancel_);
    window_.statusBar()->addWidget(this, 1);
    window_.statusBar()->setSizeGripEnabled(false);
    window_.statusBar()->hide();
}

void LoadBar::wait(BackgroundLoad& load) {
    QElapsedTimer since;
    since.start();
    // The load is told at once: it stops at its next read.
    auto stop = [this, &load] {
        load.cancel();
        // The greyed button shows that the request was taken; Escape may still call this again.
        cancel_->setEnabled(false);
    };
    auto clicked = connect(cancel_, &QPushButton::clicked, this, stop);
    cancel_->setEnabled(true);
    Filter filter(cancel_, stop);
    // Installed on the application, so it sees the events of all windows, not just this one.
    QCoreApplication::instance()->installEventFilter(&filter);
    bool shown = false;
    while (!load.wait_for(std::chrono::milliseconds(kPollMs))) {
        if (!shown && since.elapsed() >= show_after_ms_) {
            shown = true;
            window_.statusBar()->show();
        }
        if (shown) {
            const std::optional<double> f = load.fraction();
            // A pipe's size is not known: the bar then only shows that the load goes on.
            if (f) {
                bar_->setRange(0, 100);
                // Rounded down, so 0.999 shows 99 and 100 appears only at a full fraction.
                bar_->setValue(static_cast<int>(std::floor(*f * 100)));
            } else {
                // An empty range makes Qt show a busy bar.
                bar_->setRange(0, 0);
            }
        }
        // Timers are left out so that, for one, the main window's quit timer does not close it in
        // mid-load.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
        if (shown && on_shown) on_shown();
    }
    QCoreApplication::instance()->removeEventFilter(&filter);
    // The connection refers to this load, but the button outlives it: a later click would reach a
    // load that is gone.
    disconnect(clicked);
    if (shown) window_.statusBar()->hide();
}
