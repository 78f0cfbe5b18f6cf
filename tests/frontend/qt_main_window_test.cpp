// The main window and plot windows: the menu, the toolbar, help mode, storing and running
// lines, the db check, plot windows and their records, rubber-band zoom and double clicks,
// reports gathered per command line, and the prompt box for missing arguments and $<.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "frontend/dialogs/axis_limits_dialog.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/routing/message_pane.h"
#include "frontend/support/scripted_interaction.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/cursor_dock.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/help_window.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/signal_dock.h"
#include "frontend/windows/tool_bar.h"
#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"

namespace {

const QString kRawfile = QStringLiteral(MARVIK_SOURCE_DIR "/examples/rc-filter.raw");

struct Item {
    int id;
    const char* menu;
    const char* text;
    const char* shortcut;
    bool enabled;
};
const Item kItems[] = {
    {103, "&File", "&Load Database...", "Ctrl+O", true},
    {159, "&File", "&Reload && Re-execute", "F5", false},
    {133, "&File", "Create &Last && Re-execute", "", false},
    {129, "&File", "&Create Korva Database", "", true},
    {132, "&File", "&Save As...", "", false},
    {4302, "&File", "Save Sessio&n...", "", true},
    {4303, "&File", "Open Sess&ion...", "", true},
    {111, "&File", "&Print...", "Ctrl+P", false},
    {4003, "&File", "&Export Picture...", "", false},
    {4004, "&File", "Export CS&V...", "", false},
    {4001, "&File", "Recent &Databases", "", false},
    {131, "&File", "E&xit", "Ctrl+Q", true},
    {155, "&Edit", "Cu&t", "Shift+Del", false},
    {156, "&Edit", "&Copy", "Ctrl+Ins; Ctrl+C", false},
    {157, "&Edit", "&Paste", "Shift+Ins", false},
    {158, "&Edit", "&Delete", "Del", false},
    {118, "&Plot", "&Plot Command...", "", false},
    {108, "&Plot", "&Command line...", "", true},
    {4122, "&Plot", "Compare with Previous &Run", "", false},
    {119, "&Analysis", "&Analysis...", "", false},
    {122, "&Analysis", "&Fourier...", "", false},
    {4301, "&Analysis", "FF&T...", "", false},
    {4105, "&Analysis", "&Measure...", "", false},
    {121, "&Analysis", "&Display vectors", "", false},
    {125, "&Options", "Choose &Font...", "", true},
    {160, "&Options", "&Toggle Toolbar", "", true},
    {124, "&Options", "&Choose Color...", "", false},
    {4002, "&Options", "Reload &automatically", "", true},
    {4005, "&Options", "&Modern Graph Style", "", true},
    {4007, "&Options", "Report in Message &Boxes", "", true},
    {4124, "&Options", "Runs &Kept per File...", "", true},
    {113, "A&xis", "&Show Coordinates...", "", true},
    {115, "A&xis", "A&xis Limits...", "", false},
    {4101, "A&xis", "&Cursors", "", false},
    {4009, "A&xis", "Zoom &Fit", "Ctrl+0", false},
    {4010, "A&xis", "Zoom &Back", "Alt+Left", false},
    {4011, "A&xis", "Zoom F&orward", "Alt+Right", false},
    {4012, "A&xis", "Zoom &In", "Ctrl++; Ctrl+=", false},
    {4013, "A&xis", "Zoom O&ut", "Ctrl+-", false},
    {120, "&Window", "New Plot &Window", "", true},
    {4121, "&Window", "Add &Pane", "", false},
    {4201, "&Window", "&Tile", "", true},
    {4202, "&Window", "Close &All", "", true},
    {4123, "&Window", "&Runs", "", true},
    {4006, "&Window", "&Messages", "", true},
    {4102, "&Window", "&Signals", "", true},
    {4008, "&Window", "C&onsole", "Ctrl+L", true},
    {100, "&Help", "&Index", "", true},
    {102, "&Help", "&About Marvik...", "", true},
};

double number(Session& s, const char* name) {
    double v = 0;
    cp_getvar(s, name, VAR_REAL, &v);
    return v;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void menuTextsIdsAndGrayStates();
    void loadEnablesItemsAndSetsCaption();
    void toolbarGroupsNumbersAndLogicalHeight();
    void clientSizeFollowsTheLogicalPicture();
    void helpMode();
    void escapeAndStopEndALongLine();
    void dbCheck();
    void onlyPlotLinesRunAgain();
    void linesTooLongAndUnfinishedBlocks();
    void newPlotWindowHasItsOwnRecord();
    void rubberBandZoomValues();
    void exposeAndBandOnlyBlit();
    void doubleClicksShowTheWholeGraph();
    void reportsGoToTheRunningRecord();
    void promptForMissingArgumentAndInputLine();
    void coordinateBoxOneAtATime();
    void coordinateReadOutValues();
    void readOutFollowsTheWindowsOwnFlags();
    void axisLimitsZoomTheCurrentWindow();
    void quitAndHelpCommands();
    void modernGraphStyleItem();
    void modernGraphStyleBetweenRuns();
    void cursorsOverTheCachedPicture();
    void signalBrowserAddsToTheCurrentLine();

  private:
    // Loads the bundled rawfile; the box listing its plots has been shown and forgotten.
    void load() {
        QVERIFY(main_->load_database(kRawfile));
        QTest::qWait(1);
        ui_->clear_shown();
    }
    PlotWindow* plot_window_with(const std::string& line);
    // Lays out w's last graph by hand: viewport logical (80, 48)-(1000, 700), the given limits.
    static void set_graph(GraphWindow& g, GridType grid, double xmin, double xmax, double ymin,
                          double ymax);
    void drag(GraphView* v, QPoint from, QPoint to);

    std::unique_ptr<Session> session_;
    std::unique_ptr<ScriptedInteraction> ui_;
    std::unique_ptr<MainWindow> main_;
};

void MainWindowTest::init() {
    session_ = std::make_unique<Session>();
    ui_ = std::make_unique<ScriptedInteraction>();
    main_ = std::make_unique<MainWindow>(*session_, *ui_);
    main_->show();
    main_->start_interpreter();
}

void MainWindowTest::cleanup() {
    main_.reset();
    ui_.reset();
    session_.reset();
}

PlotWindow* MainWindowTest::plot_window_with(const std::string& line) {
    main_->new_plot_window();
    PlotWindow* w = main_->plot_windows().back();
    w->resize(1049, 787);
    QApplication::processEvents();
    main_->store_command(w->record(), line);
    return w;
}

void MainWindowTest::set_graph(GraphWindow& g, GridType grid, double xmin, double xmax, double ymin,
                               double ymax) {
    g.viewport = {80, 48, 1000, 700};
    g.grid_type = grid;
    g.xmin = xmin;
    g.xmax = xmax;
    g.ymin = ymin;
    g.ymax = ymax;
    g.x_decades = xmin > 0 ? std::log10(xmax / xmin) : 0;
}

void MainWindowTest::drag(GraphView* v, QPoint from, QPoint to) {
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QTest::mouseMove(v, (from + to) / 2);
    QTest::mouseMove(v, to);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
}

void MainWindowTest::menuTextsIdsAndGrayStates() {
    QCOMPARE(main_->objectName(), QStringLiteral("MARVIK32"));
    QCOMPARE(main_->windowTitle(), QStringLiteral("MARVIK32"));
    QStringList titles;
    for (QAction* m : main_->menuBar()->actions()) titles << m->text();
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Plot", "&Analysis", "&Options", "A&xis",
                                  "&Window", "&Help"}));
    int i = 0;
    for (QAction* m : main_->menuBar()->actions()) {
        for (QAction* a : m->menu()->actions()) {
            QVERIFY(i < int(std::size(kItems)));
            const Item& it = kItems[i++];
            QCOMPARE(m->text(), QString(it.menu));
            QCOMPARE(a->data().toInt(), it.id);
            QCOMPARE(a->text(), QString(it.text));
            QCOMPARE(a->isEnabled(), it.enabled);
            // The menu's own shortcut first, then the standard one beside it.
            QCOMPARE(QKeySequence::listToString(a->shortcuts()),
                     QKeySequence::listToString(QKeySequence::listFromString(
                         QString(it.shortcut).replace("Ins", "Insert"))));
            QCOMPARE(main_->action(static_cast<MenuId>(it.id)), a);
        }
    }
    QCOMPARE(i, int(std::size(kItems)));
    // Display vectors runs "display" once, without storing it.
    load();
    main_->command(MenuId::DisplayVectors);
    QCOMPARE(main_->main_record().command, std::string());
}

void MainWindowTest::loadEnablesItemsAndSetsCaption() {
    QVERIFY(!main_->load_database(QStringLiteral("/nonexistent/none.raw")));
    QCOMPARE(main_->windowTitle(), QStringLiteral("MARVIK32"));
    QVERIFY(!main_->action(MenuId::PlotCommand)->isEnabled());
    load();
    QCOMPARE(main_->windowTitle(), QStringLiteral("MARVIK32 ") + kRawfile);
    for (MenuId id :
         {MenuId::Reload, MenuId::SaveAs, MenuId::Print, MenuId::Analysis, MenuId::PlotCommand,
          MenuId::Fourier, MenuId::DisplayVectors, MenuId::Copy, MenuId::AxisLimits,
          MenuId::CreateLast, MenuId::ExportPicture, MenuId::ExportCsv})
        QVERIFY2(main_->action(id)->isEnabled(), qPrintable(QString::number(static_cast<int>(id))));
    for (MenuId id : {MenuId::Cut, MenuId::Paste, MenuId::Delete, MenuId::ChooseColor})
        QVERIFY(!main_->action(id)->isEnabled());
    // The last plot of the file is an AC sweep: painting now selects AC plots.
    QCOMPARE(main_->main_record().analysis_choice, AnalysisChoice::Ac);
    QCOMPARE(main_->database_path(), kRawfile);
}

void MainWindowTest::toolbarGroupsNumbersAndLogicalHeight() {
    QCOMPARE(main_->logical_height(), 768);
    main_->command(MenuId::ToggleToolbar);
    ToolBar* bar = main_->tool_bar();
    QVERIFY(bar);
    QVERIFY(main_->action(MenuId::ToggleToolbar)->isChecked());
    QCOMPARE(main_->logical_height(), 868);
    QCOMPARE(bar->width(), main_->main_view()->width());
    QTest::mouseClick(bar->button(1003), Qt::LeftButton);
    QCOMPARE(bar->number_field()->text(), QStringLiteral("3"));
    QTest::mouseClick(bar->button(1010), Qt::LeftButton);
    QCOMPARE(bar->number_field()->text(), QStringLiteral("10"));
    QCOMPARE(bar->pressed(1011), 0);
    QTest::mouseClick(bar->button(1012), Qt::LeftButton);
    QTest::mouseClick(bar->button(3004), Qt::LeftButton);
    QCOMPARE(bar->pressed(1011), 1012);
    QCOMPARE(bar->pressed(3001), 3004);
    // The open button is Load Database (its dialog, cancelled here).
    ui_->open_files.push_back(std::nullopt);
    QTest::mouseClick(bar->button(1011), Qt::LeftButton);
    QCOMPARE(bar->pressed(1011), 1011);
    QCOMPARE(bar->pressed(3001), 3004);
    QCOMPARE(ui_->file_requests.back().title, QStringLiteral("Open a File"));
    QCOMPARE(bar->button(3010)->toolTip(), QStringLiteral("Show Coordinates"));
    // A grid button draws the window's plot line again with its grid.
    load();
    WindowRecord& r = main_->main_record();
    r.analysis_choice = AnalysisChoice::Ac;
    main_->store_command(r, "plot mag(v(out))");
    QTest::mouseClick(bar->button(3002), Qt::LeftButton);
    QCOMPARE(r.command, std::string("plot mag(v(out)) loglog"));
    QCOMPARE(r.graph.grid_type, GridType::LogLog);
    QVERIFY(bar->button(1016));
    QCOMPARE(bar->button(1016)->text(), QStringLiteral("Clear"));
    // 3009 opens the help's contents.
    QTest::mouseClick(bar->button(3009), Qt::LeftButton);
    QVERIFY(main_->help_window() && main_->help_window()->isVisible());
    main_->command(MenuId::ToggleToolbar);
    QVERIFY(!main_->tool_bar());
    QVERIFY(!main_->action(MenuId::ToggleToolbar)->isChecked());
    QCOMPARE(main_->logical_height(), 768);
}

void MainWindowTest::clientSizeFollowsTheLogicalPicture() {
    struct Case {
        bool toolbar;
        QSize room, client;
    };
    const Case cases[] = {
        {false, QSize(), QSize(1049, 787)},           {true, QSize(), QSize(1049, 889)},
        {false, QSize(1600, 1100), QSize(1049, 787)}, {true, QSize(1600, 1100), QSize(1049, 889)},
        {true, QSize(1600, 850), QSize(1049, 850)},   {false, QSize(1000, 700), QSize(1000, 700)},
    };
    for (const Case& c : cases) QCOMPARE(main_client_size(c.toolbar, c.room), c.client);
    // The window comes up at that size as far as its screen allows, and follows the toolbar.
    const QSize room = main_->screen()->availableGeometry().size() -
                       QSize(16, 48 + main_->menuBar()->sizeHint().height());
    QApplication::processEvents();
    QCOMPARE(main_->main_view()->size(), main_client_size(false, room));
    main_->command(MenuId::ToggleToolbar);
    QApplication::processEvents();
    QCOMPARE(main_->main_view()->size(), main_client_size(true, room));
    QCOMPARE(main_->tool_bar()->width(), main_->main_view()->width());
    main_->command(MenuId::ToggleToolbar);
    QApplication::processEvents();
    QCOMPARE(main_->main_view()->size(), main_client_size(false, room));
    // A size the user chose stays.
    main_->resize(700, 500);
    QApplication::processEvents();
    const QSize chosen = main_->main_view()->size();
    main_->command(MenuId::ToggleToolbar);
    QApplication::processEvents();
    QCOMPARE(main_->main_view()->size(), chosen);
    QCOMPARE(main_->tool_bar()->width(), chosen.width());
}

void MainWindowTest::helpMode() {
    QTest::keyClick(main_.get(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(main_->help_mode());
    main_->command(MenuId::NewPlotWindow);
    QCOMPARE(ui_->box_texts(), QStringList{"Help not available for Help Menu item"});
    QCOMPARE(ui_->boxes.back().title, QStringLiteral("MARVIK32"));
    QCOMPARE(ui_->boxes.back().icon, BoxIcon::None);
    // One answer ends help mode (it once stayed on, and every later item only said so).
    QVERIFY(!main_->help_mode());
    QVERIFY(main_->plot_windows().empty());  // the item did not run
    QTest::keyClick(main_.get(), Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(main_.get(), Qt::Key_Escape);
    QVERIFY(!main_->help_mode());
    // Exit in help mode shows its context instead of closing.
    QTest::keyClick(main_.get(), Qt::Key_F1, Qt::ShiftModifier);
    main_->command(MenuId::Exit);
    QVERIFY(!main_->help_mode());
    QVERIFY(main_->isVisible());
    QVERIFY(main_->help_window()->isVisible());
    QVERIFY(main_->help_window()->toPlainText().contains("Leaving the program"));
}

void MainWindowTest::escapeAndStopEndALongLine() {
    // An endless loop run from the window: Escape, or a click on Stop, typed while it runs
    // (posted now, taken in by the line) ends it with "Interrupted". A pass budget stands
    // guard, so a line that cannot be stopped fails here instead of running for ever.
    QTemporaryDir dir;
    QFile script(dir.filePath("loop.mvk"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("* endless\nwhile 1\nlet a = a + 1\nend\n");
    script.close();
    auto* stop = main_->findChild<QAbstractButton*>("StopButton");
    QVERIFY(stop);
    QTRY_VERIFY(!stop->isEnabled());
    const std::string source = "source " + dir.filePath("loop.mvk").toStdString();
    for (bool by_escape : {true, false}) {
        qInfo() << (by_escape ? "Escape" : "Stop");
        ui_->clear_shown();
        main_->run_line_now("let a = 0");
        session_->cp.run_budget = 5000000;
        if (by_escape)
            QCoreApplication::postEvent(
                main_.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        else
            QMetaObject::invokeMethod(stop, "click", Qt::QueuedConnection);
        main_->run_line_now(source);
        const long left = session_->cp.run_budget;
        session_->cp.run_budget = -1;
        QVERIFY2(left > 0, "the loop ran out of its budget: nothing stopped it");
        QVERIFY(left < 5000000);  // it ran before it stopped
        const QString said = main_->messages()->pane()->shown_text() + ui_->box_texts().join("");
        QVERIFY2(said.contains("Interrupted"), qPrintable(said));
        // The flag is cleared: the next line runs, and Stop goes back to rest.
        main_->run_line_now("set b = 7");
        QCOMPARE(number(*session_, "b"), 7.0);
        QTRY_VERIFY(!stop->isEnabled());
    }
}

void MainWindowTest::dbCheck() {
    struct Case {
        const char* line;
        bool calls;
    };
    const Case cases[] = {
        {"plot db(v(out))", true},   {"plot DB (v(out))", true}, {"plot Log(v(out))", true},
        {"plot v(feedback)", false}, {"plot dbus", false},       {"plot mydb(x)", false},
        {"plot vdb(x) db", false},   {"plot 2*log (x)", true},
    };
    for (const Case& c : cases) QCOMPARE(line_calls_db_or_log(c.line), c.calls);

    load();
    WindowRecord& r = main_->main_record();
    r.analysis_choice = AnalysisChoice::Transient;
    main_->store_command(r, "plot db(v(out))");
    QTest::qWait(1);
    QCOMPARE(ui_->box_texts(), QStringList{"db allowed only in AC analysis"});
    QCOMPARE(ui_->boxes.back().title, QStringLiteral("Error"));
    QCOMPARE(ui_->boxes.back().icon, BoxIcon::Error);
    QVERIFY(!r.graph.flags.run_on_paint);
    ui_->clear_shown();
    ui_->expect_no_boxes = true;
    // A vector whose name begins with "db" is no call of db.
    main_->run_line_now("set curplot = tran1");
    main_->run_line_now("let dbus = v(out)");
    main_->store_command(r, "plot dbus");
    QVERIFY(r.graph.flags.run_on_paint);
    QCOMPARE(r.graph.grid_type, GridType::Linear);
    r.analysis_choice = AnalysisChoice::Ac;
    main_->store_command(r, "plot db(v(out))");
    QTest::qWait(1);
    QVERIFY(r.graph.flags.run_on_paint);
    QCOMPARE(r.graph.grid_type, GridType::XLog);
    ui_->expect_no_boxes = false;
}

void MainWindowTest::onlyPlotLinesRunAgain() {
    load();
    WindowRecord& r = main_->main_record();
    main_->store_command(r, "plot v(out)");
    main_->run_line_now("set k = 0");
    main_->run_line_now("let k = 0");
    main_->store_command(r, "let k = k + 1");
    QCOMPARE(r.command, std::string("plot v(out)"));
    QCOMPARE(session_->vec.current_plot->short_name.substr(0, 2), std::string("ac"));
    main_->repaint(r);
    main_->repaint(r);
    main_->run_line_now("let kk = k");
    Vector* k = vec_lookup(*session_, "k");
    QVERIFY(k);
    QCOMPARE(k->real_data.at(0), 1.0);
}

void MainWindowTest::linesTooLongAndUnfinishedBlocks() {
    QTest::qWait(1);
    ui_->clear_shown();
    WindowRecord& r = main_->main_record();
    QVERIFY(!main_->store_command(r, std::string(512, 'x')));
    QCOMPARE(ui_->boxes.size(), std::size_t(1));
    QVERIFY(main_->store_command(r, "plot " + std::string(506, 'x')));  // 511: kept whole
    QCOMPARE(r.command.size(), std::size_t(511));
    QTest::qWait(1);
    ui_->clear_shown();
    main_->store_command(r, "while 1");
    QTest::qWait(1);
    QCOMPARE(ui_->box_texts(), QStringList{"Error: unfinished control structure dropped\n"});
    QCOMPARE(cp_prompt_text(*session_), std::string("-> "));
}

void MainWindowTest::newPlotWindowHasItsOwnRecord() {
    load();
    WindowRecord& m = main_->main_record();
    main_->store_command(m, "plot mag(v(out))");
    QVERIFY(m.graph.flags.run_on_paint);
    main_->new_plot_window();
    QCOMPARE(main_->plot_windows().size(), std::size_t(1));
    PlotWindow* w = main_->plot_windows()[0];
    WindowRecord& r = w->record();
    QCOMPARE(&main_->current_record(), &r);
    QCOMPARE(r.link, static_cast<WinListNode*>(&m));
    QCOMPARE(r.analysis_choice, m.analysis_choice);
    QCOMPARE(r.graph.xmin, m.graph.xmin);
    QCOMPARE(r.graph.xmax, m.graph.xmax);
    QCOMPARE(r.graph.x_decades, m.graph.x_decades);
    QVERIFY(r.command.empty());
    QVERIFY(m.graph.flags.run_on_paint);  // the main window keeps its line running
    main_->store_command(r, "plot ph(v(out))");
    QCOMPARE(w->windowTitle(), QStringLiteral("plot window 2: plot ph(v(out))"));
    QCOMPARE(m.command, std::string("plot mag(v(out))"));
    main_->new_plot_window();
    QCOMPARE(main_->plot_windows().size(), std::size_t(2));
    w->close();
    QApplication::processEvents();
    QCOMPARE(main_->plot_windows().size(), std::size_t(1));
    QVERIFY(&main_->current_record() != &r);
}

void MainWindowTest::rubberBandZoomValues() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    QCOMPARE(v->size(), QSize(1049, 787));
    // One-to-one mapping: logical x = pixel x - 26, logical y = 768 - pixel y. The band from
    // pixel (126, 100) to (526, 500) is logical x 100..500, y 268..668.
    struct Case {
        GridType grid;
        double xmin, xmax, ymin, ymax;
        double xlow, xhigh, ylow, yhigh;
    };
    const Case cases[] = {
        {GridType::Linear, 0, 2e-3, -1, 1,       //
         20.0 / 920 * 2e-3, 420.0 / 920 * 2e-3,  //
         -1 + 220.0 / 652 * 2, -1 + 620.0 / 652 * 2},
        {GridType::XLog, 10, 1e6, -1, 1,  //
         10 * std::pow(10, 20.0 * 5 / 920), 10 * std::pow(10, 420.0 * 5 / 920),
         -1 + 220.0 / 652 * 2, -1 + 620.0 / 652 * 2},
        {GridType::YLog, 0, 2e-3, 1e-3, 10,      //
         20.0 / 920 * 2e-3, 420.0 / 920 * 2e-3,  //
         1e-3 * std::pow(10, 220.0 / 652 * 4), 1e-3 * std::pow(10, 620.0 / 652 * 4)},
    };
    for (const Case& c : cases) {
        GraphWindow& g = w->record().graph;
        g.zoomed = false;
        g.viewport = {80, 48, 1000, 700};
        g.grid_type = c.grid;
        g.xmin = c.xmin;
        g.xmax = c.xmax;
        g.ymin = c.ymin;
        g.ymax = c.ymax;
        g.x_decades = c.xmin > 0 ? std::log10(c.xmax / c.xmin) : 0;
        // Zooming keeps the limits it set; the repaint draws with them.
        drag(v, QPoint(526, 500), QPoint(126, 100));
        QVERIFY(g.zoomed);
        QVERIFY(std::fabs(g.zoom_xlow - c.xlow) <= 1e-9 * std::fabs(c.xlow));
        QVERIFY(std::fabs(g.zoom_xhigh - c.xhigh) <= 1e-9 * std::fabs(c.xhigh));
        QVERIFY(std::fabs(g.zoom_ylow - c.ylow) <= 1e-9 * std::fabs(c.ylow));
        QVERIFY(std::fabs(g.zoom_yhigh - c.yhigh) <= 1e-9 * std::fabs(c.yhigh));
    }
    // A band with one side of zero length only repaints: the zoom flag stays as it was.
    GraphWindow& g = w->record().graph;
    g.zoomed = false;
    drag(v, QPoint(200, 100), QPoint(200, 400));
    QVERIFY(!g.zoomed);
}

void MainWindowTest::exposeAndBandOnlyBlit() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    const long runs = main_->picture_runs();
    const QImage before = v->picture();
    v->repaint();
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(200, 200));
    for (int i = 0; i < 20; i++) {
        QTest::mouseMove(v, QPoint(210 + 10 * i, 220 + 5 * i));
        v->repaint();
    }
    QCOMPARE(main_->picture_runs(), runs);
    QCOMPARE(v->picture(), before);
    // The band is drawn over the picture on screen, not into it.
    QImage shown = v->grab().toImage().convertToFormat(before.format());
    QVERIFY(shown != before);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(400, 320));
    QCOMPARE(main_->picture_runs(), runs + 1);
    QVERIFY(v->picture() != before);
}

void MainWindowTest::doubleClicksShowTheWholeGraph() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    GraphWindow& g = w->record().graph;
    const double full_low = g.zoom_xlow, full_high = g.zoom_xhigh;
    drag(v, QPoint(300, 200), QPoint(600, 500));
    QVERIFY(g.zoomed);
    QVERIFY(g.zoom_xlow > full_low);
    QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(400, 300));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!g.zoomed);
    QCOMPARE(g.zoom_xlow, full_low);
    QCOMPARE(g.zoom_xhigh, full_high);
    drag(v, QPoint(300, 200), QPoint(600, 500));
    QVERIFY(g.zoomed);
    QTest::mouseDClick(v, Qt::RightButton, {}, QPoint(400, 300));
    QVERIFY(!g.zoomed);
    QCOMPARE(g.zoom_xlow, full_low);
    // Without a running line a drag does nothing.
    g.flags.run_on_paint = false;
    drag(v, QPoint(300, 200), QPoint(600, 500));
    QVERIFY(!g.zoomed);
}

void MainWindowTest::reportsGoToTheRunningRecord() {
    load();
    WindowRecord& m = main_->main_record();
    main_->store_command(m, "plot v(out)");
    PlotWindow* w = plot_window_with("plot v(out)");
    WindowRecord& r = w->record();
    QTest::qWait(1);
    ui_->clear_shown();
    // A failing line of the plot window leaves the main window's flags alone.
    main_->store_command(r, "plot nosuch");
    QTest::qWait(1);
    QVERIFY(!r.graph.flags.run_on_paint);
    QVERIFY(r.graph.flags.error_seen);
    QVERIFY(m.graph.flags.run_on_paint);
    QVERIFY(!m.graph.flags.error_seen);
    QCOMPARE(ui_->boxes.size(), std::size_t(1));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Warning);
    QCOMPARE(ui_->boxes[0].title, QString());
    QCOMPARE(ui_->boxes[0].parent, static_cast<QWidget*>(main_.get()));
    // A menu item's own line changes no record's flags; its reports make one box.
    ui_->clear_shown();
    main_->run_line_now("let = 1; let = 2; let = 2");
    QTest::qWait(1);
    QCOMPARE(ui_->boxes.size(), std::size_t(1));
    QVERIFY(m.graph.flags.run_on_paint);
    // A repaint that says what it said last time says nothing.
    main_->store_command(r, "plot v(out) xl 1 1");
    QTest::qWait(1);
    ui_->clear_shown();
    r.graph.flags.run_on_paint = true;
    main_->repaint(r);
    QTest::qWait(1);
    const std::size_t after_repaint = ui_->boxes.size();
    main_->repaint(r);
    main_->repaint(r);
    QTest::qWait(1);
    QCOMPARE(ui_->boxes.size(), after_repaint);
}

void MainWindowTest::promptForMissingArgumentAndInputLine() {
    load();
    WindowRecord& m = main_->main_record();
    ui_->prompts.push_back(QStringLiteral("v(out)"));
    main_->store_command(m, "plot");
    QCOMPARE(ui_->prompts_shown.size(), std::size_t(1));
    QCOMPARE(ui_->prompts_shown[0].question, QStringLiteral("which variable?"));
    QCOMPARE(m.graph.grid_type, GridType::XLog);  // the answer was plotted
    // The prompt box stops the line from running again and stops tracking.
    QVERIFY(!m.graph.flags.run_on_paint);
    QVERIFY(m.graph.flags.error_seen);
    // $< asks through the prompt box; Cancel gives EOF.
    ui_->prompts.push_back(QStringLiteral("hello"));
    ui_->prompts.push_back(std::nullopt);
    main_->run_line_now("set a = $<");
    main_->run_line_now("set b = $<");
    std::string a, b;
    QVERIFY(cp_getvar(*session_, "a", VAR_STRING, &a));
    QVERIFY(cp_getvar(*session_, "b", VAR_STRING, &b));
    QCOMPARE(a, std::string("hello"));
    QCOMPARE(b, std::string("EOF"));
    QCOMPARE(ui_->prompts_shown.at(2).previous, QStringLiteral("hello"));
    (void)number;
}

namespace {

QString shown_field(CoordinatesDialog* box, ControlId id) {
    QLineEdit* f = box->findChild<QLineEdit*>(control_name(id));
    return f ? f->text() : QStringLiteral("(no field %1)").arg(control_name(id));
}

// X, Y, dX, dY, Slope, Freq as the box shows them.
QStringList shown_fields(CoordinatesDialog* box) {
    QStringList out;
    for (ControlId id :
         {ControlId::CoordinateX, ControlId::CoordinateY, ControlId::CoordinateDx,
          ControlId::CoordinateDy, ControlId::CoordinateSlope, ControlId::CoordinateFreq})
        out << shown_field(box, id);
    return out;
}

// A move without a button, straight to the view: QTest's moves go to whatever top-level window
// lies under the cursor, and the coordinate box may be that one.
void hover(QWidget* v, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
}

void right_click(GraphView* v, QPoint p) {
    QTest::mousePress(v, Qt::RightButton, {}, p);
    QTest::mouseRelease(v, Qt::RightButton, {}, p);
}

}  // namespace

void MainWindowTest::coordinateBoxOneAtATime() {
    QAction* item = main_->action(MenuId::ShowCoordinates);
    QVERIFY(item && item->isEnabled());
    item->trigger();
    CoordinatesDialog* box = main_->coordinate_box();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->parentWidget(), static_cast<QWidget*>(main_.get()));
    QVERIFY(ui_->boxes.empty());
    // The main window still takes commands while the box is open.
    main_->run_line_now("let = 1");
    item->trigger();
    QCOMPARE(main_->coordinate_box(), box);
    QCOMPARE(ui_->box_texts().last(), QStringLiteral("The X/Y Cursor Dialog Box Exists."));
    QCOMPARE(ui_->boxes.back().icon, BoxIcon::Warning);
    QCOMPARE(ui_->boxes.back().title, QString());
    // Its Cancel closes it; item 113 then opens a new one without a word.
    QTest::mouseClick(box->findChild<QPushButton*>(control_name(ControlId::Cancel)),
                      Qt::LeftButton);
    QTRY_VERIFY(!main_->coordinate_box_open());
    ui_->clear_shown();
    item->trigger();
    QVERIFY(main_->coordinate_box() && main_->coordinate_box()->isVisible());
    QVERIFY(ui_->boxes.empty());
}

void MainWindowTest::coordinateReadOutValues() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    QCOMPARE(v->size(), QSize(1049, 787));
    main_->command(MenuId::ShowCoordinates);
    CoordinatesDialog* box = main_->coordinate_box();
    QVERIFY(box);
    // One-to-one mapping: pixel (126, 100) is logical (100, 668), pixel (526, 500) logical
    // (500, 268). Inside the viewport (80, 48)-(1000, 700) these are the fractions 20/920 and
    // 420/920 across, 620/652 and 220/652 up.
    struct Case {
        GridType grid;
        double ymin, ymax;
        QStringList moved;   // X, Y after a move to (126, 100)
        QStringList first;   // after the first right click at (526, 500)
        QStringList second;  // after the second at (126, 100)
    };
    const Case cases[] = {
        // x 0..2e-3: 2e-3 * 20/920 = 4.347826e-05, 2e-3 * 420/920 = 9.130435e-04;
        // y -1..1: -1 + 2 * 620/652 = 9.018405e-01, -1 + 2 * 220/652 = -3.251534e-01;
        // dX = -8e-4/920, dY = 800/652, Slope = -(800/652) * 1150, Freq = 920/0.8.
        {GridType::Linear,
         -1,
         1,
         {"4.347826e-05", "9.018405e-01"},
         {"9.130435e-04", "-3.251534e-01", "", "", "", ""},
         {"4.347826e-05", "9.018405e-01", "-8.695652e-04", "1.226994e+00", "-1.411043e+03",
          "1.150000e+03"}},
        // y 1e-3..10 over four decades: 10^(-3 + 4 * 620/652) = 6.363279e+00,
        // 10^(-3 + 4 * 220/652) = 2.237140e-02.
        {GridType::YLog,
         1e-3,
         10,
         {"4.347826e-05", "6.363279e+00"},
         {"9.130435e-04", "2.237140e-02", "", "", "", ""},
         {"4.347826e-05", "6.363279e+00", "-8.695652e-04", "6.340908e+00", "-7.292044e+03",
          "1.150000e+03"}},
    };
    for (const Case& c : cases) {
        const QString row = QStringLiteral("grid %1").arg(int(c.grid));
        for (ControlId id :
             {ControlId::CoordinateX, ControlId::CoordinateY, ControlId::CoordinateDx,
              ControlId::CoordinateDy, ControlId::CoordinateSlope, ControlId::CoordinateFreq})
            box->findChild<QLineEdit*>(control_name(id))->clear();
        set_graph(w->record().graph, c.grid, 0, 2e-3, c.ymin, c.ymax);
        hover(v, QPoint(126, 100));
        QCOMPARE(shown_fields(box).mid(0, 2), c.moved);
        // The Command and Plot dialogs set the first-click flag: the next click only starts.
        main_->set_first_click();
        right_click(v, QPoint(526, 500));
        QVERIFY2(shown_fields(box) == c.first,
                 qPrintable(row + ": " + shown_fields(box).join(' ')));
        right_click(v, QPoint(126, 100));
        QVERIFY2(shown_fields(box) == c.second,
                 qPrintable(row + ": " + shown_fields(box).join(' ')));
        // A click at the same x shows the point and no new differences.
        right_click(v, QPoint(126, 500));
        QStringList same_x = c.second;
        same_x[1] = c.first[1];
        QVERIFY2(shown_fields(box) == same_x, qPrintable(row + ": " + shown_fields(box).join(' ')));
    }
    // The middle button reads out as the right one does.
    main_->set_first_click();
    set_graph(w->record().graph, GridType::Linear, 0, 2e-3, -1, 1);
    QTest::mousePress(v, Qt::MiddleButton, {}, QPoint(526, 500));
    QTest::mouseRelease(v, Qt::MiddleButton, {}, QPoint(526, 500));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
}

void MainWindowTest::readOutFollowsTheWindowsOwnFlags() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    PlotWindow* other = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    main_->command(MenuId::ShowCoordinates);
    CoordinatesDialog* box = main_->coordinate_box();
    set_graph(w->record().graph, GridType::Linear, 0, 2e-3, -1, 1);
    hover(v, QPoint(126, 100));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("4.347826e-05"));
    // An error in this window stops its tracking; the other window's error does not.
    other->record().graph.flags.error_seen = true;
    hover(v, QPoint(526, 500));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
    w->record().graph.flags.error_seen = true;
    hover(v, QPoint(126, 100));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
    // Clicks need the window's own line running.
    w->record().graph.flags = PaintFlags{false, false};
    right_click(v, QPoint(126, 100));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
    // No read-out while a band is dragged.
    w->record().graph.flags = PaintFlags{true, false};
    set_graph(w->record().graph, GridType::Linear, 0, 2e-3, -1, 1);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(300, 300));
    hover(v, QPoint(126, 100));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(126, 100));
    // A window whose graph has no viewport shows nothing.
    main_->main_record().graph.viewport = {};
    hover(main_->main_view(), QPoint(300, 300));
    QCOMPARE(shown_field(box, ControlId::CoordinateX), QStringLiteral("9.130435e-04"));
    // Without the box, nothing is read out and nothing fails.
    box->close();
    QTRY_VERIFY(!main_->coordinate_box_open());
    hover(v, QPoint(400, 400));
}

void MainWindowTest::axisLimitsZoomTheCurrentWindow() {
    load();
    WindowRecord& m = main_->main_record();
    main_->store_command(m, "plot v(out)");
    PlotWindow* w = plot_window_with("plot db(v(out))");
    WindowRecord& r = w->record();
    main_->set_current(r);
    QCOMPARE(r.graph.grid_type, GridType::XLog);
    QVERIFY(!r.graph.zoomed);
    const double full_xlow = r.graph.xmin, full_xhigh = r.graph.xmax;
    const double main_xlow = m.graph.zoom_xlow;
    auto fill = [](QDialog& d, QStringList texts, ControlId button) {
        const ControlId ids[] = {ControlId::XMinimum, ControlId::XMaximum, ControlId::YMinimum,
                                 ControlId::YMaximum};
        for (int i = 0; i < 4; i++)
            d.findChild<QLineEdit*>(control_name(ids[i]))->setText(texts[i]);
        QTest::mouseClick(d.findChild<QPushButton*>(control_name(button)), Qt::LeftButton);
        return d.result();
    };
    QStringList opened;
    // 0 has no place on the log x axis: the dialog stays open with its box; then 10 Hz is fine.
    ui_->dialogs.push_back([&](QDialog& d) {
        for (ControlId id :
             {ControlId::XMinimum, ControlId::XMaximum, ControlId::YMinimum, ControlId::YMaximum})
            opened << d.findChild<QLineEdit*>(control_name(id))->text();
        fill(d, {"0", "1e3", "-40", "0"}, ControlId::Ok);
        if (d.result() == QDialog::Accepted) return -1;  // must not have closed
        return fill(d, {"10", "1e3", "-40", "0"}, ControlId::Ok);
    });
    const long runs = main_->picture_runs();
    main_->action(MenuId::AxisLimits)->trigger();
    QCOMPARE(ui_->dialogs_shown, QStringList{"AxisLimitsBox"});
    QCOMPARE(opened.size(), 4);
    QCOMPARE(opened[0], QString::asprintf("%.3e", full_xlow));
    QCOMPARE(ui_->box_texts(), QStringList{"Invalid Parameters"});
    QVERIFY(r.graph.zoomed);
    // The plot window was drawn again with the limits; the main window was left alone.
    QCOMPARE(main_->picture_runs(), runs + 1);
    QCOMPARE(r.graph.xmin, 10.0);
    QCOMPARE(r.graph.xmax, 1e3);
    QCOMPARE(m.graph.zoom_xlow, main_xlow);
    // Normal Zoom shows the whole graph again.
    ui_->dialogs.push_back([&](QDialog& d) {
        return fill(d, {"1", "2", "3", "4"}, ControlId::NormalZoom);
    });
    main_->command(MenuId::AxisLimits);
    QVERIFY(!r.graph.zoomed);
    QCOMPARE(main_->picture_runs(), runs + 2);
    QCOMPARE(r.graph.xmin, full_xlow);
    QCOMPARE(r.graph.xmax, full_xhigh);
    // Cancel changes nothing and draws nothing.
    ui_->dialogs.push_back([&](QDialog& d) {
        return fill(d, {"1", "2", "3", "4"}, ControlId::Cancel);
    });
    main_->command(MenuId::AxisLimits);
    QVERIFY(!r.graph.zoomed);
    QCOMPARE(main_->picture_runs(), runs + 2);
}

// quit asks before plot windows go with the program and closes it once the line has ended;
// help opens the help window.
void MainWindowTest::quitAndHelpCommands() {
    main_->run_line_now("help");
    QVERIFY(main_->help_window() && main_->help_window()->isVisible());
    main_->help_window()->close();

    main_->new_plot_window();
    ui_->questions.push_back(false);
    main_->run_line_now("quit");
    QTest::qWait(1);
    QCOMPARE(ui_->questions_shown.size(), qsizetype(1));
    QVERIFY(main_->isVisible());

    ui_->questions.push_back(true);
    main_->run_line_now("exit");
    QTest::qWait(1);
    QCOMPARE(ui_->questions_shown.size(), qsizetype(2));
    QVERIFY(!main_->isVisible());
}

namespace {

QMenu* options_menu(MainWindow& m) {
    for (QAction* a : m.menuBar()->actions())
        if (a->text() == QStringLiteral("&Options")) return a->menu();
    return nullptr;
}

std::string graphstyle(Session& s) {
    std::string style;
    return cp_getvar(s, "graphstyle", VAR_STRING, &style) ? style : std::string("(unset)");
}

}  // namespace

void MainWindowTest::modernGraphStyleItem() {
    QAction* item = main_->action(MenuId::ModernGraphStyle);
    QVERIFY(item && item->isCheckable());
    QVERIFY(!item->isChecked());
    load();
    main_->store_command(main_->main_record(), "plot v(out)");
    PlotWindow* w = plot_window_with("plot db(v(out))");
    QVERIFY(ui_->box_texts().isEmpty());
    const long runs = main_->picture_runs();
    const QImage classic_main = main_->main_view()->picture();
    const QImage classic_plot = w->view()->picture();
    // Choosing the item sets the variable and draws every window's line again, in the other
    // style.
    item->trigger();
    QCOMPARE(graphstyle(*session_), std::string("modern"));
    QVERIFY(item->isChecked());
    QCOMPARE(main_->picture_runs(), runs + 2);
    QVERIFY(main_->main_view()->picture() != classic_main);
    QVERIFY(w->view()->picture() != classic_plot);
    QCOMPARE(w->record().command, std::string("plot db(v(out))"));
    QVERIFY(ui_->box_texts().isEmpty());
    // Lines typed in the Command dialog change the variable; the mark follows when the menu
    // is next shown.
    struct Typed {
        const char* line;
        bool checked;
    };
    const Typed kTyped[] = {
        {"unset graphstyle", false},
        {"set graphstyle = modern", true},
        {"set graphstyle = classic", false},
        {"set graphstyle = \"modern\"", true},
    };
    QMenu* options = options_menu(*main_);
    QVERIFY(options);
    for (const Typed& t : kTyped) {
        main_->run_line_now(t.line);
        emit options->aboutToShow();
        QVERIFY2(item->isChecked() == t.checked, t.line);
    }
    // Unchecking removes the variable, whatever value made the mark, and the classic pictures
    // come back as they were.
    item->trigger();
    QVERIFY(!item->isChecked());
    QCOMPARE(graphstyle(*session_), std::string("(unset)"));
    QCOMPARE(main_->main_view()->picture(), classic_main);
    QCOMPARE(w->view()->picture(), classic_plot);
    main_->run_line_now("set graphstyle = classic");
    emit options->aboutToShow();
    item->trigger();
    QCOMPARE(graphstyle(*session_), std::string("modern"));
    // In help mode the item does not run, and its mark stays as the style is.
    QTest::keyClick(main_.get(), Qt::Key_F1, Qt::ShiftModifier);
    ui_->clear_shown();
    item->trigger();
    QCOMPARE(ui_->box_texts(), QStringList{"Help not available for Help Menu item"});
    QCOMPARE(graphstyle(*session_), std::string("modern"));
    QVERIFY(item->isChecked());
}

void MainWindowTest::modernGraphStyleBetweenRuns() {
    QTemporaryDir settings_dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
    for (bool modern : {true, false}) {
        main_.reset();
        session_ = std::make_unique<Session>();
        main_ = std::make_unique<MainWindow>(*session_, *ui_);
        main_->remember_settings();
        main_->start_interpreter();
        if (main_->action(MenuId::ModernGraphStyle)->isChecked() != modern)
            main_->action(MenuId::ModernGraphStyle)->trigger();
        QVERIFY2((graphstyle(*session_) == "modern") == modern, modern ? "modern" : "classic");
        main_->close();
        // The next run starts in the style the last one ended with.
        main_.reset();
        session_ = std::make_unique<Session>();
        main_ = std::make_unique<MainWindow>(*session_, *ui_);
        main_->remember_settings();
        main_->start_interpreter();
        QVERIFY2(main_->action(MenuId::ModernGraphStyle)->isChecked() == modern,
                 modern ? "modern" : "classic");
        QVERIFY2((graphstyle(*session_) == "modern") == modern, modern ? "modern" : "classic");
        main_->close();
    }
}

void MainWindowTest::cursorsOverTheCachedPicture() {
    load();
    PlotWindow* w = plot_window_with("plot v(out)");
    GraphView* v = w->view();
    WindowRecord& r = v->record();
    main_->set_current(r);
    const long runs = main_->picture_runs();
    const QImage before = v->picture();
    main_->command(MenuId::Cursors);
    QVERIFY(r.cursors.a && r.cursors.b);
    QVERIFY(*r.cursors.a < *r.cursors.b);
    QVERIFY(main_->action(MenuId::Cursors)->isChecked());
    CursorDock* dock = main_->cursors().dock();
    QTRY_VERIFY(dock->isVisible());
    QCOMPARE(dock->table()->rowCount(), 1);
    QCOMPARE(dock->table()->item(0, 0)->text(), QStringLiteral("v(out)"));
    QVERIFY(dock->table()->item(0, 1)->text().endsWith(QStringLiteral("V")));
    QVERIFY(dock->header()->text().contains(QStringLiteral("\u0394X = ")));
    // A drag of A's line moves A to the right; a press elsewhere would start a zoom band.
    const std::optional<double> ax = main_->cursors().pixel_x(*v, *r.cursors.a);
    QVERIFY(ax);
    const double old_a = *r.cursors.a;
    const QPoint from(static_cast<int>(std::lround(*ax)), 300);
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 0)),
                     v->mapToGlobal(QPointF(from + QPoint(60, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    QTest::mouseRelease(v, Qt::LeftButton, {}, from + QPoint(60, 0));
    QVERIFY(*r.cursors.a > old_a);
    QVERIFY(!r.graph.zoomed);
    // Moving cursors ran no line and left the cached picture as it was.
    QCOMPARE(main_->picture_runs(), runs);
    QCOMPARE(v->picture(), before);
    main_->command(MenuId::Cursors);
    QVERIFY(!r.cursors.a && !r.cursors.b);
    QVERIFY(!dock->isVisible());
    QVERIFY(!main_->action(MenuId::Cursors)->isChecked());
}

void MainWindowTest::signalBrowserAddsToTheCurrentLine() {
    SignalDock* dock = main_->signal_dock();
    QVERIFY(!dock->isVisible());
    load();
    // The load shows the browser: the file, its two plots. Window > Signals hides it, and the
    // next load leaves it hidden.
    QTRY_VERIFY(dock->isVisible());
    QVERIFY(main_->action(MenuId::Signals)->isChecked());

    QCOMPARE(dock->tree()->topLevelItemCount(), 1);
    QCOMPARE(dock->tree()->topLevelItem(0)->text(0), QStringLiteral("rc-filter.raw"));
    QCOMPARE(dock->tree()->topLevelItem(0)->childCount(), 2);
    dock->filter()->setText(QStringLiteral("out"));
    QTreeWidgetItem* tran = dock->tree()->topLevelItem(0)->child(0);
    QCOMPARE(tran->childCount(), 1);
    QTreeWidgetItem* out = tran->child(0);
    QVERIFY(out->text(0).startsWith(QStringLiteral("v(out)  [voltage, V, ")));
    WindowRecord& main = main_->main_record();
    main_->set_current(main);
    main_->store_command(main, "plot tran1.v(in)");
    const long runs = main_->picture_runs();
    emit dock->tree()->itemDoubleClicked(out, 0);
    QCOMPARE(main.command, std::string("plot tran1.v(in) tran1.v(out)"));
    QVERIFY(main_->picture_runs() > runs);
    // A destroy shows in the tree at once.
    dock->filter()->clear();
    main_->run_line_now("destroy ac1");
    QCOMPARE(dock->tree()->topLevelItem(0)->childCount(), 1);
    main_->command(MenuId::Signals);
    QTRY_VERIFY(!dock->isVisible());
    QVERIFY(!main_->action(MenuId::Signals)->isChecked());
    load();
    QVERIFY(!dock->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "qt_main_window_test.moc"
