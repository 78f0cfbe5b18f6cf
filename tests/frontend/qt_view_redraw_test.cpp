// A window whose view changes (zoom, pan, wheel, size) draws the plot its line drew last again,
// without running the line, and gets the picture a run would give; a change of the data, the
// line or the plot it shows runs the line.
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "frontend/actions/file_actions.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "session.h"

class ViewRedrawTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void viewChangesRunNoLine();
    void dataAndLineChangesRunTheLine();
    void linesThatCannotBeKeptAlwaysRun();

  private:
    PlotWindow* window_with(const std::string& line);
    // The picture the record's line gives when it runs now, with the same view.
    QImage picture_of_a_run(PlotWindow* w);

    std::unique_ptr<AppFixture> app_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString raw_;
};

void ViewRedrawTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    raw_ = dir_->filePath("run.raw");
    write_tran_rawfile(raw_, 20001);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->window->load_database(raw_));
    AppFixture::settle();
    app_->ui.clear_shown();
}

void ViewRedrawTest::cleanup() {
    app_.reset();
    dir_.reset();
}

PlotWindow* ViewRedrawTest::window_with(const std::string& line) {
    return plot_window_with(*app_->window, line);
}

QImage ViewRedrawTest::picture_of_a_run(PlotWindow* w) {
    WindowRecord& r = w->record();
    const long runs = r.line_runs;
    r.kept_plot = nullptr;  // the run keeps its own
    app_->window->repaint(r);
    return r.line_runs == runs + 1 ? w->view()->picture() : QImage();
}

void ViewRedrawTest::viewChangesRunNoLine() {
    PlotWindow* w = window_with("plot v(in) v(out)");
    GraphView* v = w->view();
    WindowRecord& r = w->record();
    QCOMPARE(r.line_runs, 1L);
    QVERIFY(r.kept_plot);
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"band zoom", [&] { app_->window->zoom(*v, QPoint(300, 200), QPoint(700, 600)); }},
        {"pan", [&] { QTest::keyClick(v, Qt::Key_Right); }},
        {"wheel",
         [&] {
             QWheelEvent e(QPointF(500, 300), QPointF(v->mapToGlobal(QPoint(500, 300))), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(v, &e);
         }},
        {"resize",
         [&] {
             w->resize(900, 640);
             QTRY_COMPARE(v->size(), QSize(900, 640));
         }},
    };
    for (const Step& s : steps) {
        const long redraws = r.view_redraws, runs = r.line_runs;
        const QImage before = v->picture();
        s.act();
        QTRY_VERIFY2(r.view_redraws > redraws, s.name);
        QVERIFY2(r.line_runs == runs, s.name);
        QVERIFY2(v->picture() != before, s.name);
        // What was drawn again is what running the line gives, pixel for pixel.
        const QImage redrawn = v->picture();
        const QImage run = picture_of_a_run(w);
        QVERIFY2(!run.isNull(), s.name);
        QVERIFY2(run == redrawn, s.name);
    }
    // An expose only shows the picture again.
    const long redraws = r.view_redraws, runs = r.line_runs;
    v->repaint();
    QCOMPARE(r.view_redraws, redraws);
    QCOMPARE(r.line_runs, runs);
}

void ViewRedrawTest::dataAndLineChangesRunTheLine() {
    PlotWindow* w = window_with("plot v(in) v(out)");
    GraphView* v = w->view();
    WindowRecord& r = w->record();
    MainWindow& m = *app_->window;
    QVERIFY(r.kept_plot);
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"let of a drawn vector", [&] { m.run_line_now("let v(out) = v(out) * 3"); }},
        {"any other command", [&] { m.run_line_now("echo hello"); }},
        {"reload", [&] { reload_database(m, raw_); }},
        {"a new line", [&] { m.store_command(r, "plot v(out)"); }},
    };
    for (const Step& s : steps) {
        const long runs = r.line_runs, redraws = r.view_redraws;
        s.act();
        app_->ui.clear_shown();
        m.zoom(*v, QPoint(300, 200), QPoint(700, 600));
        // The line runs (the reload runs it itself, so the zoom after it is drawn again).
        QTRY_VERIFY2(r.line_runs > runs, s.name);
        // The run keeps the plot again: the next view change draws it without the line.
        QVERIFY2(r.kept_plot, s.name);
        const long after = r.line_runs;
        QTest::keyClick(v, Qt::Key_Left);
        QTRY_VERIFY2(r.view_redraws > redraws, s.name);
        QVERIFY2(r.line_runs == after, s.name);
    }
}

void ViewRedrawTest::linesThatCannotBeKeptAlwaysRun() {
    const char* lines[] = {"plot v(in) ; echo drawn", "plot v(in) `echo v(out)`",
                           "plot v(in) v(nosuch)"};
    for (const char* line : lines) {
        PlotWindow* w = window_with(line);
        WindowRecord& r = w->record();
        QVERIFY2(!r.kept_plot, line);
        const long runs = r.line_runs;
        if (r.graph.flags.run_on_paint) {
            app_->window->zoom(*w->view(), QPoint(300, 200), QPoint(700, 600));
            QTRY_VERIFY2(r.line_runs == runs + 1, line);
        }
        QCOMPARE(r.view_redraws, 0L);
        app_->ui.clear_shown();
    }
}

QTEST_MAIN(ViewRedrawTest)
#include "qt_view_redraw_test.moc"
