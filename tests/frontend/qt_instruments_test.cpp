// The instruments over a graph: vectors dragged from the signal browser onto a window and
// listed from its menu, the read-out of polar and Smith charts, the first cursor key after
// start reaching the graph under the mouse, and the measurement panel against typed meas.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/dialogs/measure_dialog.h"
#include "frontend/routing/message_pane.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/signal_dock.h"
#include "graphics/graph.h"
#include "support/constants.h"
#include "vectors/vectors.h"

namespace {

// The vector item named name (its text up to the first blank) under the plot item whose text
// starts with plot, in any file.
QTreeWidgetItem* vector_item(QTreeWidget* tree, const QString& plot, const QString& name) {
    for (int f = 0; f < tree->topLevelItemCount(); f++) {
        QTreeWidgetItem* file = tree->topLevelItem(f);
        for (int p = 0; p < file->childCount(); p++) {
            QTreeWidgetItem* pi = file->child(p);
            if (!pi->text(0).startsWith(plot + ' ')) continue;
            for (int v = 0; v < pi->childCount(); v++)
                if (pi->child(v)->text(0).section(' ', 0, 0) == name) return pi->child(v);
        }
    }
    return nullptr;
}

// What a drop of data on view does, as the window system hands it over.
bool drop_on(GraphView* view, QMimeData& data, double height_share = 0.5) {
    const QPoint at(view->width() / 2, static_cast<int>(view->height() * height_share));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

// A number the read-out wrote in SI form ("997.0m", "2.101m", "1.000"); nan when it is not one.
double si_number(const QString& text) {
    QString t = text.trimmed();
    double factor = 1;
    if (t.endsWith('m')) factor = 1e-3;
    if (t.endsWith(QChar(0xb5)) || t.endsWith('u')) factor = 1e-6;
    if (factor != 1) t.chop(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v * factor : std::nan("");
}

}  // namespace

class InstrumentsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void dragFromAnotherFileOverlaysItsVector();
    void displayFromTheBrowserMenu();
    void chartReadOutsInTheCoordinateBox();
    void firstCursorKeyReachesTheGraph();
    void measurePanelAgreesWithTypedMeas();
    void measurePanelOnAnAcWindow();

  private:
    MainWindow& main() { return *app_->window; }
    PlotWindow* plot_window_with(const std::string& line) {
        main().new_plot_window();
        PlotWindow* w = main().plot_windows().back();
        w->resize(700, 520);
        QApplication::processEvents();
        main().store_command(w->record(), line);
        return w;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    QString slow_, fast_, ac_;
};

void InstrumentsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    slow_ = dir_->filePath("slow.raw");
    fast_ = dir_->filePath("fast.raw");
    ac_ = dir_->filePath("ac.raw");
    write_tran_rawfile(slow_, 201, 1000.0);
    write_tran_rawfile(fast_, 201, 3000.0);
    write_ac_rawfile(ac_, 101);
    app_ = std::make_unique<AppFixture>();
}

void InstrumentsTest::cleanup() {
    app_.reset();
    dir_.reset();
}

void InstrumentsTest::dragFromAnotherFileOverlaysItsVector() {
    QVERIFY(main().load_database(slow_));
    QVERIFY(main().load_database(fast_));
    SignalDock* dock = main().signal_dock();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(dock->tree()->topLevelItemCount(), 2);
    PlotWindow* w = plot_window_with("plot tran1.v(in)");
    const std::string main_line = main().main_record().command;

    // The second file's v(out) names its own plot, so the line cannot mean the first file's.
    QTreeWidgetItem* out =
        vector_item(dock->tree(), QStringLiteral("tran2"), QStringLiteral("v(out)"));
    QVERIFY(out);
    std::unique_ptr<QMimeData> data(dock->drag_data({out}));
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("tran2.v(out)"));
    QVERIFY(drop_on(w->view(), *data));
    QTRY_COMPARE(w->record().command, std::string("plot tran1.v(in) tran2.v(out)"));
    QCOMPARE(main().main_record().command, main_line);

    // Both curves drawn, each legend naming the plot it came from.
    const Graph* g = graph_find(main().session(), w->record().graph.last_graph_id);
    QVERIFY(g);
    std::vector<std::string> names;
    for (const CurveNode& c : g->curves)
        if (c.vector)
            names.push_back(QString::fromStdString(c.vector->name).trimmed().toStdString());
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (std::vector<std::string>{"tran1.v(in)", "tran2.v(out)"}));

    // On a window of two panes the drop goes to the pane under it.
    main().store_command(w->record(), "plot tran1.v(in) ; plot tran1.v(out)");
    QVERIFY(drop_on(w->view(), *data, 0.8));
    QTRY_COMPARE(w->record().command,
                 std::string("plot tran1.v(in) ; plot tran1.v(out) tran2.v(out)"));

    // A file or plot item drags nothing; files dropped on a graph still reach the window.
    QCOMPARE(dock->drag_data({dock->tree()->topLevelItem(0)}), nullptr);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(slow_)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->view(), &enter);
    QVERIFY(enter.isAccepted());
}

void InstrumentsTest::displayFromTheBrowserMenu() {
    QVERIFY(main().load_database(slow_));
    SignalDock* dock = main().signal_dock();
    QTRY_VERIFY(dock->isVisible());
    QTreeWidgetItem* out =
        vector_item(dock->tree(), QStringLiteral("tran1"), QStringLiteral("v(out)"));
    QVERIFY(out);
    QMenu menu;
    QVERIFY(dock->fill_menu(menu, out));
    QAction* display = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("Display")) display = a;
    QVERIFY(display);
    const std::string line = main().main_record().command;
    display->trigger();
    MessagePane* pane = main().messages()->pane();
    QTRY_VERIFY(pane->shown_text().contains(QStringLiteral("v(out)")));
    QVERIFY(pane->shown_text().contains(QStringLiteral("voltage, real, 201 long")));
    QCOMPARE(main().main_record().command, line);
    QVERIFY(!main().lines().sink().last_listing());
    // A plot item has no menu.
    QMenu none;
    QVERIFY(!dock->fill_menu(none, dock->tree()->topLevelItem(0)->child(0)));
    QVERIFY(none.actions().isEmpty());
}

void InstrumentsTest::chartReadOutsInTheCoordinateBox() {
    QVERIFY(main().load_database(ac_));
    PlotWindow* w = plot_window_with("plot v(out) smith");
    GraphView* v = w->view();
    QTRY_VERIFY(w->record().graph.grid_type == GridType::Smith);
    main().show_coordinates();
    CoordinatesDialog* box = main().coordinate_box();
    QVERIFY(box);
    auto* chart = box->findChild<QLabel*>(QStringLiteral("ChartReadout"));
    QVERIFY(chart);
    const GraphWindow& g = w->record().graph;
    auto pixel_of = [&](double u, double vv) {
        const std::optional<PixelPointF> p =
            zoom_pixel_point(shown_graph(g, g.viewport, g.grid_type), DataPoint{u, vv},
                             {v->width(), v->height()}, main().logical_height());
        return p ? QPoint(static_cast<int>(std::lround(p->x)), static_cast<int>(std::lround(p->y)))
                 : QPoint();
    };
    // The chart's centre is the matched load, whatever the pixel rounding leaves.
    main().read_out(*v, pixel_of(0, 0), false);
    QVERIFY(!chart->isHidden());
    const QStringList centre = box->chart_text().split('\n');
    QVERIFY(centre.value(0).startsWith(QStringLiteral("r + jx = ")));
    QVERIFY(centre.value(1).startsWith(QStringLiteral("|\u0393| = ")));
    QVERIFY(si_number(centre.value(0).section(' ', 4, 4)) > 0.98);
    QVERIFY(si_number(centre.value(0).section(' ', 4, 4)) < 1.02);
    QVERIFY(si_number(centre.value(1).section(' ', 2)) < 0.01);
    // Locked: the nearest point of the curve, 1 / (1 + j) at 1 kHz, is 1 - j2 normalised.
    box->findChild<QCheckBox*>(control_name(ControlId::LockToPlot))->setChecked(true);
    main().read_out(*v, pixel_of(0.52, -0.49), true);
    const QStringList lines = box->chart_text().split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("r + jx = 1.000 - j2.000"));
    QCOMPARE(lines.value(1), QStringLiteral("|\u0393| = 707.1m"));
    QVERIFY(lines.contains(QStringLiteral("at 1.000 kHz")));
    QVERIFY(lines.contains(QStringLiteral("curve v(out)")));
    QVERIFY(box->findChild<QLabel*>(QStringLiteral("LockedCurve"))->text().isEmpty());
    // Vertical cursors mean nothing on a chart: none is drawn, and a key places none.
    w->record().cursors = CursorPair{0.1, std::nullopt};
    QVERIFY(!main().cursors().pixel_x(*v, 0.1));
    main().cursors().place(*v, pixel_of(0.3, 0.3), 'b');
    QVERIFY(!w->record().cursors.b);

    // Polar: magnitude and angle, no impedance; a rectangular grid hides the lines.
    main().store_command(w->record(), "plot v(out) polar");
    QTRY_VERIFY(g.grid_type == GridType::Polar);
    main().read_out(*v, pixel_of(0.52, -0.49), false);
    QVERIFY(box->chart_text().startsWith(QStringLiteral("|z| = ")));
    QVERIFY(!box->chart_text().contains(QStringLiteral("r + jx")));
    main().store_command(w->record(), "plot mag(v(out))");
    QTRY_VERIFY(g.grid_type != GridType::Polar);
    main().read_out(*v, QPoint(v->width() / 2, v->height() / 2), false);
    QVERIFY(chart->isHidden());
}

void InstrumentsTest::firstCursorKeyReachesTheGraph() {
    // A window as the program opens it: nothing clicked, the mouse over the graph.
    MainWindow& m = main();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    QVERIFY(m.load_database(slow_));
    QVERIFY(m.store_command(m.main_record(), "plot v(in)"));
    GraphView* v = m.main_view();
    QTRY_VERIFY(!v->picture().isNull());
    const QPoint middle(v->width() / 2, v->height() / 2);
    QCursor::setPos(v->mapToGlobal(middle));
    QTest::keyClick(m.windowHandle(), Qt::Key_A);
    QTRY_VERIFY(m.main_record().cursors.a.has_value());

    // Typing in the console keeps the keyboard when the mouse crosses the graph; from any
    // other place the graph takes it on entering.
    m.focus_console();
    QWidget* console = QApplication::focusWidget();
    QVERIFY(console && console != v);
    const QPointF local(middle);
    QEnterEvent enter(local, local, v->mapToGlobal(local));
    QApplication::sendEvent(v, &enter);
    QCOMPARE(QApplication::focusWidget(), console);
    m.signal_dock()->tree()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m.signal_dock()->tree());
    QApplication::sendEvent(v, &enter);
    QCOMPARE(QApplication::focusWidget(), v);
    m.main_record().cursors = CursorPair{};
    QTest::keyClick(m.windowHandle(), Qt::Key_B);
    QTRY_VERIFY(m.main_record().cursors.b.has_value());
}

namespace {

double stored(Session& s, const char* name) {
    const Vector* v = vec_lookup(s, name);
    return v && v->length() > 0 && v->is_real() ? v->real_data[0] : std::nan("");
}

}  // namespace

void InstrumentsTest::measurePanelAgreesWithTypedMeas() {
    MainWindow& m = main();
    QVERIFY(m.load_database(slow_));
    WindowRecord& r = m.main_record();
    m.set_current(r);
    QVERIFY(m.store_command(r, "plot v(out) v(in)"));
    // The sine's rising half: from its low at 0.75 ms to its high at 1.25 ms.
    r.cursors = CursorPair{1.3e-3, 0.7e-3};
    app_->menu(MenuId::Measure);
    MeasureDialog* panel = m.measure_panel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->curve()->count(), 2);
    QCOMPARE(panel->curve()->itemText(1), QStringLiteral("v(in)"));
    panel->curve()->setCurrentIndex(1);
    QCOMPARE(panel->kind()->currentText(), QStringLiteral("Rise time"));
    QCOMPARE(panel->span()->currentText(), QStringLiteral("Between the cursors"));
    auto* measure = panel->findChild<QPushButton*>(QStringLiteral("MeasureButton"));
    QVERIFY(measure);

    struct Case {
        const char* low;
        const char* high;
        const char* name;
        double level;  // the levels are -level and +level of the unit sine
    };
    const Case cases[] = {{"10", "90", "", 0.8}, {"20", "80", "tr2080", 0.6}};
    for (const Case& c : cases) {
        panel->low()->setText(QString::fromLatin1(c.low));
        panel->high()->setText(QString::fromLatin1(c.high));
        panel->name()->setText(QString::fromLatin1(c.name));
        measure->click();
        QCOMPARE(panel->status()->text(), QString());
        const std::string name = *c.name ? c.name : "rise_time";
        const double by_panel = stored(m.session(), ("tran1." + name).c_str());
        char typed[300];
        std::snprintf(typed, sizeof typed,
                      "meas tran typed trig v(in) val=%g rise=1 from=0.7m to=1.3m targ v(in) "
                      "val=%g rise=1 from=0.7m to=1.3m",
                      -c.level, c.level);
        QVERIFY(m.store_command(r, typed));
        const double by_hand = stored(m.session(), "tran1.typed");
        QCOMPARE(by_panel, by_hand);
        // And the sine's own rise between the levels, to the sampling's accuracy.
        const double exact = 2 * std::asin(c.level) / (2 * kPi * 1000.0);
        QVERIFY2(std::fabs(by_panel - exact) < 0.01 * exact, qPrintable(QString::number(by_panel)));
        const QString said = QString::fromStdString(m.messages()->pane()->log().text());
        QVERIFY(said.contains(QString::fromStdString(name + " = ")));
        QVERIFY(said.contains(QString::fromStdString("> meas " + name + " trig v(in) val=")));
    }
    QCOMPARE(r.command, std::string("plot v(out) v(in)"));

    // Without both cursors the panel says why and runs nothing.
    r.cursors.b.reset();
    panel->name()->setText(QStringLiteral("never"));
    measure->click();
    QVERIFY(panel->status()->text().startsWith(QStringLiteral("place both cursors first")));
    QVERIFY(!vec_lookup(m.session(), "tran1.never"));
    // Levels that are no numbers, or out of order, are refused the same way.
    r.cursors.b = 1.3e-3;
    panel->low()->setText(QStringLiteral("x"));
    measure->click();
    QVERIFY(panel->status()->text().contains(QStringLiteral("Low level")));
    panel->low()->setText(QStringLiteral("95"));
    measure->click();
    QVERIFY(panel->status()->text().startsWith(QStringLiteral("the levels must lie")));
    QVERIFY(!vec_lookup(m.session(), "tran1.never"));
    QVERIFY(app_->ui.boxes.empty());
}

void InstrumentsTest::measurePanelOnAnAcWindow() {
    MainWindow& m = main();
    QVERIFY(m.load_database(ac_));
    WindowRecord& r = m.main_record();
    m.set_current(r);
    QVERIFY(m.store_command(r, "plot db(v(out))"));
    app_->menu(MenuId::Measure);
    MeasureDialog* panel = m.measure_panel();
    QVERIFY(panel);
    panel->kind()->setCurrentIndex(panel->kind()->findText(QStringLiteral("-3 dB bandwidth")));
    panel->span()->setCurrentIndex(panel->span()->findText(QStringLiteral("Whole curve")));
    QCOMPARE(panel->curve()->currentText(), QStringLiteral("db(v(out))"));
    panel->findChild<QPushButton*>(QStringLiteral("MeasureButton"))->click();
    QCOMPARE(panel->status()->text(), QString());
    // The low pass 1 / (1 + jf/1k) is 3 dB down at 1 kHz.
    const double bw = stored(m.session(), "ac1.bandwidth");
    QVERIFY2(std::fabs(bw - 1000) < 30, qPrintable(QString::number(bw)));
}

QTEST_MAIN(InstrumentsTest)
#include "qt_instruments_test.moc"
