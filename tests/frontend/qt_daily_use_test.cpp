// What a designer does all day with the window program: loading a second file, reloading,
// lines that are no plots, the console and the message pane. Each once destroyed or misled.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "frontend/actions/file_actions.h"
#include "frontend/routing/message_pane.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/console_line.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "graphics/graph.h"
#include "graphics/modern.h"
#include "vectors/vectors.h"

class DailyUseTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void loadRedrawsTheWindowItWasFor();
    void reloadRedrawsOnlyTheWindowsOfItsFile();
    void linesWithoutPlotsLeaveThePicture();
    void consoleRunsLinesIntoThePane();
    void lineThatCannotBeDrawnShowsWhy();
    void zoomItemsOfTheAxisMenu();
    void anAcLineOfRealLookingNamesSaysItIsTheRealPart();
    void aChosenFontSizeHoldsOnScreenAndOnPaper();

  private:
    QImage picture(WindowRecord& r) { return app_->window->view_of(r)->picture(); }
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    QString a_, b_;
};

void DailyUseTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    a_ = dir_->filePath("a.raw");
    b_ = dir_->filePath("b.raw");
    write_tran_rawfile(a_, 201, 1000.0);
    write_tran_rawfile(b_, 201, 3000.0);
    app_ = std::make_unique<AppFixture>();
}

void DailyUseTest::cleanup() {
    app_.reset();
    dir_.reset();
}

void DailyUseTest::loadRedrawsTheWindowItWasFor() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    const QImage first = picture(main);
    const long runs = m.picture_runs();
    // A second file: the window draws at once on it, not the old picture under the new caption.
    QVERIFY(m.load_database(b_));
    AppFixture::settle();
    QCOMPARE(m.windowTitle(), "MARVIK32 " + b_);
    QVERIFY(m.picture_runs() > runs);
    QVERIFY(picture(main) != first);
    QCOMPARE(main.binding.file, b_.toStdString());
    QVERIFY(main.graph.flags.run_on_paint);
}

void DailyUseTest::reloadRedrawsOnlyTheWindowsOfItsFile() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    m.new_plot_window();
    PlotWindow* w = m.plot_windows().back();
    QVERIFY(m.load_database(b_));  // loaded for the plot window, current after its opening
    QVERIFY(m.store_command(w->record(), "plot v(out)"));
    AppFixture::settle();
    QCOMPARE(main.binding.file, a_.toStdString());
    QCOMPARE(w->record().binding.file, b_.toStdString());
    const QImage main_before = picture(main);
    const std::uint64_t main_plot = main.binding.serial;
    // b.raw rewritten and reloaded: the plot window follows it, the main window stays on a.raw.
    write_tran_rawfile(b_, 201, 5000.0);
    const QImage w_before = picture(w->record());
    reload_database(m, b_);
    AppFixture::settle();
    QCOMPARE(main.binding.serial, main_plot);
    QCOMPARE(picture(main), main_before);
    QVERIFY(w->record().binding.serial != 0);
    Plot* now = binding_plot(app_->session, w->record().binding);
    QVERIFY(now);
    QCOMPARE(now, app_->session.vec.plot_list.front().get());  // the version just loaded
    QVERIFY(picture(w->record()) != w_before);
}

void DailyUseTest::linesWithoutPlotsLeaveThePicture() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    // The signal browser the load showed has taken its room.
    AppFixture::settle();
    main.graph.zoomed = true;
    const QImage before = picture(main);
    for (const char* line : {"meas tran peak max v(in)", "print v(in)[0]", "set x = 1"}) {
        QVERIFY(m.store_command(main, line));
        AppFixture::settle();
        QCOMPARE(main.command, std::string("plot v(in)"));
        QVERIFY(main.graph.zoomed);
        QVERIFY(main.graph.flags.run_on_paint);
        QCOMPARE(picture(main), before);
    }
    // The measurement was made on the window's plot.
    QVERIFY(vec_lookup(app_->session, "peak"));
}

void DailyUseTest::consoleRunsLinesIntoThePane() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    MessageDock* dock = m.messages();
    QVERIFY(!dock->isVisible());
    // Ctrl+L takes the keyboard to the console.
    m.command(MenuId::Console);
    QVERIFY(dock->isVisible());
    ConsoleLine* console = dock->console();
    QTRY_VERIFY(console->hasFocus());
    AppFixture::settle();
    const QImage before = picture(main);
    QTest::keyClicks(console, "meas tran top max v(in)");
    QTest::keyClick(console, Qt::Key_Return);
    AppFixture::settle();
    const QString said = QString::fromStdString(dock->pane()->log().text());
    QVERIFY(said.contains("> meas tran top max v(in)"));
    QVERIFY(said.contains("top"));
    QVERIFY(app_->ui.boxes.empty());
    QCOMPARE(main.command, std::string("plot v(in)"));
    QCOMPARE(picture(main), before);
    // An error goes to the pane in red with its time, and one box.
    m.run_console_line("print nosuchvector");
    AppFixture::settle();
    QCOMPARE(dock->pane()->log().entries().back().kind, MessageKind::Error);
    QCOMPARE(app_->ui.boxes.size(), size_t(1));
    // Window > Messages hides the pane and shows it again.
    m.command(MenuId::Messages);
    QVERIFY(!dock->isVisible());
    m.command(MenuId::Messages);
    QVERIFY(dock->isVisible());
}

void DailyUseTest::lineThatCannotBeDrawnShowsWhy() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    const QImage drawn = picture(main);
    // A file without v(in): the old graph must not stay under the new caption.
    const QString c = dir_->filePath("c.raw");
    write_ac_rawfile(c, 21);
    QVERIFY(m.load_database(c));
    AppFixture::settle();
    const QImage empty = picture(main);
    QVERIFY(empty != drawn);
    QVERIFY(!main.graph.flags.run_on_paint);
    // Mostly white: no axes, only the sentence saying why.
    int dark = 0;
    for (int y = 0; y < empty.height(); y += 2)
        for (int x = 0; x < empty.width(); x += 2) dark += qGray(empty.pixel(x, y)) < 200;
    QVERIFY(dark > 0);
    QVERIFY(dark < empty.width() * empty.height() / 400);

    // A plot window holds to the db check as the main window does (it once drew anyway).
    QVERIFY(m.load_database(a_));
    m.new_plot_window();
    PlotWindow* w = m.plot_windows().back();
    app_->ui.clear_shown();
    w->record().analysis_choice = AnalysisChoice::Transient;
    QVERIFY(m.store_command(w->record(), "plot db(v(out))"));
    AppFixture::settle();
    QCOMPARE(app_->ui.box_texts(), QStringList{"db allowed only in AC analysis"});
    QVERIFY(!w->record().graph.flags.run_on_paint);
}

void DailyUseTest::zoomItemsOfTheAxisMenu() {
    MainWindow& m = *app_->window;
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    const double span = main.graph.xmax - main.graph.xmin;
    auto zoom_span = [&main] { return main.graph.zoom_xhigh - main.graph.zoom_xlow; };
    // In: 0.8 of the span about the centre; Out undoes it; Fit is the whole graph again.
    m.command(MenuId::ZoomIn);
    QVERIFY(main.graph.zoomed);
    QVERIFY(std::fabs(zoom_span() - 0.8 * span) < 1e-9 * span);
    const double in_low = main.graph.zoom_xlow;
    m.command(MenuId::ZoomOut);
    QVERIFY(std::fabs(zoom_span() - span) < 1e-9 * span);
    m.command(MenuId::ZoomFit);
    QVERIFY(!main.graph.zoomed);
    QCOMPARE(main.graph.xmax - main.graph.xmin, span);
    // Back steps through the views shown before, Forward the other way.
    m.command(MenuId::ZoomBack);
    m.command(MenuId::ZoomBack);
    QVERIFY(main.graph.zoomed);
    QCOMPARE(main.graph.zoom_xlow, in_low);
    m.command(MenuId::ZoomForward);
    m.command(MenuId::ZoomForward);
    QVERIFY(!main.graph.zoomed);
}

void DailyUseTest::anAcLineOfRealLookingNamesSaysItIsTheRealPart() {
    MainWindow& m = *app_->window;
    m.set_modern_style(true);
    const QString ac = dir_->filePath("ac.raw");
    write_ac_rawfile(ac, 21);
    QVERIFY(m.load_database(ac));
    m.new_plot_window();
    WindowRecord& plot = m.plot_windows().back()->record();
    plot.analysis_choice = AnalysisChoice::Ac;
    // The main window (its choice follows the load) and a plot window alike.
    for (WindowRecord* r : {&m.main_record(), &plot}) {
        QCOMPARE(r->analysis_choice, AnalysisChoice::Ac);
        QVERIFY(m.store_command(*r, "plot v(out) mag(v(out))"));
        QVERIFY(r->graph.flags.run_on_paint);
        const Graph* g = graph_find(app_->session, r->graph.last_graph_id);
        QVERIFY(g);
        QCOMPARE(gr_modern_legend_texts(*g),
                 (std::vector<std::string>{"v(out) (real part)", "mag(v(out))"}));
    }
}

void DailyUseTest::aChosenFontSizeHoldsOnScreenAndOnPaper() {
    MainWindow& m = *app_->window;
    m.set_modern_style(true);
    QVERIFY(m.load_database(a_));
    WindowRecord& main = m.main_record();
    QVERIFY(m.store_command(main, "plot v(in)"));
    const QImage before = picture(main);
    m.new_plot_window();
    WindowRecord& other = m.plot_windows().back()->record();
    QVERIFY(m.store_command(other, "plot v(out)"));
    auto caption_of = [this](const WindowRecord& r) {
        const Graph* g = graph_find(app_->session, r.graph.last_graph_id);
        return g ? g->modern.sz.caption / g->modern.sz.scale : 0.0;
    };
    const double other_caption = caption_of(other);
    // The height of the captions' text in pixels of a target dpi dots per inch high, as the
    // graph last drawn on it laid them out.
    auto caption_pixels = [&](int target_height, int logical) {
        const Graph* g = graph_find(app_->session, main.graph.last_graph_id);
        return g ? g->modern.sz.caption * target_height / (logical + logical / 40) : 0.0;
    };
    QFont font = m.graph_font();
    font.setPointSizeF(21);  // twice the nominal 10.5 points
    app_->ui.fonts.push_back(font);
    app_->menu(MenuId::ChooseFont);
    QCOMPARE(m.graph_font().pointSizeF(), 21.0);
    const QImage after = picture(main);
    QVERIFY(after != before);
    // Every window draws with the font, not only the main one.
    QVERIFY(std::fabs(caption_of(other) - 2 * other_caption) < 1e-9);
    // On screen (96 dpi): 21 points are 28 pixels, whatever the window's size.
    const double dpi = m.main_view()->logicalDpiY();
    QVERIFY(std::fabs(caption_pixels(after.height(), m.logical_height()) - 21 * dpi / 72) < 0.5);
    // On a 300 dpi page: 87.5 pixels.
    QImage page(2400, 1800, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QVERIFY(m.draw_record(main, page, true));
    QVERIFY(std::fabs(caption_pixels(page.height(), m.logical_height()) - 21 * 300.0 / 72) < 1.0);
}

QTEST_MAIN(DailyUseTest)
#include "qt_daily_use_test.moc"
