// The file commands from the main window's menu: Load Database (read-only files, cancelled
// and failing dialogs, one box per load), Reload and Create Last with fake simulators, Create
// Korva Database, Save As to awkward paths, Print to PDF read back with pdftoppm, Copy read
// back from the clipboard, Choose Font.
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "frontend/actions/dialog_actions.h"
#include "frontend/actions/file_actions.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_memory.h"
#include "frontend/routing/message_pane.h"
#include "frontend/routing/qt_interaction.h"
#include "frontend/routing/simulator.h"
#include "frontend/support/app_fixture.h"
#include "frontend/support/modal_watch.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "pictures/painter_surface.h"
#include "vectors/vectors.h"

namespace {

// Converted to int because QCOMPARE wants both values of the same type and the tests compare with
// counts such as before + 1.
int plot_count(Session& s) { return static_cast<int>(s.vec.plot_list.size()); }

// A shell script standing in for the simulator; it logs its arguments to LOG.
QString write_script(const QString& path, const QString& body) {
    // The log lies beside the script, so scripts in the same folder share one args.log.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    // The single > starts the log afresh, so it holds the arguments of the latest run. The quotes
    // keep folders with blanks in one piece. In a body "$3" is the result file, as the arguments
    // are the circuit, -r and the results.
    f.write(("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.log\"\n" + body + "\n").toUtf8());
    f.close();
    // Done after close(): Linux refuses to execute a file that is still open for writing.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

// Makes the file unwritable even for root (immutable) or, for other users, read-only.
bool make_unwritable(const QString& path) {
    // Root may write whatever the permission bits say, so for root the immutable attribute is
    // needed. Where the file system or the system lacks it, chattr fails and the caller is told.
    if (geteuid() == 0) {
        if (QProcess::execute("chattr", {"+i", path}) != 0) return false;
    } else {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    // Tries the real thing instead of trusting the steps above. ReadWrite does not empty the file
    // if the attempt succeeds after all.
    QFile probe(path);
    return !probe.open(QIODevice::ReadWrite);
}

void make_writable(const QString& path) {
    // The immutable attribute has to go first; while it is set, the permissions cannot be changed
    // and the file cannot be deleted.
    if (geteuid() == 0) QProcess::execute("chattr", {"-i", path});
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

// Picks the file entries of the main window's menu with the answers prepared in app_->ui: a test
// queues a file name, a print callback, a font or a dialog callback, calls menu, and then looks at
// boxes, plots, files or the clipboard. An empty optional in a queue stands for a cancelled
// dialog. Programs that the window starts are shell scripts named through KORVA_SIMULATOR. The
// working directory and the environment belong to the whole process, so cleanup puts both back.
class FileCommandsTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void loadDatabaseDialogAndItsChecks();
    void loadDatabaseOpensReadOnly();
    void loadGathersThePlotReportsInOneBox();
    void realFileDialogFiltersMatchBothCases();
    void reloadAndCreateLastWithoutDatabase();
    void relativeDatabaseKeepsItsFolderAfterCd();
    void simulatorPathsAndProgram();
    void createLastWithFakeSimulators();
    void createLastCancelEndsTheSimulator();
    void simulatorBoxKeepsABoundedTail();
    void createKorvaDatabaseStartsWithoutWaiting();
    void saveAsWritesTheExactPath();
    void printToPdf();
    void printFailuresAndCancel();
    void copyPutsSvgPngAndImage();
    void chooseFontChangesTheText();
    void copyUsesTheCurrentRecord();

  private:
    void load(const QString& path);
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    QString tran_;
    // Some tests move the working directory into dir_; it has to leave that folder before the
    // folder is removed.
    QString old_cwd_;
};

// Writes a database but does not load it, as some tests need a window in which nothing has been
// opened yet.
void FileCommandsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    tran_ = dir_->filePath("run.bin");
    write_tran_rawfile(tran_, 401);
    old_cwd_ = QDir::currentPath();
    app_ = std::make_unique<AppFixture>();
}

void FileCommandsTest::cleanup() {
    // Order matters: the window that uses the files goes first, then the process steps out of the
    // folder, and then the folder is deleted.
    app_.reset();
    QDir::setCurrent(old_cwd_);
    dir_.reset();
    // A value left behind would point the next test to a script that no longer exists.
    qunsetenv("KORVA_SIMULATOR");
}

// Prepares the answer first, since the menu call asks for it right away. Boxes stay in app_->ui
// for the caller to examine or clear.
void FileCommandsTest::load(const QString& path) {
    app_->ui.open_files.push_back(path);
    app_->menu(MenuId::LoadDatabase);
}

// A load that is expected to work: its box of plot reports is not what the test looks at.
#define LOAD_QUIETLY(path)                                           \
    do {                                                             \
        load(path);                                                  \
        QVERIFY(app_->ui.box_texts().filter("File open").isEmpty()); \
        app_->ui.clear_shown();                                      \
    } while (0)

// Follows the state of one window through good, failing and cancelled loads, as the menu entries
// and the chosen database depend on what was loaded before.
void FileCommandsTest::loadDatabaseDialogAndItsChecks() {
    load(tran_);
    // The request is what the command asked the file dialog to show; it is kept by the scripted
    // answers, so no real dialog is needed to check titles and filters.
    QCOMPARE(app_->ui.file_requests.size(), size_t(1));
    const FileDialogRequest& r = app_->ui.file_requests[0];
    QCOMPARE(r.title, QStringLiteral("Open a File"));
    QCOMPARE(r.filters, (QStringList{"Rawfiles (*.raw *.RAW *.bin *.BIN)", "All Files (*.*)",
                                     "Binary files (*.BIN *.bin)"}));
    QCOMPARE(r.default_suffix, QStringLiteral("bin"));
    QVERIFY(r.initial_name.isEmpty());
    QCOMPARE(app_->window->windowTitle(), "MARVIK32 " + tran_);
    QVERIFY(app_->window->action(MenuId::CreateLast)->isEnabled());
    QVERIFY(app_->window->action(MenuId::Reload)->isEnabled());

    // The default extension only when the name has none.
    QCOMPARE(with_default_suffix(dir_->filePath("run"), "bin"), tran_);
    QCOMPARE(with_default_suffix(dir_->filePath("x.raw"), "bin"), dir_->filePath("x.raw"));
    QCOMPARE(with_default_suffix(dir_->filePath("d.v2/x"), "txt"), dir_->filePath("d.v2/x.txt"));
    app_->ui.clear_shown();
    load(dir_->filePath("run"));  // run.bin is found
    // The load report goes to the message pane, no box, and names the plot as commands do.
    QVERIFY(app_->ui.boxes.empty());
    // The same file has been loaded twice by now, which is why the plot is called tran2.
    const QString said = QString::fromStdString(app_->window->messages()->pane()->log().text());
    QVERIFY(said.contains("Title:  test circuit"));
    QVERIFY(said.contains("Plot: tran2"));
    QVERIFY(!app_->window->messages()->isVisible());  // information does not open it

    struct Case {
        QString path;
        const char* box;
    };
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement, leaving zero bytes.
    QFile(dir_->filePath("empty.bin")).open(QIODevice::WriteOnly);
    const Case kCases[] = {{dir_->filePath("missing.bin"), "File open failed."},
                           {dir_->filePath("empty.bin"), "Zero bytes read."}};
    // Each row must turn Create Last off. The good load at the end of the round turns it on again,
    // so that the next row starts from an enabled entry and does not just see what the row before
    // left.
    for (const Case& c : kCases) {
        app_->ui.clear_shown();
        load(c.path);
        QCOMPARE(app_->ui.box_texts(), QStringList{c.box});
        QCOMPARE(app_->ui.boxes[0].icon, BoxIcon::None);
        QVERIFY(!app_->window->action(MenuId::CreateLast)->isEnabled());
        load(tran_);
    }

    // Cancelling after a load shows nothing and keeps the database loaded last for Reload and
    // Create Last (it once left none chosen); the window keeps its zoom.
    WindowRecord& main = app_->window->main_record();
    // Set by hand, so a cancelled load that resets the view would be noticed.
    main.graph.zoomed = true;
    app_->ui.clear_shown();
    app_->ui.open_files.push_back(std::nullopt);
    app_->menu(MenuId::LoadDatabase);
    QVERIFY(app_->ui.boxes.empty());
    QVERIFY(app_->window->action(MenuId::CreateLast)->isEnabled());
    QVERIFY(main.graph.zoomed);
    QCOMPARE(chosen_database(*app_->window), tran_);
    const int before = plot_count(app_->session);
    app_->menu(MenuId::Reload);
    QVERIFY(app_->ui.boxes.empty());
    // Reload adds the file's plot to the list and does not replace the one loaded before.
    QCOMPARE(plot_count(app_->session), before + 1);

    // With nothing loaded yet, Reload says so.
    AppFixture fresh;
    fresh.menu(MenuId::Reload);
    QCOMPARE(fresh.ui.box_texts(), QStringList{"The database file was not previously opened"});
    QCOMPARE(fresh.ui.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(fresh.ui.boxes[0].icon, BoxIcon::Error);
}

// A database that the user may read but not write has to load; asking for write access as well
// would make it fail here.
void FileCommandsTest::loadDatabaseOpensReadOnly() {
    const QString path = dir_->filePath("theirs.bin");
    write_tran_rawfile(path, 101);
    // Some file systems and containers allow neither way of protecting a file.
    if (!make_unwritable(path)) QSKIP("cannot make a file unwritable here");
    const int before = plot_count(app_->session);
    load(path);
    // Undone before the first check, because a failing check leaves the function at once and an
    // immutable file could then not be deleted with its folder.
    make_writable(path);
    // The boxes that did appear are printed if this fails, so the reason can be read from the test
    // log.
    QVERIFY2(app_->ui.box_texts().filter("File open failed.").isEmpty(),
             qPrintable(app_->ui.box_texts().join('|')));
    QCOMPARE(plot_count(app_->session), before + 1);
    QCOMPARE(app_->window->windowTitle(), "MARVIK32 " + path);
}

void FileCommandsTest::loadGathersThePlotReportsInOneBox() {
    // Two plots in one file: their title, name and date reports come in one box.
    const QString a = dir_->filePath("a.raw"), b = dir_->filePath("b.raw");
    // Two rawfiles written one after the other into a single file are read as two plots. The
    // titles differ, so each report can be recognised.
    write_tran_rawfile(a, 11);
    write_ac_rawfile(b, 11);
    QFile both(dir_->filePath("both.raw"));
    QVERIFY(both.open(QIODevice::WriteOnly));
    for (const QString& p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        both.write(f.readAll());
    }
    both.close();
    // With Report in Message Boxes the reports come in one box; by default in the pane only.
    for (bool boxes : {true, false}) {
        app_->window->set_report_in_boxes(boxes);
        // Pane and boxes are emptied in both rounds, so what is found afterwards comes from this
        // load.
        app_->window->messages()->pane()->clear();
        app_->ui.clear_shown();
        const int before = plot_count(app_->session);
        load(both.fileName());
        QCOMPARE(plot_count(app_->session), before + 2);
        const QString pane = QString::fromStdString(app_->window->messages()->pane()->log().text());
        QVERIFY(pane.contains("test circuit") && pane.contains("ac circuit"));
        // The setting decides about the box alone; the pane has the text in both rounds.
        QCOMPARE(app_->ui.boxes.size(), size_t(boxes ? 1 : 0));
        if (boxes) {
            QVERIFY(app_->ui.boxes[0].text.contains("test circuit"));
            QVERIFY(app_->ui.boxes[0].text.contains("ac circuit"));
        }
    }
}

// Uses the real file dialog, because the scripted answers would not apply the filters to a folder.
void FileCommandsTest::realFileDialogFiltersMatchBothCases() {
    // With run.bin from init the folder holds five files; notes.txt is the one the filter has to
    // hide.
    for (const char* name : {"lower.bin", "UPPER.BIN", "other.raw", "notes.txt"})
        QFile(dir_->filePath(name)).open(QIODevice::WriteOnly);
    QStringList shown;
    // Has to be arranged before open_file, which blocks until the dialog is closed; the callback
    // is the one that closes it.
    on_next_modal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return;
        // "listView" is the object name that Qt's own file dialog gives its list; a native system
        // dialog would have no such child.
        auto* list = dialog->findChild<QAbstractItemView*>("listView");
        // The model fills in steps: wait for the four rawfiles the first filter shows.
        QTRY_VERIFY_WITH_TIMEOUT(list && list->model()->rowCount(list->rootIndex()) == 4, 5000);
        // The model covers more than this folder, so the rows are read below the root index of the
        // view.
        for (int i = 0; i < list->model()->rowCount(list->rootIndex()); i++)
            shown << list->model()->index(i, 0, list->rootIndex()).data().toString();
        // Rejecting makes open_file return no value, which is checked below.
        dialog->reject();
    });
    FileDialogRequest r;
    r.title = "Open a File";
    r.filters = load_database_filters();
    r.default_suffix = "bin";
    r.directory = dir_->path();
    QtInteraction real;
    QVERIFY(!real.open_file(nullptr, r).has_value());
    // Sorted so that the view's own order does not matter. Upper case comes before lower case
    // here, which puts UPPER.BIN first.
    shown.sort();
    QCOMPARE(shown, (QStringList{"UPPER.BIN", "lower.bin", "other.raw", "run.bin"}));
}

void FileCommandsTest::relativeDatabaseKeepsItsFolderAfterCd() {
    // run.raw in a and in b: loaded by a relative name in a, then the interpreter's cd goes to
    // b. Reload, Create Last, the watcher and the caption still mean a's file.
    QDir top(dir_->path());
    QVERIFY(top.mkdir("a") && top.mkdir("b"));
    const QString a = top.filePath("a/run.raw"), b = top.filePath("b/run.raw");
    // The sizes tell the two files apart: 401 points in a, 51 in b.
    write_tran_rawfile(a, 401);
    write_tran_rawfile(b, 51);
    QVERIFY(QDir::setCurrent(top.filePath("a")));
    app_->ui.open_files.push_back(QStringLiteral("run.raw"));
    app_->menu(MenuId::LoadDatabase);
    app_->ui.clear_shown();
    app_->window->run_line_now("cd " + top.filePath("b").toStdString());
    // Confirms that cd moved the whole process; otherwise the relative name would still lead to a
    // and the checks below would pass for the wrong reason.
    QCOMPARE(QDir::currentPath(), top.filePath("b"));
    QCOMPARE(app_->window->windowTitle(), "MARVIK32 " + a);
    QCOMPARE(app_->window->database_path(), a);
    QCOMPARE(app_->window->reload_watcher()->path(), a);
    QCOMPARE(chosen_database(*app_->window), a);
    app_->menu(MenuId::Reload);
    // The plot just loaded is the current one, and the length of its scale shows which file it
    // came from.
    Plot* reloaded = app_->session.vec.current_plot;
    QVERIFY(reloaded && reloaded->scale);
    QCOMPARE(reloaded->scale->length(), 401);  // b's has 51 points
    qputenv("KORVA_SIMULATOR", write_script(dir_->filePath("sim"), "exit 0").toUtf8());
    // Lets the simulator's box run by itself until the script has ended.
    app_->ui.dialogs.push_back([](QDialog& d) { return d.exec(); });
    app_->menu(MenuId::CreateLast);
    QFile log(dir_->filePath("args.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The circuit name is the database name with .cir for its extension. No a/run.cir exists, but
    // the script does not read its input, so its arguments are enough.
    QCOMPARE(QString(log.readAll()).trimmed(), top.filePath("a/run.cir") + " -r " + a);
}

void FileCommandsTest::reloadAndCreateLastWithoutDatabase() {
    // Create Last is disabled at this point and yet its command is reached, so the command has to
    // check for a database itself.
    app_->menu(MenuId::Reload);
    app_->menu(MenuId::CreateLast);
    QCOMPARE(app_->ui.box_texts(),
             (QStringList{"The database file was not previously opened",
                          "You must have previously executed the \"Load Database\" menu item"}));
    for (const ScriptedInteraction::Box& b : app_->ui.boxes) {
        QCOMPARE(b.title, QStringLiteral("Error"));
        QCOMPARE(b.icon, BoxIcon::Error);
    }
    QVERIFY(!app_->window->action(MenuId::CreateLast)->isEnabled());
}

// Checks how the simulator's file names, its arguments and its program are found, without running
// it.
void FileCommandsTest::simulatorPathsAndProgram() {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    };
    // What follows the last dot of the file name is replaced, so x.y.z becomes x.y.bin. A dot in a
    // folder name does not count: run.v2/results gets the extension appended, as "plain" does. In
    // ".hidden" the whole name is taken as the extension, which leaves "/home/u/.cir".
    const Case kCases[] = {
        {"/home/u/a.bin", ".cir", "/home/u/a.cir"},
        {"/home/u/c.cir", ".bin", "/home/u/c.bin"},
        {"/home/u/run.v2/results", ".cir", "/home/u/run.v2/results.cir"},
        {"/home/u/x.y.z", ".bin", "/home/u/x.y.bin"},
        {"plain", ".bin", "plain.bin"},
        {"/home/u/.hidden", ".cir", "/home/u/.cir"},
    };
    for (const Case& c : kCases)
        QCOMPARE(simulator_replace_extension(c.path, c.ext), QString(c.result));
    // The arguments stay a list and do not become one command line, so blanks in a path need no
    // quotes.
    QCOMPARE(simulator_arguments("/a b/c.cir", "/a b/c.bin"),
             (QStringList{"/a b/c.cir", "-r", "/a b/c.bin"}));

    // The name from KORVA_SIMULATOR is looked up on PATH, then beside the program.
    const QString bin = dir_->filePath("bin");
    QDir().mkpath(bin);
    write_script(bin + "/fake-korva", "exit 0");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    qputenv("KORVA_SIMULATOR", "fake-korva");
    QCOMPARE(simulator_program(), bin + "/fake-korva");
    // The old PATH is put back before the next lookup, so that one can succeed only beside the
    // program.
    qputenv("PATH", path);
    const QString beside = QCoreApplication::applicationDirPath() + "/fake-korva-beside";
    write_script(beside, "exit 0");
    qputenv("KORVA_SIMULATOR", "fake-korva-beside");
    // The script lies outside the temporary folder, so it is deleted by hand, and before the
    // comparison: a failing QCOMPARE would leave the function and the file behind.
    const QString found = simulator_program();
    QFile::remove(beside);
    QCOMPARE(found, beside);
    // A name that is set but cannot be found gives an empty result; there is no return to the
    // default program.
    qputenv("KORVA_SIMULATOR", "no-such-simulator-here");
    QCOMPARE(simulator_program(), QString());
    qunsetenv("KORVA_SIMULATOR");
    // korva32 is found on PATH or beside the program (the build puts it beside the tests).
    const bool reachable =
        !QStandardPaths::findExecutable("korva32").isEmpty() ||
        !QStandardPaths::findExecutable("korva32", {QCoreApplication::applicationDirPath()})
             .isEmpty();
    // The expected value depends on the machine, so either outcome is checked instead of skipping.
    // The file name of an empty path is empty as well.
    QCOMPARE(QFileInfo(simulator_program()).fileName(), reachable ? "korva32" : QString());
}

void FileCommandsTest::createLastWithFakeSimulators() {
    // Each fake simulator is run on the loaded run.bin with the circuit run.cir.
    // The new results hold an AC plot after the transient one: the reload keeps the
    // analysis the window shows (Transient), so its line still runs.
    const QString known = dir_->filePath("known.raw");
    // 301 points and another frequency than tran_ give a different picture, while the amplitude,
    // and with it ymax, stays the same.
    write_tran_rawfile(known, 301, 2000.0);
    {
        write_ac_rawfile(dir_->filePath("ac.raw"), 21);
        QFile k(known), ac(dir_->filePath("ac.raw"));
        // Appending puts the AC plot after the transient one. The block closes both files, so
        // everything is on disk before a script copies known.raw.
        QVERIFY(k.open(QIODevice::Append) && ac.open(QIODevice::ReadOnly));
        k.write(ac.readAll());
    }
    // A box is expected in the rows that do not reload; %1 in it stands for the path of the
    // database.
    struct Case {
        const char* name;
        QString body;
        bool reloads;
        const char* box;
    };
    // The good script copies prepared results to "$3", the result path. "crashes" ends itself with
    // a segmentation fault. "silent" ends with status 0 but writes nothing, which must count as a
    // failure: the old results are still in place, and loading them would pass them off as new.
    const Case kCases[] = {
        {"good", "echo simulating; sleep 0.3; cp \"" + known + "\" \"$3\"", true, nullptr},
        // A failure quotes the simulator's last lines (it once said only "exit status 1"); a
        // crash names its signal (it once read "exit status 11").
        {"fails", "echo reading; echo \"bad.cir:4: missing value in 'c1'\" >&2; exit 1", false,
         "Error: the simulator failed (exit status 1)\nreading\nbad.cir:4: missing value in 'c1'"},
        {"crashes", "kill -SEGV $$", false,
         "Error: the simulator failed (ended by signal 11 (Segmentation fault))"},
        {"silent", "exit 0", false, "Error: the simulator wrote no new results to %1"},
    };
    for (const Case& c : kCases) {
        qInfo() << c.name;
        // Written anew in each round, because the good script has replaced the file by results
        // with other curves and one more plot.
        write_tran_rawfile(tran_, 401);
        LOAD_QUIETLY(tran_);
        WindowRecord& main = app_->window->main_record();
        // The line is run by the paint, so the events have to be handled before ymax and the
        // picture are noted.
        app_->window->store_command(main, "plot v(out)");
        AppFixture::settle();
        const double ymax_before = main.graph.ymax;
        const QImage picture_before = app_->window->main_view()->picture();
        const int plots_before = plot_count(app_->session);
        qputenv("KORVA_SIMULATOR", write_script(dir_->filePath(c.name), c.body).toUtf8());
        QString output;
        app_->ui.dialogs.push_back([&output](QDialog& d) {
            int code = d.exec();  // closes itself when the simulator ends
            // The output is fetched inside the callback, while the dialog still exists. The cast
            // relies on Create Last opening a SimulatorDialog, which the name in dialogs_shown
            // confirms afterwards.
            output = static_cast<SimulatorDialog&>(d).output();
            return code;
        });
        // Clears what has been shown but not the queued callback, so it may come after the push
        // above.
        app_->ui.clear_shown();
        app_->menu(MenuId::CreateLast);
        QCOMPARE(app_->ui.dialogs_shown, QStringList{"SimulatorBox"});
        QFile log(dir_->filePath("args.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // run.bin leads to the circuit run.cir, and the results go back to run.bin itself.
        QCOMPARE(QString(log.readAll()).trimmed(), dir_->filePath("run.cir") + " -r " + tran_);
        if (c.reloads) {
            QVERIFY(output.contains("simulating"));
            QVERIFY(app_->ui.boxes.empty());
            // One transient and one AC plot from the new file.
            QCOMPARE(plot_count(app_->session), plots_before + 2);
            QCOMPARE(main.analysis_choice, AnalysisChoice::Transient);
            QVERIFY(main.graph.flags.run_on_paint);
            QVERIFY(app_->window->main_view()->picture() != picture_before);  // repainted
            QCOMPARE(main.graph.ymax, ymax_before);  // same amplitude, new frequency
        } else {
            QCOMPARE(app_->ui.box_texts(), QStringList{QString(c.box).arg(tran_)});
            QCOMPARE(app_->ui.boxes[0].icon, BoxIcon::Error);
            // After a failure the plots in memory have to stay as they were.
            QCOMPARE(plot_count(app_->session), plots_before);
        }
    }
}

void FileCommandsTest::createLastCancelEndsTheSimulator() {
    LOAD_QUIETLY(tran_);
    // The script would run for 30 seconds and then write into the database, so a Cancel that waits
    // for it or leaves it running is not enough.
    qputenv("KORVA_SIMULATOR",
            write_script(dir_->filePath("slow"), "sleep 30; echo late > \"$3\"").toUtf8());
    const int plots_before = plot_count(app_->session);
    QElapsedTimer timer;
    app_->ui.dialogs.push_back([](QDialog& d) {
        // The press has to come from a timer, since exec() does not return before the dialog is
        // closed. With the dialog as context, the timer's call is dropped if the dialog is gone
        // earlier.
        QTimer::singleShot(200, &d, [&d] { press(d, ControlId::Cancel); });
        return d.exec();
    });
    timer.start();
    app_->menu(MenuId::CreateLast);
    // Far below the script's 30 seconds, yet generous for a slow machine.
    QVERIFY(timer.elapsed() < 10000);
    // A run stopped by the user is not a failure and gets no box.
    QVERIFY(app_->ui.boxes.empty());
    QCOMPARE(plot_count(app_->session), plots_before);
}

void FileCommandsTest::simulatorBoxKeepsABoundedTail() {
    // Megabytes without a line end, then lines ended by "\r": the box keeps a bounded tail
    // and "\r" ends a line.
    const QString flood =
        write_script(dir_->filePath("flood"),
                     "head -c 8000000 /dev/zero | tr '\\0' x; printf '\\rstep 1\\rstep 2\\n'");
    {
        // The dialog is used on its own, without a window, a database or arguments for the script.
        SimulatorDialog d(nullptr, flood, {});
        QVERIFY(d.start());
        QCOMPARE(d.exec(), int(QDialog::Accepted));  // closes itself when the run ends
        const QString out = d.output();
        // The limit is an eighth of what was written, so keeping the whole flood would fail.
        QVERIFY2(out.size() < 1000000, qPrintable(QString::number(out.size())));
        // Each "\r" has become a line end, and the final one is not part of the text.
        QVERIFY2(out.endsWith("\nstep 1\nstep 2"), qPrintable(out.right(40)));
        // The text on screen has to end like the stored output, not only the string that output()
        // returns.
        const QString shown = d.findChild<QPlainTextEdit*>("output")->toPlainText();
        QVERIFY(shown.endsWith("step 2"));
    }
    // A simulator that never stops writing: Cancel ends it, the tail stays bounded.
    const QString endless = write_script(dir_->filePath("endless"),
                                         "while :; do head -c 65536 /dev/zero | tr '\\0' y; done");
    SimulatorDialog d(nullptr, endless, {});
    QVERIFY(d.start());
    QTimer watch;
    // Waits for more than 1000 characters before cancelling, so the press comes while output is
    // really flowing. The timer can look because the dialog's event loop still runs during the
    // flood.
    connect(&watch, &QTimer::timeout, &d, [&d] {
        if (d.output().size() > 1000) press(d, ControlId::Cancel);
    });
    watch.start(20);
    // Only Cancel can end this run, so Rejected and cancelled() have to agree.
    QCOMPARE(d.exec(), int(QDialog::Rejected));
    QVERIFY(d.cancelled());
    QVERIFY(d.output().size() < 1000000);
}

// Unlike Create Last, this command opens no box to wait in: the menu call returns while the script
// is still running, and the result arrives later through events.
void FileCommandsTest::createKorvaDatabaseStartsWithoutWaiting() {
    const QString circuit = dir_->filePath("c.cir");
    // An empty circuit is enough, as the scripts do not read it.
    QFile(circuit).open(QIODevice::WriteOnly);
    write_tran_rawfile(dir_->filePath("made.raw"), 51);
    // The half second of sleep is what allows the check below to find that c.bin does not exist
    // yet.
    qputenv("KORVA_SIMULATOR",
            write_script(dir_->filePath("later"), "echo simulating; sleep 0.5; cp \"" +
                                                      dir_->filePath("made.raw") + "\" \"$3\"")
                .toUtf8());
    const int plots_before = plot_count(app_->session);
    app_->ui.open_files.push_back(circuit);
    app_->menu(MenuId::CreateKorvaDatabase);
    // The reference is used before another menu call adds a request, which could move the elements
    // of the list.
    const FileDialogRequest& r = app_->ui.file_requests.back();
    QCOMPARE(r.title, QStringLiteral("Create Korva database from circuit"));
    QCOMPARE(r.filters, (QStringList{"Korva circuit files (*.CIR *.cir)", "All Files (*.*)"}));
    QCOMPARE(r.default_suffix, QStringLiteral("cir"));
    QVERIFY(!QFile::exists(dir_->filePath("c.bin")));  // the simulator is still at work
    // Its output goes to the message pane; the result is loaded when the run has ended.
    QTRY_COMPARE_WITH_TIMEOUT(app_->window->windowTitle(), "MARVIK32 " + dir_->filePath("c.bin"),
                              10000);
    // The file made.raw holds one plot.
    QCOMPARE(plot_count(app_->session), plots_before + 1);
    QVERIFY(app_->ui.boxes.empty());
    QVERIFY(QString::fromStdString(app_->window->messages()->pane()->log().text())
                .contains("simulating"));

    // A failed run: a box with the simulator's last lines, nothing loaded.
    qputenv("KORVA_SIMULATOR",
            write_script(dir_->filePath("bad"), "echo \"c.cir:2: unknown element 'q9'\"; exit 3")
                .toUtf8());
    app_->ui.open_files.push_back(circuit);
    app_->menu(MenuId::CreateKorvaDatabase);
    QTRY_COMPARE_WITH_TIMEOUT(app_->ui.boxes.size(), size_t(1), 10000);
    QCOMPARE(app_->ui.boxes[0].text, QStringLiteral("Error: the simulator failed (exit status 3)\n"
                                                    "c.cir:2: unknown element 'q9'"));
    // c.bin from the first run still exists, so an unchanged count also shows that the failed run
    // did not load the old results again.
    QCOMPARE(plot_count(app_->session), plots_before + 1);
    app_->ui.clear_shown();
    QFile log(dir_->filePath("args.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The failing script wrote this log, since it overwrote the one of the first run. The result
    // name comes from the circuit, c.cir giving c.bin.
    QCOMPARE(QString(log.readAll()).trimmed(), circuit + " -r " + dir_->filePath("c.bin"));

    // A program that cannot be started has to give the same box from Create Korva Database and
    // from Create Last.
    qputenv("KORVA_SIMULATOR", dir_->filePath("missing").toUtf8());
    app_->ui.open_files.push_back(circuit);
    app_->ui.clear_shown();
    app_->menu(MenuId::CreateKorvaDatabase);
    // Copied because LOAD_QUIETLY clears the list; the box of the second command is appended
    // afterwards.
    std::vector<ScriptedInteraction::Box> boxes = app_->ui.boxes;
    LOAD_QUIETLY(tran_);
    app_->menu(MenuId::CreateLast);
    boxes.insert(boxes.end(), app_->ui.boxes.begin(), app_->ui.boxes.end());
    QCOMPARE(boxes.size(), size_t(2));
    for (const ScriptedInteraction::Box& b : boxes) {
        QCOMPARE(b.text, QStringLiteral("Error"));
        QCOMPARE(b.title, QStringLiteral("Couldn't dreate process"));
        QCOMPARE(b.icon, BoxIcon::Error);
    }
}

void FileCommandsTest::saveAsWritesTheExactPath() {
    LOAD_QUIETLY(tran_);
    // Blanks, $HOME, !!, *, {a,b} and [1] would each mean something to a shell or a file name
    // pattern. The name has to reach the disk unchanged.
    const QString path = dir_->filePath("my results $HOME !! *{a,b}[1].txt");
    app_->ui.save_files.push_back(path);
    app_->ui.clear_shown();
    app_->menu(MenuId::SaveAs);
    const FileDialogRequest& r = app_->ui.file_requests.back();
    QCOMPARE(r.title, QStringLiteral("Save to ASCII Korva database"));
    QCOMPARE(r.filters,
             (QStringList{"Korva ASCII files (*.TXT)", "All Files (*.*)", "Rawfiles (*.raw)"}));
    QCOMPARE(r.default_suffix, QStringLiteral("txt"));
    QVERIFY2(app_->ui.boxes.empty(), qPrintable(app_->ui.box_texts().join('|')));
    QVERIFY(QFile::exists(path));
    // If the braces or the pattern had been expanded, there would be other text files or more than
    // one.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).filter(".txt").size(), 1);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // A readable first line shows that the text format was written; the loaded database is binary.
    QVERIFY(written.readLine().startsWith("Title: test circuit"));
    written.close();
    const int before = plot_count(app_->session);
    // Loading the file again checks both its contents and that the awkward name works for reading.
    LOAD_QUIETLY(path);
    QCOMPARE(plot_count(app_->session), before + 1);

    // A name without an extension gets ".txt".
    app_->ui.save_files.push_back(dir_->filePath("plain"));
    app_->menu(MenuId::SaveAs);
    QVERIFY(QFile::exists(dir_->filePath("plain.txt")));
}

// Prints to a file, turns the page into a picture and examines its pixels, so the test covers what
// is on the paper and not just that a file exists.
void FileCommandsTest::printToPdf() {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        // On a build server the test must not quietly drop out, so there a missing tool is a
        // failure and elsewhere a skip.
        if (qEnvironmentVariableIsSet("CI")) QFAIL("pdftoppm is missing");
        QSKIP("pdftoppm is missing (poppler-utils)");
    }
    // The PDF name offered lies in the working directory, so this keeps the printout inside the
    // temporary folder.
    QDir::setCurrent(dir_->path());
    LOAD_QUIETLY(tran_);
    app_->window->store_command(app_->window->main_record(), "plot v(in) v(out)");
    AppFixture::settle();
    const QString pdf = QDir(dir_->path()).absoluteFilePath("Korva Plot.pdf");
    QString file_offered, doc_name;
    // Plays the print dialog: it notes how the printer was set up and returns true to go on
    // printing.
    app_->ui.prints.push_back([&](QPrinter& p) {
        file_offered = p.outputFileName();
        doc_name = p.docName();
        return true;
    });
    app_->ui.clear_shown();
    app_->menu(MenuId::Print);
    QCOMPARE(file_offered, pdf);
    QCOMPARE(doc_name, QStringLiteral("Korva Plot"));
    QVERIFY(app_->ui.boxes.empty());
    QVERIFY(QFileInfo(pdf).size() > 0);
    // At 60 dots per inch the picture is small and quick to scan. With -singlefile the result is
    // called page.png, without a page number.
    QCOMPARE(QProcess::execute("pdftoppm",
                               {"-r", "60", "-png", "-singlefile", pdf, dir_->filePath("page")}),
             0);
    QImage page(dir_->filePath("page.png"));
    QVERIFY(!page.isNull());
    // Ink is there, all of it black or grey (no coloured pens), and the graph spans the page
    // as the mapping lays it out: from a fortieth of the width on.
    int ink = 0, coloured = 0, left = page.width(), right = 0, top = page.height(), bottom = 0;
    for (int y = 0; y < page.height(); y++) {
        for (int x = 0; x < page.width(); x++) {
            QColor c = page.pixelColor(x, y);
            // Light pixels are paper. The softened edges of black lines are grey, with little
            // saturation, so they count as ink but not as colour.
            if (c.lightness() > 200) continue;
            ink++;
            if (c.hsvSaturation() > 60) coloured++;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    QVERIFY(ink > 1000);
    QCOMPARE(coloured, 0);
    // On a page 500 pixels wide the ink has to start between 5 and 62, and a fortieth of the width
    // is 12. This catches a graph pushed to the edge as well as one drawn too far in.
    QVERIFY2(left > page.width() / 100 && left < page.width() / 8,
             qPrintable(QString::number(left)));
    QVERIFY(right > page.width() * 3 / 4);
    QVERIFY(bottom - top > page.height() / 2);
}

void FileCommandsTest::printFailuresAndCancel() {
    QDir::setCurrent(dir_->path());
    LOAD_QUIETLY(tran_);
    app_->window->store_command(app_->window->main_record(), "plot v(in)");
    AppFixture::settle();
    app_->ui.clear_shown();
    // Returning false is the user's Cancel: neither a box nor a file may result.
    app_->ui.prints.push_back([](QPrinter&) { return false; });
    app_->menu(MenuId::Print);
    QVERIFY(app_->ui.boxes.empty());
    QVERIFY(!QFile::exists(dir_->filePath("Korva Plot.pdf")));
    app_->ui.prints.push_back([this](QPrinter& p) {
        // The folder does not exist, so the printer cannot open its output and painting cannot
        // begin.
        p.setOutputFileName(dir_->filePath("no/such/dir/out.pdf"));
        return true;
    });
    app_->menu(MenuId::Print);
    QCOMPARE(app_->ui.box_texts(), QStringList{"Failure creating an IC"});
    QCOMPARE(app_->ui.boxes[0].title, QString());
}

// Reads the three formats back from the clipboard with Qt's own decoders and checks that they
// agree in size.
void FileCommandsTest::copyPutsSvgPngAndImage() {
    LOAD_QUIETLY(tran_);
    app_->window->store_command(app_->window->main_record(), "plot v(in) v(out)");
    AppFixture::settle();
    for (int height : {787, 889}) {
        // The first round has the toolbar shown and the second has it hidden; the graph then gains
        // its 102 pixels of height, from 787 to 889.
        if (height == 889) app_->menu(MenuId::ToggleToolbar);  // the toolbar takes the top band
        // Emptied in both rounds, so a Copy that does nothing cannot pass with the content of the
        // round before.
        QGuiApplication::clipboard()->clear();
        app_->menu(MenuId::Copy);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QSvgRenderer svg(mime->data("image/svg+xml"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.viewBox().size(), QSize(1049, height));
        QImage png = QImage::fromData(mime->data("image/png"), "PNG");
        QCOMPARE(png.size(), QSize(1049, height));
        QImage image = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(image.size(), QSize(1049, height));
        // The graph is on it: dark text and coloured curves on white.
        int coloured = 0;
        // Looks at every second pixel in both directions, a quarter of the picture, which is
        // plenty to find coloured curves.
        for (int y = 0; y < png.height(); y += 2)
            for (int x = 0; x < png.width(); x += 2)
                if (png.pixelColor(x, y).hsvSaturation() > 100) coloured++;
        QVERIFY(coloured > 100);
    }
    // Shows the toolbar again, so the part below works with the usual layout.
    app_->menu(MenuId::ToggleToolbar);

    // A million points: the clipboard holds kilobytes, drawn from the per-column reduction.
    app_->window->store_command(app_->window->main_record(),
                                "let t = vector(1000000) ; plot sin(t/1000) vs t");
    // The line that creates t has to run before the next one can use it.
    AppFixture::settle();
    // Without the let, a later run of the stored line uses the existing vector and does not build
    // a million points again.
    app_->window->store_command(app_->window->main_record(), "plot sin(t/1000) vs t");
    AppFixture::settle();
    app_->menu(MenuId::Copy);
    const QByteArray big = QGuiApplication::clipboard()->mimeData()->data("image/svg+xml");
    // Even two characters for each of a million points would reach the upper limit; the lower one
    // rules out a picture without a curve.
    QVERIFY2(big.size() > 10000 && big.size() < 2000000, qPrintable(QString::number(big.size())));
}

void FileCommandsTest::chooseFontChangesTheText() {
    LOAD_QUIETLY(tran_);
    app_->window->store_command(app_->window->main_record(), "plot v(in)");
    AppFixture::settle();
    const QImage plain = app_->window->main_view()->picture();
    QFont serif("DejaVu Serif");
    serif.setBold(true);
    // Queued as the answer of the font dialog; fonts_seeded collects the fonts with which the
    // dialogs were opened.
    app_->ui.fonts.push_back(serif);
    app_->menu(MenuId::ChooseFont);
    QCOMPARE(app_->ui.fonts_seeded.size(), size_t(1));
    QCOMPARE(app_->ui.fonts_seeded[0].family(), PainterSurface::default_font().family());
    // The style name has to be filled in, as the dialog chooses its style by it; after the bold
    // choice it reads "Bold".
    QVERIFY(!app_->ui.fonts_seeded[0].styleName().isEmpty());
    const QImage changed = app_->window->main_view()->picture();
    QVERIFY(changed != plain);
    QCOMPARE(app_->window->graph_font().family(), QStringLiteral("DejaVu Serif"));

    // The next dialog starts from the chosen font; Cancel goes back to the default.
    app_->ui.fonts.push_back(std::nullopt);
    app_->menu(MenuId::ChooseFont);
    QCOMPARE(app_->ui.fonts_seeded[1].family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(app_->ui.fonts_seeded[1].styleName(), QStringLiteral("Bold"));
    QVERIFY(app_->ui.boxes.empty());
    // Equal to the first picture pixel for pixel, so Cancel brings back the default font
    // completely and not just its family.
    QCOMPARE(app_->window->main_view()->picture(), plain);

    // Copies use the chosen font too.
    app_->ui.fonts.push_back(serif);
    app_->menu(MenuId::ChooseFont);
    // Calls the drawing step of Copy directly and leaves the clipboard alone. Both copies are made
    // from the same record, so the font is the only thing that differs.
    CopiedGraph with_serif = copy_graph_pictures(*app_->window, app_->window->main_record());
    app_->ui.fonts.push_back(std::nullopt);
    app_->menu(MenuId::ChooseFont);
    CopiedGraph with_default = copy_graph_pictures(*app_->window, app_->window->main_record());
    // Needed before the comparison: two pictures that were not drawn could differ or agree for no
    // good reason.
    QVERIFY(with_serif.drawn && with_default.drawn);
    QVERIFY(with_serif.image != with_default.image);
}

// Two windows with different lines show which record the Plot dialog and Copy work on; the change
// of the current record is the only switch between them.
void FileCommandsTest::copyUsesTheCurrentRecord() {
    LOAD_QUIETLY(tran_);
    app_->window->store_command(app_->window->main_record(), "plot v(in)");
    app_->menu(MenuId::NewPlotWindow);  // New Plot Window: its record is the current one while it
                                        // is active
    QCOMPARE(app_->window->plot_windows().size(), size_t(1));
    PlotWindow* plot = app_->window->plot_windows().front();
    // Made current by hand, so the test does not depend on whether the desktop activates the new
    // window.
    app_->window->set_current(plot->record());
    // The Plot dialog from the toolbar button stores its line in that record.
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QComboBox*>(control_name(ControlId::CommandLine))->setEditText("v(out)*3");
        return press(d, ControlId::Ok);
    });
    app_->window->toolbar_pressed(1014);
    AppFixture::settle();
    // The dialog was opened from the main window's toolbar, but its line belongs to the plot
    // window's record and the main one keeps its own.
    QCOMPARE(plot->record().command, std::string("plot v(out)*3"));
    QCOMPARE(app_->window->main_record().command, std::string("plot v(in)"));
    app_->menu(MenuId::Copy);
    const QByteArray svg = QGuiApplication::clipboard()->mimeData()->data("image/svg+xml");
    // The SVG holds its labels as text, so the command can be searched for in it. Finding one line
    // and not the other proves which record was drawn.
    QVERIFY(svg.contains("v(out)*3"));
    QVERIFY(!svg.contains("v(in)"));
    // The same entry copies the main window's graph as soon as its record is current again.
    app_->window->set_current(app_->window->main_record());
    app_->menu(MenuId::Copy);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->data("image/svg+xml").contains("v(in)"));
}

QTEST_MAIN(FileCommandsTest)
#include "qt_file_commands_test.moc"
