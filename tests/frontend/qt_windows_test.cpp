// The windows as a whole: the Window menu's list, Tile and Close All, where new plot windows
// open, the dialogs' titles naming the window they work on, and the main window's keys
// answered in a plot window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/actions/file_actions.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/console_line.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/help_window.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"

class WindowsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void newWindowsOpenBesideTheMainWindowNeverOverIt();
    void windowMenuListsActivatesTilesAndClosesAll();
    void dialogTitlesNameTheirWindow();
    void plotWindowsAnswerTheMainWindowsKeys();

  private:
    MainWindow& main() { return *app_->window; }
    PlotWindow* open_plot_window(const std::string& line);
    QRect screen_room() { return main().screen()->availableGeometry(); }
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    QString raw_;
};

void WindowsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    raw_ = dir_->filePath("run.raw");
    write_tran_rawfile(raw_, 101);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(main().load_database(raw_));
    main().store_command(main().main_record(), "plot v(in)");
    AppFixture::settle();
    app_->ui.clear_shown();
}

void WindowsTest::cleanup() {
    app_.reset();
    dir_.reset();
}

PlotWindow* WindowsTest::open_plot_window(const std::string& line) {
    main().new_plot_window();
    PlotWindow* w = main().plot_windows().back();
    if (!line.empty()) main().store_command(w->record(), line);
    AppFixture::settle();
    return w;
}

namespace {

bool overlap(const QWidget* a, const QWidget* b) {
    return a->frameGeometry().intersects(b->frameGeometry());
}

}  // namespace

void WindowsTest::newWindowsOpenBesideTheMainWindowNeverOverIt() {
    const QRect room = screen_room();
    // A main window in the left third leaves room beside it.
    main().resize(room.width() / 3, room.height() / 2);
    main().move(room.topLeft());
    QTRY_VERIFY(main().frameGeometry().right() < room.x() + room.width() / 2);
    PlotWindow* a = open_plot_window("plot v(in)");
    PlotWindow* b = open_plot_window("plot v(out)");
    for (PlotWindow* w : {a, b}) {
        QVERIFY(!overlap(w, &main()));
        QVERIFY(room.contains(w->frameGeometry()));
    }
    QVERIFY(!overlap(a, b));
    QVERIFY(a->frameGeometry().left() > main().frameGeometry().right());
    // A main window over all of the screen: the windows are tiled, the main one giving way.
    main().setGeometry(room);
    QTRY_COMPARE(main().geometry().width(), room.width());
    PlotWindow* c = open_plot_window("");
    QTRY_VERIFY(!overlap(c, &main()));
    for (PlotWindow* w : main().plot_windows()) QVERIFY(!overlap(w, &main()));
    QVERIFY(!overlap(a, c) && !overlap(b, c) && !overlap(a, b));
    // The main window still draws its graph, at its new size.
    QTRY_COMPARE(main().main_view()->picture().size(), main().main_view()->size());
}

void WindowsTest::windowMenuListsActivatesTilesAndClosesAll() {
    PlotWindow* two = open_plot_window("plot v(out)");
    PlotWindow* three = open_plot_window("");
    QList<QAction*> list = main().window_list();
    QStringList texts;
    for (QAction* a : list) texts << a->text();
    QCOMPARE(texts,
             (QStringList{"&1 main window", "&2 plot window 2: plot v(out)", "&3 plot window 3"}));
    // The dialogs' target is checked: the window opened last.
    QCOMPARE(&main().current_record(), &three->record());
    QVERIFY(list[2]->isChecked() && !list[0]->isChecked() && !list[1]->isChecked());
    // Choosing an entry activates its window and makes it the target; the list follows.
    list[1]->trigger();
    QCOMPARE(&main().current_record(), &two->record());
    QTRY_VERIFY(two->isActiveWindow());
    list = main().window_list();
    QVERIFY(list[1]->isChecked() && !list[2]->isChecked());
    list[0]->trigger();
    QCOMPARE(&main().current_record(), &main().main_record());
    // Filled again, the menu keeps one list.
    main().window_list();
    QCOMPARE(main().window_list().size(), 3);
    // Tile: the three side by side within the screen.
    main().command(MenuId::TileWindows);
    const QRect room = screen_room();
    QTRY_VERIFY(!overlap(two, three) && !overlap(two, &main()) && !overlap(three, &main()));
    for (QWidget* w : std::initializer_list<QWidget*>{&main(), two, three})
        QVERIFY(room.contains(w->frameGeometry()));
    // Close All: the plot windows go, the main window stays the target.
    main().set_current(three->record());
    main().command(MenuId::ClosePlotWindows);
    AppFixture::settle();
    QVERIFY(main().plot_windows().empty());
    QCOMPARE(&main().current_record(), &main().main_record());
    QCOMPARE(main().window_list().size(), 1);
    // A press on the menu bar of the main window leaves the target alone (the plot windows'
    // commands come from that menu).
    PlotWindow* four = open_plot_window("");
    main().main_activated(main().geometry().topLeft() + QPoint(5, 5));
    QCOMPARE(&main().current_record(), &four->record());
    QCOMPARE(main().window_list().last()->text(), QStringLiteral("&2 plot window 4"));
}

void WindowsTest::dialogTitlesNameTheirWindow() {
    PlotWindow* w = open_plot_window("plot v(out)");
    QStringList titles;
    auto note_title = [&titles](QDialog& d) {
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    };
    const MenuId items[] = {MenuId::PlotCommand, MenuId::CommandLine, MenuId::Analysis,
                            MenuId::AxisLimits};
    for (WindowRecord* r : {&w->record(), &main().main_record()}) {
        main().set_current(*r);
        for (MenuId id : items) {
            app_->ui.dialogs.push_back(note_title);
            app_->menu(id);
        }
    }
    QCOMPARE(titles, (QStringList{"Plot: plot window 2", "Command: plot window 2",
                                  "Analysis: plot window 2", "Axis Limits: plot window 2", "Plot",
                                  "Command", "Analysis", "Axis Limits"}));
    QCOMPARE(w->windowTitle(), QStringLiteral("plot window 2: plot v(out)"));
}

void WindowsTest::plotWindowsAnswerTheMainWindowsKeys() {
    PlotWindow* w = open_plot_window("plot v(out)");
    main().activate_window(w->record());
    QVERIFY(QTest::qWaitForWindowActive(w));
    GraphView* v = w->view();
    // Ctrl+O: the Load Database dialog (cancelled).
    app_->ui.open_files.push_back(std::nullopt);
    QTest::keyClick(v, Qt::Key_O, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(app_->ui.file_requests.size(), std::size_t(1));
    // F5: the database loaded again, the plot window drawn on the new plots.
    const std::uint64_t serial = w->record().binding.serial;
    QTest::keyClick(v, Qt::Key_F5);
    AppFixture::settle();
    QVERIFY(w->record().binding.serial != serial);
    QVERIFY(w->record().graph.flags.run_on_paint);
    // Ctrl+P: the print dialog, for this window's graph (cancelled).
    int prints = 0;
    app_->ui.prints.push_back([&prints](QPrinter&) {
        prints++;
        return false;
    });
    QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
    AppFixture::settle();
    QCOMPARE(prints, 1);
    // Ctrl+C: the clipboard holds this window's graph, not the main window's.
    QApplication::clipboard()->clear();
    QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
    AppFixture::settle();
    const QImage copied = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
    QVERIFY(!copied.isNull());
    QCOMPARE(copied, copy_graph_pictures(main(), w->record()).image);
    QVERIFY(copied != copy_graph_pictures(main(), main().main_record()).image);
    // F1: the help window.
    QTest::keyClick(v, Qt::Key_F1);
    QTRY_VERIFY(main().help_window() && main().help_window()->isVisible());
    // Ctrl+L: the console takes the keyboard.
    main().activate_window(w->record());
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(v, Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(main().messages()->console()->hasFocus());
}

QTEST_MAIN(WindowsTest)
#include "qt_windows_test.moc"
