// Output routing of the window program: reports gathered per command line, boxes of painting
// queued and not repeated, the listing window and its temporary file, the prompt box.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "frontend/routing/listing_window.h"
#include "frontend/routing/window_sink.h"
#include "frontend/support/scripted_interaction.h"
#include "interp/interp.h"
#include "session.h"

// Checks how text written through a Session's output calls reaches the user by way of a
// WindowSink: as message boxes, pane messages, listing windows or prompts. init() builds all the
// objects anew for each slot, and ui_ records boxes and prompts and plays back prepared answers.
// Writes between begin_line() and end_line() are gathered: a command line shows its boxes when it
// ends, a paint line queues them for later. Listings pass through files in the directory TMPDIR
// names, which init() points at a directory of the slot's own.
class OutputTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void reportOutsideALineIsOneBoxPerWrite();
    void reportsOfOneLineMakeOneBox();
    void boxTextCountsRepeatsAndStaysShort();
    void printfSystemAndOopsHaveTheErrorIcon();
    void paintBoxesWaitAndAreNotRepeated();
    void queuedBoxesShowFromTheEventLoop();
    void listingOpensAWindowAndDeletesItsFile();
    void leaveFileModeKeepsTheFileAndSaysWhere();
    void missingTempDirectoryAndFailedFile();
    void listingWindowSavesAs();
    void longListingIsShownInPartAndSavedWhole();
    void promptBoxForAMissingArgumentAndInput();
    void batchHandsTheBoxesOver();
    void paneTakesInformationAndErrorsStillBox();

  private:
    QStringList temp_files() const;
    // Declared in order of dependence: sink_ is built from ui_ and main_, and s_ points at sink_.
    // Destruction in reverse order therefore takes each user before what it uses.
    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<QWidget> main_;
    std::unique_ptr<ScriptedInteraction> ui_;
    std::unique_ptr<WindowSink> sink_;
    std::unique_ptr<Session> s_;
    int record_a_ = 0, record_b_ = 0;  // two window records, by address
};

void OutputTest::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    // Set before a slot writes any listing, so that temp_files() sees exactly the files the slot
    // left behind.
    qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    main_ = std::make_unique<QWidget>();
    ui_ = std::make_unique<ScriptedInteraction>();
    sink_ = std::make_unique<WindowSink>(*ui_, main_.get());
    s_ = std::make_unique<Session>();
    s_->out.sink = sink_.get();
}

// Goes from user to used: the session holds a plain pointer to the sink, and the sink was given
// ui_ and main_. The directory goes last because its destructor removes the folder. TMPDIR belongs
// to the whole process and would otherwise name a folder that is gone.
void OutputTest::cleanup() {
    s_.reset();
    sink_.reset();
    ui_.reset();
    main_.reset();
    qunsetenv("TMPDIR");
    tmp_.reset();
}

QStringList OutputTest::temp_files() const { return QDir(tmp_->path()).entryList(QDir::Files); }

void OutputTest::reportOutsideALineIsOneBoxPerWrite() {
    out_errorf(*s_, stderr, "Warning: %s", "one");
    out_fprintf(*s_, stdout, "two\n");
    // No line is open, so each write shows its box at once. The missing newline is added to the
    // first text and the second keeps its single one.
    QCOMPARE(ui_->box_texts(), (QStringList{"Warning: one\n", "two\n"}));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Warning);
    QCOMPARE(ui_->boxes[0].title, QString());
    QCOMPARE(ui_->boxes[0].parent, main_.get());
    // A write to a file is never a box.
    std::FILE* f = std::tmpfile();
    // The text begins like an error, but the stream is neither stdout nor stderr, so the count
    // below stays at two.
    out_fprintf(*s_, f, "Error: into a file\n");
    std::fclose(f);
    QCOMPARE(ui_->boxes.size(), size_t(2));
}

void OutputTest::reportsOfOneLineMakeOneBox() {
    // Every piece of every report of the line, shown once the line is over.
    sink_->begin_line(&record_a_, LineKind::Command, "let a = q ; let b = q");
    // Three failures, two of them alike, become two text lines in one box. The text given to
    // begin_line() lacks the third statement, yet its report is gathered as well: what counts is
    // being written before end_line().
    cp_evloop(*s_, "let a = q ; let b = q ; let c = r");
    QVERIFY(ui_->boxes.empty());
    sink_->end_line();
    QCOMPARE(ui_->box_texts(),
             QStringList{"Error: q: no such vector. (2 times)\nError: r: no such vector.\n"});
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Warning);
}

void OutputTest::boxTextCountsRepeatsAndStaysShort() {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // Five lines over the limit, so the last case expects the first kMaxBoxLines lines and then
    // "(5 more lines)".
    std::string many;
    for (int i = 0; i < WindowSink::kMaxBoxLines + 5; i++)
        many += "line " + std::to_string(i) + "\n";
    std::string first_lines;
    for (int i = 0; i < WindowSink::kMaxBoxLines; i++)
        first_lines += "line " + std::to_string(i) + "\n";
    // Blank lines separate blocks. Within a block a repeated line is kept at its first place with
    // a count, so a, b, a, a gives "W: a (3 times)" before "W: b". Equal blocks are then folded
    // too: a block of one line carries the count on that line, a longer one on a line of its own.
    // Both counts multiply, so two W lines in each of two equal blocks give "W (4 times)".
    const Case cases[] = {
        {"pieces join into lines", "Error: " + std::string("x") + "\n", "Error: x\n"},
        {"repeats once with count", "W: a\nW: b\nW: a\nW: a\n", "W: a (3 times)\nW: b\n"},
        {"blank lines are not counted", "\nSystem wants: ls\n\nx\n", "\nSystem wants: ls\n\nx\n"},
        {"a last line without end", "a\nb", "a\nb\n"},
        // The load report of two plots: their Title and Date lines stay in their own block.
        {"blocks keep their lines",
         "Title: t\nName: Tran\nDate: d\n\nTitle: t\nName: AC\nDate: d\n\n",
         "Title: t\nName: Tran\nDate: d\n\nTitle: t\nName: AC\nDate: d\n\n"},
        {"a block said again", "A\nB\n\nC\n\nA\nB\n\nC\n", "A\nB\n(2 times)\n\nC (2 times)\n"},
        {"repeated lines within a repeated block", "W\nW\n\nW\nW\n\n", "W (4 times)\n\n"},
        {"long boxes are cut with a count", many, first_lines + "(5 more lines)\n"},
    };
    for (const Case& c : cases) {
        std::string got = window_sink_box_text(c.text, WindowSink::kMaxBoxLines);
        QVERIFY2(got == c.shown, (std::string(c.name) + ": got \"" + got + "\"").c_str());
    }
}

// Consecutive reports with the same icon and title share a box, and a change of either starts
// another. The printf and system texts join in the first box, the warning gets the second, and
// oops() gets a third because its title differs.
void OutputTest::printfSystemAndOopsHaveTheErrorIcon() {
    sink_->begin_line(nullptr, LineKind::Command, "x");
    out_printf(*s_, "%s-%s done\n", "marvik", "3e2");
    out_system(*s_, "ls -l");
    out_errorf(*s_, stderr, "Warning: w\n");
    sink_->oops("Something wants inchar()");
    sink_->end_line();
    QCOMPARE(ui_->boxes.size(), size_t(3));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Error);
    QCOMPARE(ui_->boxes[0].title, QString());
    // The system report brings its own blank line in front, which keeps the two texts apart inside
    // the one box.
    QCOMPARE(ui_->boxes[0].text, QStringLiteral("marvik-3e2 done\n\nSystem wants: ls -l\n"));
    QCOMPARE(ui_->boxes[1].icon, BoxIcon::Warning);
    QCOMPARE(ui_->boxes[1].text, QStringLiteral("Warning: w\n"));
    QCOMPARE(ui_->boxes[2].icon, BoxIcon::Error);
    QCOMPARE(ui_->boxes[2].title, QStringLiteral("Oops"));
    QCOMPARE(ui_->boxes[2].text, QStringLiteral("Something wants inchar()\n"));
}

void OutputTest::paintBoxesWaitAndAreNotRepeated() {
    // Plays one repaint and then shows the queue directly, so that the steps need no event loop.
    auto paint = [this](const void* record, const char* line, const char* report) {
        sink_->begin_line(record, LineKind::Paint, line);
        // An empty report writes nothing, which makes the paint a clean one.
        if (*report) out_errorf(*s_, stderr, "%s", report);
        sink_->end_line();
        // A failure here returns from the lambda only, not from the test. The queue is then not
        // shown.
        QVERIFY(ui_->boxes.empty());  // never inside the paint
        sink_->show_queued();
    };
    struct Step {
        const void* record;
        const char* line;
        const char* report;
        const char* shown;  // null: no box
    };
    // A box is held back when the record, the line and the report all match that window's last
    // paint. The sixth step paints without a report, which clears the memory, so the seventh shows
    // the same warning as the fifth again.
    const Step steps[] = {
        {&record_a_, "plot a", "Warning: w\n", "Warning: w\n"},
        {&record_a_, "plot a", "Warning: w\n", nullptr},         // the same repaint again
        {&record_b_, "plot a", "Warning: w\n", "Warning: w\n"},  // another window's own
        {&record_a_, "plot a", "Warning: v\n", "Warning: v\n"},  // other reports
        {&record_a_, "plot b", "Warning: v\n", "Warning: v\n"},  // another line
        {&record_a_, "plot b", "", nullptr},
        {&record_a_, "plot b", "Warning: v\n", "Warning: v\n"},  // after a clean paint
    };
    int n = 0;
    for (const Step& step : steps) {
        paint(step.record, step.line, step.report);
        QStringList expected;
        if (step.shown) expected << step.shown;
        QVERIFY2(ui_->box_texts() == expected, qPrintable(QString("step %1").arg(n)));
        // Leaves each step to be compared with its own boxes alone.
        ui_->clear_shown();
        n++;
    }
    // A line stored anew shows its reports again.
    sink_->forget(&record_a_);
    // The same record, line and report as the last step, which would be held back without the
    // forget() above.
    paint(&record_a_, "plot b", "Warning: v\n");
    QCOMPARE(ui_->box_texts(), QStringList{"Warning: v\n"});
}

void OutputTest::queuedBoxesShowFromTheEventLoop() {
    sink_->begin_line(&record_a_, LineKind::Paint, "plot a");
    out_errorf(*s_, stderr, "Warning: from paint\n");
    sink_->end_line();
    // Ending a paint line only queues its box; nothing is on the screen yet.
    QCOMPARE(sink_->queued(), size_t(1));
    // Not while a command line runs.
    sink_->begin_line(nullptr, LineKind::Command, "display");
    // Gives the queue its chance to show while a command line is open, so the check below proves
    // that it waits.
    QCoreApplication::processEvents();
    QVERIFY(ui_->boxes.empty());
    sink_->end_line();
    // The end of the command line shows the waiting box itself, with no further turn of the event
    // loop.
    QCOMPARE(ui_->box_texts(), QStringList{"Warning: from paint\n"});
    QCOMPARE(sink_->queued(), size_t(0));

    sink_->begin_line(&record_b_, LineKind::Paint, "plot a");
    out_errorf(*s_, stderr, "Warning: later\n");
    sink_->end_line();
    // No command line follows this time, so the box has to come from the event loop, which this
    // macro keeps running until the count fits or time is up. The first box was not cleared, hence
    // two.
    QTRY_COMPARE(ui_->boxes.size(), size_t(2));
    QCOMPARE(ui_->boxes[1].text, QStringLiteral("Warning: later\n"));
}

void OutputTest::listingOpensAWindowAndDeletesItsFile() {
    sink_->begin_line(&record_a_, LineKind::Command, "fourier");
    // False leaves the listing open for more pieces and true on the last one ends it, so three
    // writes make one window.
    out_page(*s_, "Fourier analysis\r\n", false);
    out_pagef(*s_, "%d\t%s\r\n", 1, "1.0e+00");
    out_page(*s_, "end\r\n", true);
    sink_->end_line();
    QVERIFY(ui_->boxes.empty());
    ListingWindow* w = sink_->last_listing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The pieces were written with \r\n, but the view's text has plain \n.
    QCOMPARE(w->text(), QStringLiteral("Fourier analysis\n1\t1.0e+00\nend\n"));
    QVERIFY(w->windowTitle().startsWith("mvk"));
    auto* view = w->findChild<QPlainTextEdit*>("text");
    QVERIFY(view && view->isReadOnly());
    QFontMetrics metrics(view->font());
    // A narrow and a wide letter of equal width mean a fixed pitch font, which the columns of a
    // listing need to line up.
    QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('M'));
    QVERIFY2(temp_files().isEmpty(), qPrintable(temp_files().join(",")));
    // The window does not block, and Close ends it.
    QTest::mouseClick(w->findChild<QPushButton*>("close"), Qt::LeftButton);
    // The window may be deleted later from the event loop, so this waits for the sink to drop its
    // pointer. Don't use w after the click.
    QTRY_VERIFY(!sink_->last_listing());
}

// With leave_file set a listing ends as a file and a box naming it, and no window opens.
void OutputTest::leaveFileModeKeepsTheFileAndSaysWhere() {
    s_->out.leave_file = true;
    sink_->begin_line(nullptr, LineKind::Command, "fourier");
    out_page(*s_, "kept\r\n", true);
    sink_->end_line();
    QCOMPARE(temp_files().size(), 1);
    // Indexing is valid because the comparison above ends the test unless there is exactly one
    // file.
    QString path = QDir(tmp_->path()).filePath(temp_files()[0]);
    QVERIFY(temp_files()[0].startsWith("mvk"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file keeps the bytes as they were written, \r\n included.
    QCOMPARE(f.readAll(), QByteArray("kept\r\n"));
    QCOMPARE(ui_->boxes.size(), size_t(1));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Information);
    QCOMPARE(ui_->boxes[0].title, QStringLiteral("Fourier listing"));
    QCOMPARE(ui_->boxes[0].text, "Left output in temp file: " + path + "\n");
    QCOMPARE(ui_->boxes[0].parent, main_.get());
    QVERIFY(!sink_->last_listing());

    // Two listings of one line (two vectors): one box, a line for each file (they once ran
    // together on one line).
    ui_->clear_shown();
    sink_->begin_line(nullptr, LineKind::Command, "fourier");
    out_page(*s_, "first\r\n", true);
    out_page(*s_, "second\r\n", true);
    sink_->end_line();
    s_->out.leave_file = false;
    QCOMPARE(ui_->boxes.size(), size_t(1));
    QCOMPARE(ui_->boxes[0].text.count("\n"), 2);
    QCOMPARE(ui_->boxes[0].text.count("Left output in temp file: "), 2);
}

void OutputTest::paneTakesInformationAndErrorsStillBox() {
    std::vector<std::pair<MessageKind, std::string>> pane;
    // With this callback set, messages go to the pane and information no longer makes a box.
    sink_->on_message = [&pane](MessageKind k, std::string_view t) {
        pane.emplace_back(k, std::string(t));
    };
    // A line's information goes to the pane only; its errors to the pane and one box.
    sink_->begin_line(nullptr, LineKind::Command, "meas ...; load ...");
    out_fprintf(*s_, stdout, "Title:  rc\n");
    out_fprintf(*s_, stdout, "Plot: tran1\n");
    out_errorf(*s_, stderr, "Warning: bad offset\n");
    out_errorf(*s_, stderr, "Error: no such vector v(9)\n");
    out_printf(*s_, "m = 1.5\n");
    sink_->end_line();
    using P = std::pair<MessageKind, std::string>;
    // Neighbouring writes of one kind merge, as the two stdout lines do, but the order of kinds is
    // kept, so the last Output stays an entry of its own. The warning and the error both come
    // through out_errorf on stderr and are told apart by their text.
    QCOMPARE(pane, (std::vector<P>{{MessageKind::Output, "Title:  rc\nPlot: tran1\n"},
                                   {MessageKind::Warning, "Warning: bad offset\n"},
                                   {MessageKind::Error, "Error: no such vector v(9)\n"},
                                   {MessageKind::Output, "m = 1.5\n"}}));
    // The warning stays in the pane without a box. So does the printf text, which has the Error
    // icon when no pane callback is set.
    QCOMPARE(ui_->box_texts(), QStringList{"Error: no such vector v(9)\n"});

    // A paint says the same once: the pane follows the boxes' rule for repaints.
    pane.clear();
    ui_->clear_shown();
    for (int i = 0; i < 2; i++) {
        sink_->begin_line(&record_a_, LineKind::Paint, "plot v(1)");
        out_fprintf(*s_, stdout, "Plot: tran1\n");
        sink_->end_line();
    }
    sink_->show_queued();
    // Two equal paints give one entry, and since it is information no box was queued either.
    QCOMPARE(pane.size(), size_t(1));
    QVERIFY(ui_->boxes.empty());

    // Report in Message Boxes: the information boxes come back beside the pane.
    pane.clear();
    sink_->information_boxes = true;
    sink_->begin_line(nullptr, LineKind::Command, "print");
    out_fprintf(*s_, stdout, "x = 1\n");
    sink_->end_line();
    QCOMPARE(pane.size(), size_t(1));
    QCOMPARE(ui_->box_texts(), QStringList{"x = 1\n"});
}

// Tells a failure that may pass from one that switches listings off. A directory that isn't there
// leaves the pager on, while one that refuses the file sets pager_off(), and mending TMPDIR does
// not undo that.
void OutputTest::missingTempDirectoryAndFailedFile() {
    // No temporary directory: said, and the next listing tries again.
    qputenv("TMPDIR", QFile::encodeName(tmp_->path() + "/absent"));
    out_page(*s_, "a\r\n", true);
    QCOMPARE(ui_->box_texts(), QStringList{"Couldn't find the TEMP directory\n"});
    QCOMPARE(ui_->boxes[0].title, QStringLiteral("Temp file open error"));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Error);
    QVERIFY(!sink_->pager_off());
    // A directory that takes no file: said once, and listings are off from then on.
    qputenv("TMPDIR", "/proc");
    out_page(*s_, "b\r\n", true);
    QCOMPARE(ui_->boxes.size(), size_t(2));
    QVERIFY(sink_->pager_off());
    qputenv("TMPDIR", QFile::encodeName(tmp_->path()));
    // The directory is good again, but with the pager off this listing leaves no box, no window
    // and no file.
    out_page(*s_, "c\r\n", true);
    QCOMPARE(ui_->boxes.size(), size_t(2));
    QVERIFY(!sink_->last_listing());
    QVERIFY(temp_files().isEmpty());
}

void OutputTest::listingWindowSavesAs() {
    QString target = QDir(tmp_->path()).filePath("saved.txt");
    ListingWindow w(nullptr, *ui_, "mvk", QByteArray("x\r\ny\r\n"));
    // The window lives on the stack, so closing it must not delete it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // One answer is used per click, in this order: Cancel, a path that works, and a path in a
    // folder that does not exist.
    ui_->save_files = {std::nullopt, target, tmp_->path() + "/no/such/dir/f.txt"};
    auto* save = w.findChild<QPushButton*>("save_as");
    QVERIFY(save);
    QTest::mouseClick(save, Qt::LeftButton);  // cancelled: nothing written
    QVERIFY(!QFile::exists(target));
    QTest::mouseClick(save, Qt::LeftButton);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Save As writes the original bytes, not the view's text with its changed line ends.
    QCOMPARE(f.readAll(), QByteArray("x\r\ny\r\n"));
    QVERIFY(ui_->boxes.empty());
    QTest::mouseClick(save, Qt::LeftButton);  // a path that cannot be written is said
    QCOMPARE(ui_->boxes.size(), size_t(1));
    QCOMPARE(ui_->boxes[0].icon, BoxIcon::Error);
    QVERIFY(ui_->boxes[0].text.startsWith("Couldn't write " + tmp_->path() + "/no/such/dir/f.txt"));
}

void OutputTest::longListingIsShownInPartAndSavedWhole() {
    // A listing handed over in pieces (a print of many points): it goes to its file as it
    // comes; the window shows its first part and a line saying what is left out, and Save As
    // writes it all, read back from the file.
    const qint64 kLines = 3 * ListingWindow::kShownBytes / 32;
    sink_->begin_line(nullptr, LineKind::Command, "print");
    sink_->listing_begin(false);
    char line[64];
    qint64 total = 0;
    for (qint64 i = 0; i < kLines; i++) {
        // A row is 10 + 1 + 18 + 2 = 31 bytes while the index fits ten digits, well inside the
        // buffer. With 3 * kShownBytes / 32 rows the listing comes to about 2.9 times what the
        // window shows, so it has to be cut.
        const int n = std::snprintf(line, sizeof line, "%10lld\t%.12e\r\n", i, i * 0.5);
        sink_->listing_part(std::string_view(line, static_cast<std::size_t>(n)));
        total += n;
    }
    sink_->listing_end();
    sink_->end_line();
    ListingWindow* w = sink_->last_listing();
    QVERIFY(w);
    // size() is the length of the whole listing in bytes, not of the part on show.
    QCOMPARE(w->size(), total);
    QVERIFY(!w->complete());
    const QString shown = w->text();
    // The extra 200 characters leave room for the closing line that tells what was left out.
    QVERIFY2(shown.size() <= ListingWindow::kShownBytes + 200,
             qPrintable(QString::number(shown.size())));
    QVERIFY(shown.startsWith("         0\t0.000000000000e+00\n"));
    QVERIFY2(shown.endsWith("Save As writes all of it\n"), qPrintable(shown.right(120)));
    QVERIFY(temp_files().isEmpty());  // gone from the folder, read through the window's handle
    const QString target = QDir(tmp_->path()).filePath("all.txt");
    ui_->save_files = {target};
    QTest::mouseClick(w->findChild<QPushButton*>("save_as"), Qt::LeftButton);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), total);
    const int last =
        std::snprintf(line, sizeof line, "%10lld\t%.12e\r\n", kLines - 1, (kLines - 1) * 0.5);
    // Formats the last row again and compares it with the file's tail. Together with the size this
    // shows that the saved copy reaches the end of the listing.
    f.seek(total - last);
    QCOMPARE(f.read(last), QByteArray(line));
    QVERIFY(ui_->boxes.empty());
    w->close();
}

void OutputTest::promptBoxForAMissingArgumentAndInput() {
    // plot without arguments asks; the answer given is offered the next time, and Cancel
    // empties it.
    ui_->prompts = {QStringLiteral("  "), std::nullopt, std::nullopt};
    sink_->begin_line(&record_a_, LineKind::Command, "plot");
    // Each plot uses up one prepared answer. The first gives two blanks, which the second prompt
    // offers as its previous text; the second is cancelled, so the third offers nothing.
    cp_evloop(*s_, "plot");
    cp_evloop(*s_, "plot");
    cp_evloop(*s_, "plot");
    sink_->end_line();
    QCOMPARE(ui_->prompts_shown.size(), size_t(3));
    QCOMPARE(ui_->prompts_shown[0].question, QStringLiteral("which variable?"));
    QCOMPARE(ui_->prompts_shown[1].previous, QStringLiteral("  "));
    QCOMPARE(ui_->prompts_shown[2].previous, QString());
    // The sink tells a cancelled box from an empty answer (`$<` reads EOF from the first).
    ui_->prompts = {QString(), std::nullopt};
    // An empty answer comes back as an empty string, a cancelled box as no value at all. Callers
    // have to keep the two apart.
    QCOMPARE(sink_->prompt("", "x"), std::optional<std::string>(""));
    QCOMPARE(sink_->prompt("", "x"), std::optional<std::string>());
    // Reports made before the question are shown before it.
    ui_->prompts = {std::nullopt};
    ui_->clear_shown();
    sink_->begin_line(nullptr, LineKind::Command, "");
    out_errorf(*s_, stderr, "Warning: first\n");
    out_prompt(*s_, "q?");
    // The line is still open here, so it is the prompt that brought out the gathered warning.
    // After end_line() the count is still one: the box is not shown twice.
    QCOMPARE(ui_->box_texts(), QStringList{"Warning: first\n"});
    sink_->end_line();
    QCOMPARE(ui_->boxes.size(), size_t(1));
}

// In a batch reports are gathered without a command line, and end_batch() returns them instead of
// showing them. The caller decides when to pass them to show().
void OutputTest::batchHandsTheBoxesOver() {
    sink_->begin_batch();
    QVERIFY(sink_->batching());
    out_errorf(*s_, stderr, "Warning: a\n");
    out_errorf(*s_, stderr, "Warning: a\n");
    sink_->oops("Something wants inchar()");
    std::vector<WindowSink::Gathered> got = sink_->end_batch();
    QVERIFY(!sink_->batching());
    QVERIFY(ui_->boxes.empty());
    // The two equal warnings fold into one entry with a count, and the oops text stays separate
    // under its own title and icon.
    QCOMPARE(got.size(), size_t(2));
    QCOMPARE(got[0].text, QStringLiteral("Warning: a (2 times)\n"));
    QCOMPARE(got[1].title, QStringLiteral("Oops"));
    sink_->show(got);
    QCOMPARE(ui_->boxes.size(), size_t(2));
    QCOMPARE(ui_->boxes[1].icon, BoxIcon::Error);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the meta-object code for a Q_OBJECT class declared in a .cpp file, and the test would not
// link without it.
QTEST_MAIN(OutputTest)
#include "qt_output_test.moc"
