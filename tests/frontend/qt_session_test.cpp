// Sessions: what the windows show saved to a file and opened again in a fresh program, a
// missing database said once while the rest opens, and a session file's bad lines.
#include <QDockWidget>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/actions/session_actions.h"
#include "frontend/records/panes.h"
#include "frontend/routing/message_pane.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/cursor_dock.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"

class SessionTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void savedAndOpenedTheWindowsAreTheSame();
    void aMissingDatabaseIsSaidOnceAndTheRestOpens();
    void badLinesAreSaidAndNothingElseRuns();

  private:
    // The main window zoomed with cursors, a plot window of two panes, the second zoomed.
    void arrange(AppFixture& app);
    static QString pane_text(AppFixture& app) {
        return app.window->messages()->pane()->shown_text();
    }
    void write(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString tran_, ac_;
    std::unique_ptr<AppFixture> app_;
};

void SessionTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    tran_ = dir_->filePath("tran.raw");
    ac_ = dir_->filePath("ac.raw");
    write_tran_rawfile(tran_, 201);
    write_ac_rawfile(ac_, 41);
    app_ = std::make_unique<AppFixture>();
}

void SessionTest::cleanup() {
    app_.reset();
    dir_.reset();
}

void SessionTest::arrange(AppFixture& app) {
    QVERIFY(app.window->load_database(tran_));
    QVERIFY(app.window->load_database(ac_));
    AppFixture::settle();
    MainWindow& w = *app.window;
    WindowRecord& main = w.main_record();
    // The main window shows the transient file, bound to it though the AC file came later.
    main.analysis_choice = AnalysisChoice::Transient;
    QVERIFY(w.store_command(main, "plot v(in) v(out)"));
    AppFixture::settle();
    main.graph.zoomed = true;
    main.graph.zoom_xlow = 2e-4;
    main.graph.zoom_xhigh = 1.2e-3;
    main.graph.zoom_ylow = -0.75;
    main.graph.zoom_yhigh = 0.5;
    main.cursors = CursorPair{4e-4, 9e-4};
    // The docks hidden at the start shown: they take room from the graph.
    for (const char* name : {"MessagesDock", "CursorDock"}) {
        auto* dock = w.findChild<QDockWidget*>(QString::fromLatin1(name));
        QVERIFY(dock);
        dock->show();
    }
    AppFixture::settle();
    w.repaint(main);
    w.new_plot_window();
    PlotWindow* p = w.plot_windows().back();
    p->record().analysis_choice = AnalysisChoice::Ac;
    QVERIFY(w.store_command(p->record(), "plot mag(v(out)) ; plot ph(v(out))"));
    AppFixture::settle();
    GraphWindow& second = pane_graph(p->record(), 1);
    second.zoomed = true;
    second.zoom_xlow = p->record().graph.xmin;
    second.zoom_xhigh = p->record().graph.xmax;
    second.zoom_ylow = -1;
    second.zoom_yhigh = 0.25;
    p->record().graph.zoomed = true;
    p->record().graph.zoom_xlow = p->record().graph.xmin;
    p->record().graph.zoom_xhigh = p->record().graph.xmax;
    p->record().graph.zoom_ylow = p->record().graph.ymin;
    p->record().graph.zoom_yhigh = p->record().graph.ymax;
    w.repaint(p->record());
    AppFixture::settle();
}

void SessionTest::savedAndOpenedTheWindowsAreTheSame() {
    arrange(*app_);
    const QString path = dir_->filePath("two.mvks");
    QVERIFY(session_save_to(*app_->window, path));
    MainWindow& before = *app_->window;
    const QImage main_before = before.main_view()->picture();
    const QImage plot_before = before.plot_windows().back()->view()->picture();
    const std::string plot_line = before.plot_windows().back()->record().command;

    AppFixture fresh;
    QVERIFY(session_open_from(*fresh.window, path));
    AppFixture::settle();
    MainWindow& after = *fresh.window;
    QVERIFY(fresh.ui.boxes.empty());
    QCOMPARE(after.plot_windows().size(), std::size_t(1));
    WindowRecord& main = after.main_record();
    QCOMPARE(main.command, std::string("plot v(in) v(out)"));
    QVERIFY(main.graph.zoomed);
    QCOMPARE(main.graph.zoom_xlow, 2e-4);
    QCOMPARE(main.graph.zoom_yhigh, 0.5);
    QCOMPARE(main.cursors.a, std::optional<double>(4e-4));
    QCOMPARE(main.cursors.b, std::optional<double>(9e-4));
    QCOMPARE(main.binding.file, tran_.toStdString());
    PlotWindow* p = after.plot_windows().back();
    QCOMPARE(p->record().command, plot_line);
    QCOMPARE(p->record().analysis_choice, AnalysisChoice::Ac);
    QCOMPARE(pane_graph(p->record(), 1).zoom_ylow, -1.0);
    QCOMPARE(p->size(), before.plot_windows().back()->size());
    for (const char* name : {"MessagesDock", "CursorDock", "SignalDock"}) {
        auto* dock = after.findChild<QDockWidget*>(QString::fromLatin1(name));
        QVERIFY2(dock && dock->isVisible(), name);
    }
    QCOMPARE(after.main_view()->size(), before.main_view()->size());
    // The cursor table is filled for the cursors the session placed.
    QTRY_COMPARE(after.cursors().dock()->table()->rowCount(), 2);
    // Drawn the same, pixel for pixel, in windows of the same size.
    QTRY_COMPARE(after.main_view()->picture(), main_before);
    QTRY_COMPARE(p->view()->picture(), plot_before);
    // A window drawing a plot made in the program is kept without its line: no file holds it.
    after.new_plot_window();
    QVERIFY(after.store_command(after.plot_windows().back()->record(), "plot spect7.v(out)"));
    // On the transient, whichever window drew last.
    after.run_line_now("set curplot = tran1");
    after.run_line_now("spectrum v(out)");
    const SessionFile made = session_capture(after);
    QCOMPARE(made.windows.size(), std::size_t(3));
    after.store_command(after.plot_windows().back()->record(),
                        "plot " + after.session().vec.plot_list.front()->short_name + ".v(out)");
    QVERIFY(session_capture(after).windows.back().line.empty());
    after.plot_windows().back()->close();
    // Saved again, the file is the same.
    const QString again = dir_->filePath("again.mvks");
    QVERIFY(session_save_to(after, again));
    QFile a(path), b(again);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void SessionTest::aMissingDatabaseIsSaidOnceAndTheRestOpens() {
    arrange(*app_);
    const QString path = dir_->filePath("two.mvks");
    QVERIFY(session_save_to(*app_->window, path));
    QVERIFY(QFile::remove(ac_));

    AppFixture fresh;
    QVERIFY(session_open_from(*fresh.window, path));
    AppFixture::settle();
    QCOMPARE(fresh.ui.boxes.size(), std::size_t(1));
    QVERIFY(fresh.ui.boxes[0].text.contains(ac_));
    QVERIFY(pane_text(fresh).contains(QStringLiteral("session: %1 is missing").arg(ac_)));
    // The transient window opened as it was; the AC one keeps its line and draws nothing.
    MainWindow& w = *fresh.window;
    QCOMPARE(w.main_record().binding.file, tran_.toStdString());
    QVERIFY(!w.main_view()->picture().isNull());
    QCOMPARE(w.plot_windows().size(), std::size_t(1));
    WindowRecord& p = w.plot_windows().back()->record();
    QCOMPARE(p.command, std::string("plot mag(v(out)) ; plot ph(v(out))"));
    QVERIFY(!p.graph.flags.run_on_paint);
}

void SessionTest::badLinesAreSaidAndNothingElseRuns() {
    const QString marker = dir_->filePath("ran");
    const QString path = dir_->filePath("bad.mvks");
    write(path, ("marvik32 session 1\nfile \"" + tran_ + "\"\nmain\nline \"set x = 1; write " +
                 marker + " v(out)\"\nzoom 1 0 0 1\nwindow\nline \"plot v(out)\"\n")
                    .toUtf8());
    QVERIFY(session_open_from(*app_->window, path));
    AppFixture::settle();
    const QString pane = pane_text(*app_);
    QVERIFY2(pane.contains("line 4: not a line of plot commands"), qPrintable(pane));
    QVERIFY(pane.contains("line 5: bad zoom limits"));
    QVERIFY(!QFile::exists(marker));
    QVERIFY(app_->window->main_record().command.empty());
    // The good part opened: the database and the plot window with its line.
    QCOMPARE(app_->window->plot_windows().size(), std::size_t(1));
    QCOMPARE(app_->window->plot_windows().back()->record().command, std::string("plot v(out)"));

    // A file that is no session: one box, nothing changes.
    write(path, "plot v(out)\n");
    app_->ui.clear_shown();
    QVERIFY(!session_open_from(*app_->window, path));
    QCOMPARE(app_->ui.boxes.size(), std::size_t(1));
    QCOMPARE(app_->window->plot_windows().size(), std::size_t(1));
}

QTEST_MAIN(SessionTest)
#include "qt_session_test.moc"
