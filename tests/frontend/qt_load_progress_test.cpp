// A database load in the window program: the file is read off the window's thread, the status
// bar shows the progress with Cancel only while a long load runs, and Cancel (or Escape) keeps
// the plots read whole and everything loaded before. The read waits on a pipe whose writer
// goes on only once the bar is up, so no case depends on how fast the machine is.
#include <unistd.h>

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "frontend/support/app_fixture.h"
#include "frontend/windows/database_controller.h"
#include "frontend/windows/load_bar.h"
#include "session.h"
#include "support/text_plots.h"
#include "vectors/vectors.h"

namespace {}  // namespace

class LoadProgressTest : public QObject {
    Q_OBJECT
  private slots:
    void cancelKeepsWhatWasReadWhole();
    void quickLoadsLeaveTheStatusBarHidden();
};

void LoadProgressTest::cancelKeepsWhatWasReadWhole() {
    enum class Stop { None, Click, Escape };
    struct Case {
        const char* what;
        Stop stop;
    };
    const Case cases[] = {{"not stopped", Stop::None},
                          {"Cancel clicked", Stop::Click},
                          {"Escape pressed", Stop::Escape}};
    for (const Case& c : cases) {
        AppFixture app;
        QTemporaryDir dir;
        const QString before = dir.filePath("before.raw");
        write_tran_rawfile(before, 21);
        QVERIFY(app.window->database().load(before));
        const std::vector<std::string> loaded = plot_names(app.session);
        QStatusBar* status = app.window->statusBar();
        QVERIFY2(!status->isVisible(), c.what);

        LoadBar& bar = app.window->load_bar();
        bar.set_show_after_ms(0);
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        std::promise<void> go;
        const std::string text =
            "Title: t\n" + text_plot("Whole", 50, 50) + text_plot("Cut", 40, 900);
        std::thread writer([&, future = go.get_future()]() mutable {
            future.wait();
            ssize_t n = write(fds[1], text.data(), text.size());
            (void)n;
            close(fds[1]);
        });
        bool shown = false, busy = false;
        bar.on_shown = [&] {
            if (shown) return;
            shown = status->isVisible() && bar.bar()->isVisible();
            // The pipe's size is not known: the bar only shows that the load goes on.
            busy = bar.bar()->minimum() == 0 && bar.bar()->maximum() == 0;
            if (c.stop == Stop::Click) QTest::mouseClick(bar.cancel_button(), Qt::LeftButton);
            if (c.stop == Stop::Escape) QTest::keyClick(app.window.get(), Qt::Key_Escape);
            go.set_value();
        };
        const bool ok = app.window->database().load(
            QString::fromStdString("/dev/fd/" + std::to_string(fds[0])));
        writer.join();
        close(fds[0]);
        bar.on_shown = nullptr;
        QVERIFY2(ok, c.what);
        QVERIFY2(shown, c.what);
        QVERIFY2(busy, c.what);
        QVERIFY2(!status->isVisible(), c.what);
        std::vector<std::string> expected = loaded;
        if (c.stop == Stop::None) expected.insert(expected.begin(), "Whole");
        expected.insert(expected.begin(), c.stop == Stop::None ? "Cut" : "Whole");
        QVERIFY2(plot_names(app.session) == expected, c.what);
        QVERIFY2(app.session.gr.line_runs == 0, c.what);
    }
}

void LoadProgressTest::quickLoadsLeaveTheStatusBarHidden() {
    AppFixture app;
    QTemporaryDir dir;
    const QString file = dir.filePath("run.raw");
    write_tran_rawfile(file, 401);
    // The status bar would take its height from the graph (docks that a load opens beside it
    // take width).
    const int height = app.window->centralWidget()->height();
    // A load over before the bar's time shows nothing.
    app.window->load_bar().set_show_after_ms(3600 * 1000);
    bool shown = false;
    app.window->load_bar().on_shown = [&] { shown = true; };
    QVERIFY(app.window->database().load(file));
    AppFixture::settle();
    QVERIFY(!shown);
    QVERIFY(!app.window->statusBar()->isVisible());
    QCOMPARE(app.window->centralWidget()->height(), height);
}

QTEST_MAIN(LoadProgressTest)
#include "qt_load_progress_test.moc"
