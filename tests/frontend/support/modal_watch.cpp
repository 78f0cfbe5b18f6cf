/*
 * Acts on a modal widget from inside the event loop that keeps its caller blocked. A repeating
 * timer polls for the widget and hands it to the test's act. A second, one-shot timer then closes
 * the widget if act did not.
 */
#include "frontend/support/modal_watch.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Closes modal when it is still open after limit_ms: the act did not end it.
void watch_closed(QWidget* modal, int limit_ms) {
    // Goes null if the widget is deleted before the limit, so the late callback never touches a
    // dead one.
    QPointer<QWidget> watched(modal);
    QTimer::singleShot(limit_ms, qApp, [watched] {
        if (!watched || !watched->isVisible()) return;
        QTest::qFail("a modal widget was left open", __FILE__, __LINE__);
        if (auto* d = qobject_cast<QDialog*>(watched.data()))
            d->reject();
        else
            watched->close();
    });
}

}  // namespace

void on_next_modal(std::function<void(QWidget*)> act, int limit_ms) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, limit_ms] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before act runs: act may spin the event loop, and another tick would call it
            // again.
            timer->stop();
            timer->deleteLater();
            // Armed before act, so the limit also holds while act itself is blocking.
            watch_closed(modal, limit_ms);
            act(modal);
            return;
        }
        if (clock->elapsed() > limit_ms) {
            timer->stop();
            timer->deleteLater();
            QTest::qFail("no modal widget appeared in time", __FILE__, __LINE__);
        }
    });
    timer->start();
}
