// Runs in the window program: each load of a file is a run, at most the cap kept (the older
// freed through destroy), Compare with Previous Run, the Runs dock's Drop Run and step filter,
// and "Plot All Steps" from the signal browser's menu on a stepped file.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "frontend/support/app_fixture.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/runs_dock.h"
#include "frontend/windows/signal_dock.h"
#include "graphics/graph.h"
#include "support/capture_sink.h"
#include "vectors/vectors.h"

class RunsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void theCapFreesTheOldestRuns();
    void compareDrawsThePreviousRunAsGhosts();
    void dropRunFreesItsPlots();
    void plotAllStepsWithAStepFilter();

  private:
    // Loads the run file again, written with a sine of freq.
    void load_run(double freq);
    bool has_plot(const std::string& name) const;
    QTreeWidgetItem* item_with(const QString& start) const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    QString raw_;
};

void RunsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    raw_ = dir_->filePath("run.raw");
    app_ = std::make_unique<AppFixture>();
}

void RunsTest::cleanup() {
    app_.reset();
    dir_.reset();
}

void RunsTest::load_run(double freq) {
    write_tran_rawfile(raw_, 51, freq);
    QVERIFY(app_->window->load_database(raw_));
    AppFixture::settle();
}

bool RunsTest::has_plot(const std::string& name) const {
    for (const std::unique_ptr<Plot>& p : app_->session.vec.plot_list)
        if (p->short_name == name) return true;
    return false;
}

QTreeWidgetItem* RunsTest::item_with(const QString& start) const {
    QTreeWidget* tree = app_->window->runs_dock()->tree();
    for (int i = 0; i < tree->topLevelItemCount(); i++) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (top->text(0).startsWith(start)) return top;
        for (int k = 0; k < top->childCount(); k++)
            if (top->child(k)->text(0).startsWith(start)) return top->child(k);
    }
    return nullptr;
}

void RunsTest::theCapFreesTheOldestRuns() {
    // The cap comes through the prompt box; a bad answer changes nothing.
    app_->ui.prompts.push_back(QStringLiteral("none"));
    app_->menu(MenuId::RunsKept);
    QCOMPARE(app_->window->runs_kept(), 5);
    app_->ui.prompts.push_back(QStringLiteral("2"));
    app_->menu(MenuId::RunsKept);
    QCOMPARE(app_->window->runs_kept(), 2);
    for (int run = 1; run <= 4; run++) load_run(1000.0 * run);
    // tran1 and tran2 (runs 1 and 2) went; runs 3 and 4 stay.
    QVERIFY(!has_plot("tran1"));
    QVERIFY(!has_plot("tran2"));
    QVERIFY(has_plot("tran3"));
    QVERIFY(has_plot("tran4"));
    const RunHistory& h = app_->window->runs_dock()->history();
    const std::string file = QFileInfo(raw_).absoluteFilePath().toStdString();
    QCOMPARE(h.files.at(file).size(), std::size_t(2));
    QCOMPARE(h.files.at(file).front().number, 3);
    app_->menu(MenuId::Runs);
    QVERIFY(app_->window->runs_dock()->isVisible());
    QVERIFY(item_with("Run 3") && item_with("Run 4"));
    QVERIFY(!item_with("Run 2"));
    // A smaller cap frees at once.
    app_->ui.prompts.push_back(QStringLiteral("1"));
    app_->menu(MenuId::RunsKept);
    QVERIFY(!has_plot("tran3"));
    QVERIFY(!item_with("Run 3"));
}

void RunsTest::compareDrawsThePreviousRunAsGhosts() {
    load_run(1000.0);
    load_run(2000.0);
    WindowRecord& main = app_->window->main_record();
    app_->window->store_command(main, "plot v(in)");
    const Graph* g = graph_find(app_->session, main.graph.last_graph_id);
    QVERIFY(g);
    QCOMPARE(g->ghost_curves, 0);
    app_->menu(MenuId::ComparePrevious);
    QVERIFY(main.compare_previous);
    g = graph_find(app_->session, main.graph.last_graph_id);
    QVERIFY(g);
    QCOMPARE(g->ghost_curves, 1);
    QCOMPARE(g->curves.size(), std::size_t(2));
    QCOMPARE(g->curves.back().label, std::string("v(in) (Run 1)"));
    // The ghost is drawn from the first run (two periods of 1 kHz: 2 ms), the curve from the
    // second (two periods of 2 kHz: 1 ms).
    QVERIFY(g->curves.back().scale && g->curves.front().scale);
    QCOMPARE(g->curves.back().scale->real_data[50], 2e-3);
    QCOMPARE(g->curves.front().scale->real_data[50], 1e-3);
    // A zoom draws the kept plot again without running the line: the ghosts stay.
    const long redraws = main.view_redraws;
    app_->window->zoom_step(MenuId::ZoomIn);
    QVERIFY(main.view_redraws > redraws);
    g = graph_find(app_->session, main.graph.last_graph_id);
    QVERIFY(g);
    QCOMPARE(g->ghost_curves, 1);
    QCOMPARE(g->curves.back().label, std::string("v(in) (Run 1)"));
    // A reload with Compare on compares the new run with the one before it.
    load_run(3000.0);
    g = graph_find(app_->session, main.graph.last_graph_id);
    QVERIFY(g);
    QCOMPARE(g->curves.back().label, std::string("v(in) (Run 2)"));
    app_->menu(MenuId::ComparePrevious);
    g = graph_find(app_->session, main.graph.last_graph_id);
    QCOMPARE(g->ghost_curves, 0);
}

void RunsTest::dropRunFreesItsPlots() {
    load_run(1000.0);
    load_run(2000.0);
    app_->menu(MenuId::Runs);
    RunsDock* dock = app_->window->runs_dock();
    QTreeWidgetItem* first = item_with("Run 1");
    QVERIFY(first);
    dock->tree()->setCurrentItem(first);
    dock->findChild<QPushButton*>(QStringLiteral("DropRun"))->click();
    QVERIFY(!has_plot("tran1"));
    QVERIFY(has_plot("tran2"));
    QVERIFY(!item_with("Run 1"));
    QVERIFY(item_with("Run 2"));
    // A plot destroyed from the console leaves the history too.
    app_->window->run_line_now("destroy tran2");
    app_->menu(MenuId::Runs);
    app_->menu(MenuId::Runs);
    QVERIFY(!item_with("Run 2"));
}

void RunsTest::plotAllStepsWithAStepFilter() {
    const std::string data = testdata_dir();
    if (data.empty()) QSKIP("no shared test data");
    QVERIFY(app_->window->load_database(
        QString::fromStdString(data + "/xyce6-tran-step-version-line.ascii.raw")));
    AppFixture::settle();
    SignalDock* browser = app_->window->signal_dock();
    QVERIFY(browser->extend_menu);
    QMenu menu;
    browser->extend_menu(menu, "tran2", "V(1)");
    QAction* all = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QLatin1String("Plot All Steps")) all = a;
    QVERIFY(all);
    all->trigger();
    WindowRecord& main = app_->window->main_record();
    QCOMPARE(main.command,
             std::string("plot tran1.V(1) as \"TEMP = -10\" tran2.V(1) as \"TEMP = 0\" "
                         "tran3.V(1) as \"TEMP = 10\""));
    const Graph* g = graph_find(app_->session, main.graph.last_graph_id);
    QVERIFY(g);
    QCOMPARE(g->curves.size(), std::size_t(3));
    QCOMPARE(g->curves.back().label, std::string("TEMP = -10"));
    // The step filter: step 2 unchecked in the Runs dock leaves it out.
    app_->menu(MenuId::Runs);
    QTreeWidgetItem* step = item_with("tran2");
    QVERIFY(step);
    step->setCheckState(0, Qt::Unchecked);
    RunsDock* dock = app_->window->runs_dock();
    dock->vector_field()->setText("V(1)");
    dock->tree()->setCurrentItem(step);
    dock->findChild<QPushButton*>(QStringLiteral("PlotAllSteps"))->click();
    QCOMPARE(main.command,
             std::string("plot tran1.V(1) as \"TEMP = -10\" tran3.V(1) as \"TEMP = 10\""));
    // The filter holds for the browser's entry as well, and a plot of no step has none.
    QCOMPARE(dock->all_steps_line(app_->session, "tran1", "V(1)"), main.command);
    QMenu none;
    browser->extend_menu(none, "const", "pi");
    QVERIFY(none.actions().isEmpty());
}

QTEST_MAIN(RunsTest)
#include "qt_runs_test.moc"
