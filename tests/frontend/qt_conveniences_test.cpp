// The conveniences beside the menu: wheel zoom and arrow keys through each window's zoom
// history, the standard shortcuts, and the reload when the database is rewritten on disk (in
// place and by rename), by the bar or by itself.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

#include "frontend/actions/export_picture.h"
#include "frontend/actions/file_actions.h"
#include "frontend/actions/reload_watcher.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/records/zoom_history.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/help_window.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/tool_bar.h"
#include "session.h"
#include "support/constants.h"
#include "vectors/vectors.h"

class ConveniencesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void wheelZoomsAboutTheMouse();
    void keysPanAndStepThroughTheHistory();
    void aWheelBurstIsOneStepAndTheWheelStops();
    void everyZoomKindIsInTheHistory();
    void standardShortcuts();
    void rewriteInPlaceShowsTheBar();
    void rewriteByRenameReloadsAutomatically();
    void aWriterThatPausesIsLoadedOnceWhole();
    void aReloadOfItsOwnTakesTheBarAway();
    void dropLoadsOnAnyWindow();
    void recentDatabasesAndSettingsBetweenRuns();
    void exportPicture();
    void exportCsv();
    void lockToPlot();

  private:
    PlotWindow* plot_window_with(const std::string& line);
    // A wheel turn at time ms (by default a second after the one before, so that turns in a
    // test make a step each).
    void wheel(GraphView* v, QPoint at, int delta, Qt::KeyboardModifiers m = {}, long ms = -1);

    std::unique_ptr<AppFixture> app_;
    long wheel_ms_ = 0;
    std::unique_ptr<QTemporaryDir> dir_;
    QString raw_;
};

void ConveniencesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    raw_ = dir_->filePath("run.raw");
    write_tran_rawfile(raw_, 201);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->window->load_database(raw_));
    AppFixture::settle();
    app_->ui.clear_shown();
}

void ConveniencesTest::cleanup() {
    app_.reset();
    dir_.reset();
}

PlotWindow* ConveniencesTest::plot_window_with(const std::string& line) {
    return ::plot_window_with(*app_->window, line);
}

void ConveniencesTest::wheel(GraphView* v, QPoint at, int delta, Qt::KeyboardModifiers m, long ms) {
    wheel_ms_ = ms >= 0 ? ms : wheel_ms_ + 1000;
    QWheelEvent e(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, m, Qt::NoScrollPhase, false);
    e.setTimestamp(static_cast<quint64>(wheel_ms_));
    QApplication::sendEvent(v, &e);
}

namespace {

void near(double got, double want) {
    QVERIFY2(std::fabs(got - want) <= 1e-9 * std::max(1e-12, std::fabs(want)),
             qPrintable(QString("%1 instead of %2").arg(got, 0, 'g', 17).arg(want, 0, 'g', 17)));
}

// The data value at logical coordinate p of an axis lo..hi laid out from a to b.
double at(double lo, double hi, int a, int b, int p, bool log) {
    const double f = double(p - a) / (b - a);
    if (log) return lo * std::pow(10.0, f * std::log10(hi / lo));
    return lo + f * (hi - lo);
}

}  // namespace

void ConveniencesTest::wheelZoomsAboutTheMouse() {
    PlotWindow* w = plot_window_with("plot v(in) v(out)");
    GraphView* v = w->view();
    GraphWindow& g = w->record().graph;
    QCOMPARE(v->size(), QSize(1049, 787));
    // One-to-one mapping: logical x = pixel x - 26, logical y = 768 - pixel y.
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        int delta;
        bool x, y;
    };
    const Case cases[] = {
        {"plain: x in", Qt::NoModifier, 120, true, false},
        {"shift: y in", Qt::ShiftModifier, 120, false, true},
        {"ctrl: both out by two notches", Qt::ControlModifier, -240, true, true},
    };
    for (const Case& c : cases) {
        // The mouse reads off the shown limits; the zoom goes on from the limits in force.
        const double x0 = g.zoomed ? g.zoom_xlow : g.xmin, x1 = g.zoomed ? g.zoom_xhigh : g.xmax;
        const double y0 = g.zoomed ? g.zoom_ylow : g.ymin, y1 = g.zoomed ? g.zoom_yhigh : g.ymax;
        const ViewportBounds vp = g.viewport;
        QVERIFY(vp.right > vp.left);
        const QPoint pixel(400, 300);
        const int lx = 400 - 26, ly = 768 - 300;
        const double f = std::pow(0.8, c.delta / 120.0);
        const double cx = at(g.xmin, g.xmax, vp.left, vp.right, lx, false);
        const double cy = at(g.ymin, g.ymax, vp.bottom, vp.top, ly, false);
        const long runs = app_->window->picture_runs();
        wheel(v, pixel, c.delta, c.mods);
        QVERIFY2(g.zoomed, c.name);
        QCOMPARE(app_->window->picture_runs(), runs + 1);
        near(g.zoom_xlow, c.x ? cx - (cx - x0) * f : x0);
        near(g.zoom_xhigh, c.x ? cx + (x1 - cx) * f : x1);
        near(g.zoom_ylow, c.y ? cy - (cy - y0) * f : y0);
        near(g.zoom_yhigh, c.y ? cy + (y1 - cy) * f : y1);
        // The picture was drawn with those limits (rounded out to the ticks of a linear axis).
        QVERIFY(g.xmin <= g.zoom_xlow && g.xmax >= g.zoom_xhigh);
        QVERIFY(g.ymin <= g.zoom_ylow && g.ymax >= g.zoom_yhigh);
    }
    // On a log axis the wheel takes a share of the decades.
    write_ac_rawfile(dir_->filePath("ac.raw"), 101);
    QVERIFY(app_->window->load_database(dir_->filePath("ac.raw")));
    AppFixture::settle();
    app_->ui.clear_shown();
    app_->window->new_plot_window();
    PlotWindow* ac = app_->window->plot_windows().back();
    ac->resize(1049, 787);
    QApplication::processEvents();
    ac->record().analysis_choice = AnalysisChoice::Ac;
    app_->window->store_command(ac->record(), "plot db(v(out)) xlog");
    GraphWindow& a = ac->record().graph;
    QCOMPARE(a.grid_type, GridType::XLog);
    const double x0 = a.xmin, x1 = a.xmax;
    const int lx = 600 - 26;
    const double c = std::log10(at(x0, x1, a.viewport.left, a.viewport.right, lx, true));
    wheel(ac->view(), QPoint(600, 300), 120);
    near(std::log10(a.zoom_xlow), c - (c - std::log10(x0)) * 0.8);
    near(std::log10(a.zoom_xhigh), c + (std::log10(x1) - c) * 0.8);
    // Printing and copying draw the record's view: the copy shows the zoomed limits.
    const ZoomView view = zoom_view_of(a);
    const double shown_low = a.xmin, shown_high = a.xmax;
    QVERIFY(shown_low <= a.zoom_xlow && shown_high >= a.zoom_xhigh);
    QVERIFY(copy_graph_pictures(*app_->window, ac->record()).drawn);
    QVERIFY(zoom_view_of(a) == view);
    QCOMPARE(a.xmin, shown_low);
    QCOMPARE(a.xmax, shown_high);
}

void ConveniencesTest::keysPanAndStepThroughTheHistory() {
    PlotWindow* w = plot_window_with("plot v(in)");
    GraphView* v = w->view();
    WindowRecord& r = w->record();
    GraphWindow& g = r.graph;
    const ZoomView whole = zoom_view_of(g);
    QVERIFY(!whole.zoomed);
    wheel(v, QPoint(500, 300), 120);
    const ZoomView first = zoom_view_of(g);
    const double span = g.zoom_xhigh - g.zoom_xlow, x0 = g.zoom_xlow;
    QTest::keyClick(v, Qt::Key_Right);
    near(g.zoom_xlow, x0 + span / 10);
    near(g.zoom_xhigh, x0 + span + span / 10);
    const ZoomView panned = zoom_view_of(g);
    QTest::keyClick(v, Qt::Key_Left);
    near(g.zoom_xlow, x0);
    // Back through the pan, the pan and the wheel to the whole graph; then forward again.
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(zoom_view_of(g) == panned);
    QTest::keyClick(v, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(zoom_view_of(g) == first);
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(!g.zoomed);
    const long runs = app_->window->picture_runs();
    QTest::keyClick(v, Qt::Key_Backspace);  // nothing older: nothing drawn
    QCOMPARE(app_->window->picture_runs(), runs);
    QTest::keyClick(v, Qt::Key_Right, Qt::AltModifier);
    QVERIFY(zoom_view_of(g) == first);
    QVERIFY(g.xmin <= first.xlow && g.xmax >= first.xhigh);
    // A zoom from the middle of the history drops what lay ahead of it.
    wheel(v, QPoint(300, 300), -120);
    QTest::keyClick(v, Qt::Key_Right, Qt::AltModifier);
    QVERIFY(!(zoom_view_of(g) == panned));
    // A new line starts a new history.
    app_->window->store_command(r, "plot v(out)");
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(!g.zoomed);
    // The main window's view takes the keys too, each window keeping its own history.
    MainWindow& m = *app_->window;
    m.store_command(m.main_record(), "plot v(in)");
    wheel(m.main_view(), QPoint(300, 300), 120);
    QVERIFY(m.main_record().graph.zoomed);
    QTest::keyClick(m.main_view(), Qt::Key_Backspace);
    QVERIFY(!m.main_record().graph.zoomed);
    QVERIFY(!g.zoomed);
}

void ConveniencesTest::aWheelBurstIsOneStepAndTheWheelStops() {
    PlotWindow* w = plot_window_with("plot v(in)");
    GraphView* v = w->view();
    GraphWindow& g = w->record().graph;
    // Up and Down move y alone, by a tenth of its span.
    const double y0 = g.ymin, y1 = g.ymax, x0 = g.xmin, x1 = g.xmax;
    QTest::keyClick(v, Qt::Key_Up);
    near(g.zoom_ylow, y0 + (y1 - y0) / 10);
    near(g.zoom_xlow, x0);
    near(g.zoom_xhigh, x1);
    QTest::keyClick(v, Qt::Key_Down);
    near(g.zoom_ylow, y0);
    const ZoomView start = zoom_view_of(g);
    // Four notches 100 ms apart: one step; Back returns to before them.
    const long t = 50000;
    for (int i = 0; i < 4; i++) wheel(v, QPoint(500, 300), 120, {}, t + 100 * i);
    const ZoomView burst = zoom_view_of(g);
    QVERIFY(g.zoom_xhigh - g.zoom_xlow < 0.5 * (x1 - x0));
    // A notch 700 ms after the burst is a step of its own.
    wheel(v, QPoint(500, 300), 120, {}, t + 1000);
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(zoom_view_of(g) == burst);
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(zoom_view_of(g) == start);
    // Zooming out stops at a thousand times the data's span, and the window stays drawn.
    for (int i = 0; i < 60; i++) wheel(v, QPoint(500, 300), -120);
    const double data_span = g.data_xhigh - g.data_xlow;
    QVERIFY(data_span > 0);
    QVERIFY2(std::fabs((g.zoom_xhigh - g.zoom_xlow) / data_span - 1000) < 1e-6,
             qPrintable(QString::number((g.zoom_xhigh - g.zoom_xlow) / data_span)));
    const long runs = app_->window->picture_runs();
    wheel(v, QPoint(500, 300), -120);
    QCOMPARE(app_->window->picture_runs(), runs);  // at the bound nothing is drawn again
    QVERIFY(w->record().graph.flags.run_on_paint);
}

void ConveniencesTest::everyZoomKindIsInTheHistory() {
    PlotWindow* w = plot_window_with("plot v(in)");
    GraphView* v = w->view();
    GraphWindow& g = w->record().graph;
    // A band, then the Axis Limits dialog, then Normal Zoom.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(v, QPoint(400, 400));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(500, 500));
    QVERIFY(g.zoomed);
    const ZoomView band = zoom_view_of(g);
    app_->window->set_current(w->record());
    app_->ui.dialogs.push_back([](QDialog& d) {
        const ControlId ids[] = {ControlId::XMinimum, ControlId::XMaximum, ControlId::YMinimum,
                                 ControlId::YMaximum};
        const char* texts[] = {"1e-4", "5e-4", "-0.5", "0.5"};
        for (int i = 0; i < 4; i++)
            d.findChild<QLineEdit*>(control_name(ids[i]))->setText(texts[i]);
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::AxisLimits);
    near(g.zoom_xlow, 1e-4);
    app_->ui.dialogs.push_back([](QDialog& d) { return press(d, ControlId::NormalZoom); });
    app_->menu(MenuId::AxisLimits);
    QVERIFY(!g.zoomed);
    QTest::keyClick(v, Qt::Key_Backspace);
    near(g.zoom_xlow, 1e-4);
    near(g.xmin, 1e-4);
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(zoom_view_of(g) == band);
    QTest::keyClick(v, Qt::Key_Backspace);
    QVERIFY(!g.zoomed);
}

void ConveniencesTest::standardShortcuts() {
    MainWindow& m = *app_->window;
    // No key is bound twice.
    QStringList seen;
    for (QAction* a : m.findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts()) {
            QVERIFY2(!seen.contains(k.toString()), qPrintable(k.toString()));
            seen << k.toString();
        }
    }
    const std::pair<const char*, MenuId> keys[] = {{"Ctrl+O", MenuId::LoadDatabase},
                                                   {"F5", MenuId::Reload},
                                                   {"Ctrl+P", MenuId::Print},
                                                   {"Ctrl+C", MenuId::Copy},
                                                   {"Ctrl+Q", MenuId::Exit}};
    for (const auto& [k, id] : keys) {
        QVERIFY2(m.action(id)->shortcuts().contains(QKeySequence(QString(k))), k);
        QCOMPARE(m.action(id)->shortcutContext(), Qt::ApplicationShortcut);
    }
    // The keys work: Ctrl+O opens the Load Database dialog (cancelled here).
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m));
    app_->ui.open_files.push_back(std::nullopt);
    QTest::keyClick(m.main_view(), Qt::Key_O, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(app_->ui.file_requests.size(), std::size_t(1));
    QCOMPARE(app_->ui.file_requests[0].title, QStringLiteral("Open a File"));
    // F1 in a plot window opens the help as it does in the main window.
    PlotWindow* w = plot_window_with("plot v(in)");
    QTest::keyClick(w->view(), Qt::Key_F1);
    QVERIFY(m.help_window() && m.help_window()->isVisible());
}

namespace {

// Writes the rawfile to path through a second name renamed over it, as some writers do.
void write_by_rename(const QString& path, int n, double freq) {
    const QString temp = path + ".new";
    write_tran_rawfile(temp, n, freq);
    QVERIFY(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) ==
            0);
}

// The settle time of the tests whose subject is not the wait itself.
constexpr int kShortSettleMs = 100;

int points_of_current(Session& s) {
    Plot* p = s.vec.current_plot;
    return p && p->scale ? p->scale->length() : -1;
}

}  // namespace

void ConveniencesTest::rewriteInPlaceShowsTheBar() {
    MainWindow& m = *app_->window;
    m.reload_watcher()->set_settle_ms(kShortSettleMs);
    WindowRecord& main = m.main_record();
    m.store_command(main, "plot v(in)");
    PlotWindow* w = plot_window_with("plot v(out)");
    wheel(w->view(), QPoint(400, 300), 120);
    const ZoomView zoom = zoom_view_of(w->record().graph);
    w->record().analysis_choice = AnalysisChoice::Transient;
    QVERIFY(!m.reload_bar());
    const long runs = m.picture_runs();
    write_tran_rawfile(raw_, 301, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(m.reload_bar() && m.reload_bar()->isVisible(), 10000);
    QVERIFY(m.reload_bar()->findChild<QLabel*>()->text() ==
            QStringLiteral("The database changed on disk:"));
    QCOMPARE(m.reload_bar()->reload_button()->text(), QStringLiteral("Reload"));
    // Nothing is loaded until the button is pressed.
    QCOMPARE(points_of_current(app_->session), 201);
    QCOMPARE(m.picture_runs(), runs);
    QTest::mouseClick(m.reload_bar()->reload_button(), Qt::LeftButton);
    AppFixture::settle();
    QVERIFY(!m.reload_bar()->isVisible());
    QCOMPARE(points_of_current(app_->session), 301);
    // Both windows ran their lines again, each with its zoom.
    QCOMPARE(m.picture_runs(), runs + 2);
    QCOMPARE(main.command, std::string("plot v(in)"));
    QVERIFY(zoom_view_of(w->record().graph) == zoom);
    QCOMPARE(w->record().command, std::string("plot v(out)"));
    QVERIFY(app_->ui.boxes.empty());
}

void ConveniencesTest::rewriteByRenameReloadsAutomatically() {
    MainWindow& m = *app_->window;
    m.reload_watcher()->set_settle_ms(kShortSettleMs);
    m.store_command(m.main_record(), "plot v(in)");
    QAction* automatic = m.action(MenuId::ReloadAutomatically);
    QVERIFY(automatic && automatic->isCheckable());
    automatic->setChecked(true);
    write_by_rename(raw_, 401, 500);
    QTRY_COMPARE_WITH_TIMEOUT(points_of_current(app_->session), 401, 10000);
    QVERIFY(!m.reload_bar() || !m.reload_bar()->isVisible());
    // The path is watched again after the rename: a second rewrite is seen too, in place.
    write_tran_rawfile(raw_, 501, 500);
    QTRY_COMPARE_WITH_TIMEOUT(points_of_current(app_->session), 501, 10000);
    write_by_rename(raw_, 601, 500);
    QTRY_COMPARE_WITH_TIMEOUT(points_of_current(app_->session), 601, 10000);
    // A file still growing is not read half-written: written in two parts with a pause shorter
    // than the settle time, it is loaded once, whole.
    const int loads_before = int(app_->session.vec.plot_list.size());
    QFile f(raw_);
    write_tran_rawfile(dir_->filePath("whole.raw"), 701, 500);
    QFile whole(dir_->filePath("whole.raw"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.left(bytes.size() / 2));
    f.flush();
    QTest::qWait(m.reload_watcher()->settle_ms() / 3);
    f.write(bytes.mid(bytes.size() / 2));
    f.close();
    QTRY_COMPARE_WITH_TIMEOUT(points_of_current(app_->session), 701, 10000);
    QTest::qWait(3 * m.reload_watcher()->settle_ms());
    QCOMPARE(int(app_->session.vec.plot_list.size()), loads_before + 1);
    QVERIFY(app_->ui.boxes.empty());
}

void ConveniencesTest::aWriterThatPausesIsLoadedOnceWhole() {
    // A simulator that writes its results in place with pauses shorter than a second: the
    // automatic reload waits for the file to be still and loads it once, whole, without a box.
    MainWindow& m = *app_->window;
    QCOMPARE(m.reload_watcher()->settle_ms(), 1000);
    m.store_command(m.main_record(), "plot v(in)");
    m.action(MenuId::ReloadAutomatically)->setChecked(true);
    const QString whole_path = dir_->filePath("whole.raw");
    write_tran_rawfile(whole_path, 2001, 500);
    QFile whole(whole_path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const int plots_before = int(app_->session.vec.plot_list.size());
    QFile f(raw_);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const qsizetype part = bytes.size() / 3;
    for (int i = 0; i < 3; i++) {
        f.write(bytes.mid(i * part, i == 2 ? -1 : part));
        f.flush();
        if (i < 2) QTest::qWait(300);  // the writer's pause, not a wait for a state
    }
    f.close();
    QTRY_COMPARE_WITH_TIMEOUT(points_of_current(app_->session), 2001, 10000);
    QCOMPARE(int(app_->session.vec.plot_list.size()), plots_before + 1);
    QVERIFY2(app_->ui.boxes.empty(), qPrintable(app_->ui.box_texts().join('|')));
}

void ConveniencesTest::aReloadOfItsOwnTakesTheBarAway() {
    // The simulator run by Create Last rewrites the file and reloads it itself: the bar that
    // the rewrite brought goes, and nothing is loaded twice.
    MainWindow& m = *app_->window;
    m.reload_watcher()->set_settle_ms(kShortSettleMs);
    m.store_command(m.main_record(), "plot v(in)");
    write_tran_rawfile(raw_, 301, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(m.reload_bar() && m.reload_bar()->isVisible(), 10000);
    reload_database(m, raw_);
    QVERIFY(!m.reload_bar()->isVisible());
    const std::size_t plots = app_->session.vec.plot_list.size();
    m.reload_changed_database();
    QTest::qWait(3 * m.reload_watcher()->settle_ms());
    QCOMPARE(app_->session.vec.plot_list.size(), plots);
    QCOMPARE(points_of_current(app_->session), 301);
}

namespace {

// Drags the files onto w and drops them; whether the drag was taken.
bool drag_and_drop(QWidget* w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    AppFixture::settle();
    return drop.isAccepted();
}

}  // namespace

void ConveniencesTest::dropLoadsOnAnyWindow() {
    MainWindow& m = *app_->window;
    const QString ac = dir_->filePath("ac run.raw");
    write_ac_rawfile(ac, 51);
    PlotWindow* w = plot_window_with("plot v(in)");
    const std::size_t plots = app_->session.vec.plot_list.size();
    // A plot window takes a dropped rawfile as Load Database would.
    QVERIFY(drag_and_drop(w, {QUrl::fromLocalFile(ac)}));
    QCOMPARE(app_->session.vec.plot_list.size(), plots + 1);
    QCOMPARE(m.database_path(), ac);
    QCOMPARE(m.windowTitle(), QStringLiteral("MARVIK32 ") + ac);
    // The window dropped on shows the file; the main window is left alone.
    QCOMPARE(w->record().analysis_choice, AnalysisChoice::Ac);
    QCOMPARE(m.main_record().analysis_choice, AnalysisChoice::Transient);
    QVERIFY(m.action(MenuId::Reload)->isEnabled());
    // Two files onto the main window: both load, the last is the database.
    const QString second = dir_->filePath("second.raw");
    write_tran_rawfile(second, 11);
    QVERIFY(drag_and_drop(&m, {QUrl::fromLocalFile(raw_), QUrl::fromLocalFile(second)}));
    QCOMPARE(app_->session.vec.plot_list.size(), plots + 3);
    QCOMPARE(m.database_path(), second);
    // Something that is not a local file is not taken; a file that cannot be read says so.
    QVERIFY(!drag_and_drop(&m, {QUrl("https://example.org/run.raw")}));
    app_->ui.clear_shown();
    QVERIFY(drag_and_drop(&m, {QUrl::fromLocalFile(dir_->filePath("none.raw"))}));
    QCOMPARE(app_->ui.box_texts(), QStringList{"File open failed."});
    QCOMPARE(app_->session.vec.plot_list.size(), plots + 3);
}

void ConveniencesTest::recentDatabasesAndSettingsBetweenRuns() {
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
    app_.reset();
    app_ = std::make_unique<AppFixture>();
    MainWindow* m = app_->window.get();
    m->remember_settings();
    QVERIFY(!m->action(MenuId::RecentDatabases)->isEnabled());
    QStringList files;
    for (int i = 0; i < 10; i++) {
        files << dir_->filePath(QString("run%1.raw").arg(i));
        write_tran_rawfile(files.back(), 11);
        QVERIFY(m->load_database(files.back()));
    }
    // Loading one again puts it first without a second entry.
    QVERIFY(m->load_database(files[5]));
    AppFixture::settle();
    QStringList want{files[5], files[9], files[8], files[7],
                     files[6], files[4], files[3], files[2]};
    QCOMPARE(m->recent_files().paths(), want);
    QVERIFY(m->action(MenuId::RecentDatabases)->isEnabled());
    QMenu* recent = m->recent_menu();
    QCOMPARE(recent->actions().size(), 8);
    QCOMPARE(recent->actions()[0]->text(), "&1 " + files[5]);
    // Picking an entry loads it as Load Database does.
    app_->ui.clear_shown();
    recent->actions()[3]->trigger();
    QCOMPARE(m->database_path(), files[7]);
    // A file that is gone leaves the list with a box.
    QFile::remove(files[3]);
    app_->ui.clear_shown();
    recent->actions()[6]->trigger();
    QCOMPARE(app_->ui.boxes.size(), std::size_t(1));
    QCOMPARE(app_->ui.boxes[0].text,
             files[3] + " no longer exists; it is taken off the list of recent databases.");
    QCOMPARE(m->database_path(), files[7]);
    QCOMPARE(m->recent_files().paths().size(), 7);
    QVERIFY(!m->recent_files().paths().contains(files[3]));
    // Toolbar, font, Reload automatically and the geometry come back in the next run.
    m->toggle_toolbar();
    QFont font(QStringLiteral("DejaVu Serif"), 13);
    m->set_graph_font(font);
    m->action(MenuId::ReloadAutomatically)->setChecked(true);
    m->resize(900, 700);
    AppFixture::settle();
    const QStringList kept = m->recent_files().paths();
    const QSize size = m->size();
    m->close();
    app_.reset();
    app_ = std::make_unique<AppFixture>();
    m = app_->window.get();
    QVERIFY(!m->tool_bar());
    m->remember_settings();
    AppFixture::settle();
    QVERIFY(m->tool_bar());
    QCOMPARE(m->graph_font().family(), font.family());
    QCOMPARE(m->graph_font().pointSize(), 13);
    QVERIFY(m->action(MenuId::ReloadAutomatically)->isChecked());
    QCOMPARE(m->recent_files().paths(), kept);
    QCOMPARE(m->size(), size);
    app_->window->close();
    app_.reset();
    app_ = std::make_unique<AppFixture>();
}

void ConveniencesTest::exportPicture() {
    MainWindow& m = *app_->window;
    QVERIFY(m.action(MenuId::ExportPicture)->isEnabled());
    m.store_command(m.main_record(), "plot v(in)");
    wheel(m.main_view(), QPoint(300, 300), 240);
    const ZoomView zoom = zoom_view_of(m.main_record().graph);
    const double shown_low = m.main_record().graph.xmin;
    // Each format at the picture size of the terminal program's files, 1049 x 787.
    const QString png = dir_->filePath("graph"), svg = dir_->filePath("graph b.SVG"),
                  pdf = dir_->filePath("graph.pdf");
    for (const QString& name : {png, svg, pdf}) app_->ui.save_files.push_back(name);
    for (int i = 0; i < 3; i++) app_->menu(MenuId::ExportPicture);
    QCOMPARE(app_->ui.file_requests[0].title, QStringLiteral("Export Picture"));
    QCOMPARE(app_->ui.file_requests[0].filters, export_picture_filters());
    QVERIFY(app_->ui.boxes.empty());
    QImage image(png + ".png");
    QCOMPARE(image.size(), QSize(1049, 787));
    int ink = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 1049, 787));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    const qsizetype box = bytes.indexOf("/MediaBox");
    QVERIFY(box >= 0);
    const QByteArray media = bytes.mid(box + 9, bytes.indexOf(']', box) - box - 9);
    const QList<QByteArray> corners = media.simplified().mid(1).split(' ');
    QCOMPARE(corners.size(), 4);
    QCOMPARE(corners[2].toDouble(), 1049.0);
    QCOMPARE(corners[3].toDouble(), 787.0);
    // The window's own view, untouched.
    QVERIFY(zoom_view_of(m.main_record().graph) == zoom);
    QCOMPARE(m.main_record().graph.xmin, shown_low);
    // Another extension is refused with a box; a cancelled dialog does nothing.
    app_->ui.save_files.push_back(dir_->filePath("graph.gif"));
    app_->ui.save_files.push_back(std::nullopt);
    app_->menu(MenuId::ExportPicture);
    app_->menu(MenuId::ExportPicture);
    QCOMPARE(app_->ui.box_texts(),
             QStringList{"The picture file's name must end in .png, .svg or .pdf: " +
                         dir_->filePath("graph.gif")});
    QVERIFY(!QFile::exists(dir_->filePath("graph.gif")));
}

void ConveniencesTest::exportCsv() {
    MainWindow& m = *app_->window;
    QVERIFY(m.action(MenuId::ExportCsv)->isEnabled());
    QCOMPARE(m.action(MenuId::ExportCsv)->text(), QStringLiteral("Export CS&V..."));
    // Before anything is drawn there is no graph: one box, no file.
    const QString early = dir_->filePath("early.csv");
    app_->ui.save_files.push_back(early);
    app_->menu(MenuId::ExportCsv);
    QCOMPARE(app_->ui.box_texts(), QStringList{"Error: no graph to write.\n"});
    QVERIFY(!QFile::exists(early));
    app_->ui.clear_shown();

    // The graph of the current window, whatever the main window shows; the suffix is added.
    m.store_command(m.main_record(), "plot v(in)");
    PlotWindow* w = plot_window_with("plot v(out) v(in)");
    AppFixture::settle();
    QVERIFY(m.current_record().graph.last_graph_id == w->record().graph.last_graph_id);
    app_->ui.save_files.push_back(dir_->filePath("out"));
    app_->menu(MenuId::ExportCsv);
    QCOMPARE(app_->ui.file_requests.back().title, QStringLiteral("Export CSV"));
    QCOMPARE(app_->ui.file_requests.back().filters, QStringList{"CSV files (*.csv)"});
    QCOMPARE(app_->ui.file_requests.back().default_suffix, QStringLiteral("csv"));
    QVERIFY(app_->ui.boxes.empty());
    QFile f(dir_->filePath("out.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 1 + 201 + 1);  // header, the points, nothing after the last CR LF
    QCOMPARE(lines[0], QByteArray("time [S],v(out) [V],v(in) [V]\r"));
    for (int i : {1, 137}) {
        const QList<QByteArray> row = lines[1 + i].trimmed().split(',');
        QCOMPARE(row.size(), 3);
        const double t = 2e-3 * i / 200, v = std::sin(2 * kPi * 1000 * t);
        near(row[0].toDouble(), t);
        near(row[1].toDouble(), 0.5 * v);
        near(row[2].toDouble(), v);
    }
    QVERIFY(lines.back().isEmpty());

    // A cancelled dialog writes nothing and says nothing.
    app_->ui.save_files.push_back(std::nullopt);
    app_->menu(MenuId::ExportCsv);
    QVERIFY(app_->ui.boxes.empty());
    QCOMPARE(QDir(dir_->path()).entryList({"*.csv"}), QStringList{"out.csv"});
}

void ConveniencesTest::lockToPlot() {
    MainWindow& m = *app_->window;
    PlotWindow* w = plot_window_with("plot v(in) v(out)");
    AppFixture::settle();
    GraphView* v = w->view();
    const GraphWindow& g = w->record().graph;
    QCOMPARE(v->size(), QSize(1049, 787));
    app_->menu(MenuId::ShowCoordinates);
    CoordinatesDialog* box = m.coordinate_box();
    QVERIFY(box);
    QCheckBox* lock = box->findChild<QCheckBox*>(control_name(ControlId::LockToPlot));
    QLabel* curve = box->findChild<QLabel*>("LockedCurve");
    QVERIFY(lock && curve);
    QVERIFY(lock->isEnabled());
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // On the box's indicator: the check box is as wide as the dialog, its middle past the text.
    const QPoint tick(8, lock->height() / 2);
    QTest::mouseClick(lock, Qt::LeftButton, {}, tick);
    QVERIFY(lock->isChecked());
    auto field = [&](ControlId id) { return box->findChild<QLineEdit*>(control_name(id))->text(); };
    // The pixel over a data point (one-to-one: pixel x = logical + 26, y = 768 - logical).
    auto pixel = [&](double x, double y) {
        const ViewportBounds& vp = g.viewport;
        return QPoint(26 + int(std::lround(vp.left + (x - g.xmin) / (g.xmax - g.xmin) *
                                                         (vp.right - vp.left))),
                      768 - int(std::lround(vp.bottom + (y - g.ymin) / (g.ymax - g.ymin) *
                                                            (vp.top - vp.bottom))));
    };
    auto hover = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
    };
    // Points are 1e-5 s apart. Just off v(in)'s crest (index 25, t = 0.25 ms, value 1) the
    // read-out shows the crest; just off v(out)'s trough (index 75, -0.5) that one. (Further
    // off, a neighbour on the flank can lie nearer on the graph.)
    const QPoint near_crest = pixel(2.51e-4, 0.99), near_trough = pixel(7.49e-4, -0.49);
    hover(near_crest);
    QCOMPARE(field(ControlId::CoordinateX), QStringLiteral("2.500000e-04"));
    QCOMPARE(field(ControlId::CoordinateY), QStringLiteral("1.000000e+00"));
    QCOMPARE(curve->text(), QStringLiteral("v(in)"));
    hover(near_trough);
    QCOMPARE(field(ControlId::CoordinateX), QStringLiteral("7.500000e-04"));
    QCOMPARE(field(ControlId::CoordinateY), QStringLiteral("-5.000000e-01"));
    QCOMPARE(curve->text(), QStringLiteral("v(out)"));
    // Presses take the locked points: the differences are the data's own.
    m.set_first_click();
    for (QPoint p : {near_crest, near_trough}) {
        QTest::mousePress(v, Qt::RightButton, {}, p);
        QTest::mouseRelease(v, Qt::RightButton, {}, p);
    }
    QCOMPARE(field(ControlId::CoordinateDx), QStringLiteral("5.000000e-04"));
    QCOMPARE(field(ControlId::CoordinateDy), QStringLiteral("-1.500000e+00"));
    // The two locked points are marked on the graph at the data points themselves (within
    // the rounding of the one-to-one mapping), and a new picture takes the marks away.
    QCOMPARE(v->cursor_marks().size(), std::size_t(2));
    const QPoint crest = pixel(2.5e-4, 1.0), trough = pixel(7.5e-4, -0.5);
    QVERIFY(std::fabs(v->cursor_marks()[0].x() - crest.x()) <= 1.0);
    QVERIFY(std::fabs(v->cursor_marks()[0].y() - crest.y()) <= 1.0);
    QVERIFY(std::fabs(v->cursor_marks()[1].x() - trough.x()) <= 1.0);
    QVERIFY(std::fabs(v->cursor_marks()[1].y() - trough.y()) <= 1.0);
    v->set_picture(v->picture());
    QVERIFY(v->cursor_marks().empty());
    // Unticked, the read-out is the mouse's own again and no curve is named.
    QTest::mouseClick(lock, Qt::LeftButton, {}, tick);
    QVERIFY(!lock->isChecked());
    QVERIFY(curve->text().isEmpty());
    hover(near_crest);
    QVERIFY2(field(ControlId::CoordinateY) != QStringLiteral("1.000000e+00") &&
                 std::fabs(field(ControlId::CoordinateY).toDouble() - 0.99) < 0.01,
             qPrintable(field(ControlId::CoordinateY)));
}

QTEST_MAIN(ConveniencesTest)
#include "qt_conveniences_test.moc"
