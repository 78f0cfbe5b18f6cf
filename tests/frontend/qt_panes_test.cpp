// Windows of panes: the Bode preset and Add Pane of the Plot dialog, zoom bands drawn in a pane
// (x for every pane, y for that one) and copies that take every pane.
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/actions/file_actions.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/records/panes.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/cursor_dock.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/plot_window.h"

class PanesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void bodePresetAndAddPaneBuildPanes();
    void aZoomBandInAPaneSharesItsX();
    void copiesTakeEveryPane();

  private:
    // Answers the next Plot dialog with a style and a text.
    void answer_plot(PlotStyleChoice style, const char* text);
    PlotWindow* window_with(const std::string& line);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
};

void PanesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    write_ac_rawfile(dir_->filePath("ac.raw"), 101);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->window->load_database(dir_->filePath("ac.raw")));
    AppFixture::settle();
    app_->ui.clear_shown();
}

void PanesTest::cleanup() {
    app_.reset();
    dir_.reset();
}

void PanesTest::answer_plot(PlotStyleChoice style, const char* text) {
    app_->ui.dialogs.push_back([style, text](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(control_name(ControlId::CommandLine));
        auto* button = d.findChild<QRadioButton*>(control_name(style));
        if (!combo || !button) return -1;
        button->click();
        combo->setEditText(text);
        return press(d, ControlId::Ok);
    });
}

PlotWindow* PanesTest::window_with(const std::string& line) {
    return plot_window_with(*app_->window, line, AnalysisChoice::Ac);
}

// Rows of the picture between top and bottom that hold anything but white.
static int drawn_rows(const QImage& image, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = 0; x < image.width(); x++) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                rows++;
                break;
            }
        }
    }
    return rows;
}

void PanesTest::bodePresetAndAddPaneBuildPanes() {
    WindowRecord& main = app_->window->main_record();
    main.analysis_choice = AnalysisChoice::Ac;
    answer_plot(PlotStyleChoice::Bode, "v(out)");
    app_->menu(MenuId::PlotCommand);
    QVERIFY(app_->ui.all_used());
    QCOMPARE(main.command, std::string("plot db(v(out)) xlog ; plot ph(v(out)) xlog"));
    QCOMPARE(main.plot_style_choice, PlotStyleChoice::Bode);
    QCOMPARE(main.extra_panes.size(), std::size_t(1));
    const GraphWindow& top = main.graph;
    const GraphWindow& below = main.extra_panes[0];
    QCOMPARE(top.grid_type, GridType::XLog);
    QCOMPARE(below.grid_type, GridType::XLog);
    QCOMPARE(top.viewport.left, below.viewport.left);
    QCOMPARE(top.viewport.right, below.viewport.right);
    QCOMPARE(top.xmin, below.xmin);
    QCOMPARE(top.xmax, below.xmax);
    QVERIFY(top.ymax <= 1.0 && below.ymin < -0.5);  // dB above, phase below
    // Both halves of the picture are drawn on.
    const QImage& picture = app_->window->main_view()->picture();
    const int half = picture.height() / 2;
    QVERIFY(drawn_rows(picture, 0, half) > half / 2);
    QVERIFY(drawn_rows(picture, half, picture.height()) > half / 2);

    // Add Pane puts the dialog's line under the window's panes.
    answer_plot(PlotStyleChoice::XLog, "mag(v(out))");
    app_->menu(MenuId::AddPane);
    QVERIFY(app_->ui.all_used());
    QCOMPARE(main.command,
             std::string("plot db(v(out)) xlog ; plot ph(v(out)) xlog ; plot mag(v(out)) xlog"));
    QCOMPARE(main.extra_panes.size(), std::size_t(2));
    QCOMPARE(main.extra_panes[1].viewport.left, top.viewport.left);
    // A line of one plot draws one graph again, with nothing of the panes left over.
    app_->window->store_command(main, "plot mag(v(out)) xlog");
    QVERIFY(main.extra_panes.empty());
    QVERIFY(!main.graph.pane.in_panes);
}

void PanesTest::aZoomBandInAPaneSharesItsX() {
    PlotWindow* w = window_with("plot db(v(out)) xlog ; plot ph(v(out)) xlog");
    GraphView* v = w->view();
    WindowRecord& r = w->record();
    QCOMPARE(pane_count(r), 2);
    const double top_ymin = r.graph.ymin, top_ymax = r.graph.ymax;
    const double below_ymin = r.extra_panes[0].ymin, below_ymax = r.extra_panes[0].ymax;
    const double xmin = r.graph.xmin, xmax = r.graph.xmax;
    // A band across the middle of the lower pane.
    const int lower = v->height() / 2;
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(400, lower + 100));
    QTest::mouseMove(v, QPoint(600, lower + 200));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(600, lower + 200));
    QVERIFY(r.graph.zoomed);
    QVERIFY(r.graph.xmin > xmin && r.graph.xmax < xmax);
    QCOMPARE(r.extra_panes[0].xmin, r.graph.xmin);
    QCOMPARE(r.extra_panes[0].xmax, r.graph.xmax);
    QCOMPARE(r.graph.ymin, top_ymin);
    QCOMPARE(r.graph.ymax, top_ymax);
    QVERIFY(r.extra_panes[0].ymin > below_ymin && r.extra_panes[0].ymax < below_ymax);
    // The cursor table lists the curves of every pane.
    app_->window->set_current(r);
    app_->window->command(MenuId::Cursors);
    QVERIFY(r.cursors.a && r.cursors.b);
    CursorDock* dock = app_->window->cursors().dock();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(dock->table()->rowCount(), 2);
    QCOMPARE(dock->table()->item(0, 0)->text(), QStringLiteral("db(v(out))"));
    QCOMPARE(dock->table()->item(1, 0)->text(), QStringLiteral("ph(v(out))"));
    // A right double click shows every pane whole again.
    QTest::mouseDClick(v, Qt::RightButton, {}, QPoint(500, 100));
    QCOMPARE(r.graph.xmin, xmin);
    QCOMPARE(r.extra_panes[0].ymin, below_ymin);
}

void PanesTest::copiesTakeEveryPane() {
    PlotWindow* w = window_with("plot db(v(out)) xlog ; plot ph(v(out)) xlog");
    WindowRecord& r = w->record();
    const CopiedGraph copy = copy_graph_pictures(*app_->window, r);
    QVERIFY(copy.drawn);
    const int half = copy.image.height() / 2;
    QVERIFY(drawn_rows(copy.image, 0, half) > half / 2);
    QVERIFY(drawn_rows(copy.image, half, copy.image.height()) > half / 2);
    QVERIFY(copy.svg.contains("db(v(out))"));
    QVERIFY(copy.svg.contains("ph(v(out))"));
    QCOMPARE(r.extra_panes.size(), std::size_t(1));
    QVERIFY(r.graph.flags.run_on_paint);
}

QTEST_MAIN(PanesTest)
#include "qt_panes_test.moc"
