// The Command, Plot, Analysis, Fourier and About dialogs, opened from the main window's menu
// and answered through the scripted Interaction; their checks and lines as plain functions.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/dialogs/common_dialog_error.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_memory.h"
#include "frontend/dialogs/fourier_dialog.h"
#include "frontend/dialogs/plot_dialog.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/graph_view.h"
#include "support/capture_sink.h"

// Opens the main window's dialogs on a loaded transient rawfile and checks what they leave in the
// window's record, in the message boxes and in the Fourier listing. A test that goes through the
// menu first pushes a callback into app_->ui.dialogs and then picks the menu entry; the callback
// runs while the dialog is open and plays the user, finding controls by control_name and ending
// with the result of press, or with -1 when a control is not as expected. The callback has to be
// queued before the menu call, because that call returns when the dialog has been answered. Other
// tests call the plain check, scroll and text functions directly, or build a FourierDialog
// themselves to look at focus and scroll bars.
class DialogBoxesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void commandDialogStoresOrEmptiesTheLine();
    void plotDialogBuildsTheLineWithItsStyle();
    void plotDialogDbCheckKeepsItOpen();
    void plotHistoryAfterThirtyPlots();
    void analysisDialogOkKeepsCancelRestores();
    void fourierChecksInTheirOrder();
    void fourierScrollTable();
    void fourierBarsInTheDialog();
    void fourierRunsItsLinesAndKeepsSettings();
    void fourierCreateFileLeavesTheListing();
    void fourierWorksOnTheChosenAnalysis();
    void aboutBox();
    void commonDialogErrorTexts();

  private:
    // Declared before app_, so that even without cleanup the members are destroyed in the right
    // order: the fixture first, then the folder its database lies in.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
    // Full path of the transient rawfile inside dir_; it names a real file only between init and
    // cleanup.
    QString tran_;
};

// Qt Test calls this before each test function and cleanup after it, so settings remembered by one
// dialog test cannot reach the next.
void DialogBoxesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    tran_ = dir_->filePath("tran.raw");
    // The file has to be written before the load below; 201 is its number of points.
    write_tran_rawfile(tran_, 201);
    app_ = std::make_unique<AppFixture>();
    // A failure here makes Qt Test leave out the test function that would follow, so the tests can
    // rely on a loaded database.
    QVERIFY(app_->window->load_database(tran_));
    AppFixture::settle();
    // Cleared last, after the pending events have run: boxes or dialogs noted during the load
    // would otherwise be counted by tests that compare the whole list.
    app_->ui.clear_shown();
}

void DialogBoxesTest::cleanup() {
    // The fixture goes first, so the window is gone before the folder holding its database is
    // deleted.
    app_.reset();
    dir_.reset();
}

// Opens the dialog three times on the same record: accepted, cancelled, and refused for length.
// The second part builds on the first, since "plot v(out)" stored by Ok is the line that Cancel
// must leave alone.
void DialogBoxesTest::commandDialogStoresOrEmptiesTheLine() {
    WindowRecord& main = app_->window->main_record();
    main.command = "plot v(in)";
    // Leaving with -1 skips Ok, so the record would still hold "plot v(in)" and the comparison
    // after the menu call would fail.
    app_->ui.dialogs.push_back([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>(control_name(ControlId::CommandLine));
        if (!edit) return -1;
        if (edit->text() != "plot v(in)") return -1;  // shows the current line
        if (!d.findChild<QLabel*>() || d.findChild<QLabel*>()->text() != "Command?") return -1;
        edit->setText("plot v(out)");
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::CommandLine);
    QCOMPARE(app_->ui.dialogs_shown, QStringList{"CommandBox"});
    QCOMPARE(main.command, std::string("plot v(out)"));
    // An accepted line is executed from the paint, so this flag has to be set for the graph to
    // show it. With error_seen clear and no box, the line was taken without complaint.
    QVERIFY(main.graph.flags.run_on_paint);
    QVERIFY(!main.graph.flags.error_seen);
    QVERIFY(app_->ui.boxes.empty());

    // Cancel changes nothing: the line, the flags and the picture stay (it once emptied the
    // line and blanked the graph).
    const QImage picture = app_->window->main_view()->picture();
    // The picture alone would not reveal a needless second run that draws the same curves, so the
    // number of runs is compared as well.
    const long runs = app_->window->picture_runs();
    app_->ui.dialogs.push_back([](QDialog& d) {
        // The text differs from the stored "plot v(out)", so a Cancel that stored it anyway would
        // be noticed.
        d.findChild<QLineEdit*>(control_name(ControlId::CommandLine))->setText("plot v(in)");
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::CommandLine);
    QCOMPARE(main.command, std::string("plot v(out)"));
    QVERIFY(main.graph.flags.run_on_paint);
    QCOMPARE(app_->window->picture_runs(), runs);
    QCOMPARE(app_->window->main_view()->picture(), picture);

    // A line past the lexer's limit is refused whole and the dialog stays open.
    main.command = "plot v(in)";
    // "plot " and 600 letters make 605 characters, well over the 511 that the box has to mention.
    // A result of 0 from press is taken as a dialog still open, and then Cancel is needed to get
    // out of it; another code is handed on at once.
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>(control_name(ControlId::CommandLine))
            ->setText("plot " + QString(600, 'x'));
        int code = press(d, ControlId::Ok);
        if (code != 0) return code;
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::CommandLine);
    // One box for the refused Ok; the Cancel that follows must not add a second.
    QCOMPARE(app_->ui.boxes.size(), size_t(1));
    QVERIFY(app_->ui.boxes[0].text.contains("511"));
}

// Checks the text-to-line conversion on its own first, then the same conversion through the
// dialog, and last what the dialog remembers for its next opening.
void DialogBoxesTest::plotDialogBuildsTheLineWithItsStyle() {
    struct Case {
        const char* text;
        PlotStyleChoice style;
        const char* line;
    };
    // The style becomes a word after the text, and Linear adds none. Bode is different:
    // "v(2)/v(1)" is wrapped twice, as db(v(2)/v(1)) and as ph(v(2)/v(1)), giving two plot
    // commands joined by " ; ", both with xlog. Several vectors, as in the Polar row, pass through
    // as one text.
    const Case kCases[] = {
        {"v(2)", PlotStyleChoice::XLog, "plot v(2) xlog"},
        {"v(2)", PlotStyleChoice::YLog, "plot v(2) ylog"},
        {"v(2) v(3)", PlotStyleChoice::Polar, "plot v(2) v(3) polar"},
        {"v(2)", PlotStyleChoice::Linear, "plot v(2)"},
        {"v(2)/v(1)", PlotStyleChoice::Bode, "plot db(v(2)/v(1)) xlog ; plot ph(v(2)/v(1)) xlog"}};
    for (const Case& c : kCases) QCOMPARE(plot_command_line(c.text, c.style), std::string(c.line));

    WindowRecord& main = app_->window->main_record();
    app_->ui.dialogs.push_back([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(control_name(ControlId::CommandLine));
        if (!combo || !combo->isEditable()) return -1;
        for (PlotStyleChoice id : {PlotStyleChoice::Linear, PlotStyleChoice::XLog,
                                   PlotStyleChoice::YLog, PlotStyleChoice::Polar})
            if (!d.findChild<QRadioButton*>(control_name(id))) return -1;
        // In a window that has had no Plot dialog yet, Linear is the style checked.
        if (!d.findChild<QRadioButton*>(control_name(PlotStyleChoice::Linear))->isChecked())
            return -1;
        // click() sends the clicked signal as a user's press does; setChecked() would change the
        // button without it.
        d.findChild<QRadioButton*>(control_name(PlotStyleChoice::XLog))->click();
        combo->setEditText("v(out)");
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::PlotCommand);
    QCOMPARE(app_->ui.dialogs_shown, QStringList{"PlotBox"});
    // The entered "v(out)" and the XLog button give the line by the rule of the table above, with
    // "plot " in front and " xlog" behind.
    QCOMPARE(main.command, std::string("plot v(out) xlog"));
    // The style is kept in the window's record, apart from the line, and the second opening below
    // has to show it checked again.
    QCOMPARE(main.plot_style_choice, PlotStyleChoice::XLog);
    QVERIFY(main.graph.flags.run_on_paint);
    QCOMPARE(main.graph.grid_type, GridType::XLog);  // the line ran at the repaint

    // The next opening shows the last text and the chosen style; Cancel changes nothing.
    const QImage picture = app_->window->main_view()->picture();
    // Changes the text before cancelling, so the comparisons after the menu call would catch a
    // Cancel that stores or draws something.
    app_->ui.dialogs.push_back([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(control_name(ControlId::CommandLine));
        if (combo->currentText() != "v(out)") return -1;
        if (!d.findChild<QRadioButton*>(control_name(PlotStyleChoice::XLog))->isChecked())
            return -1;
        combo->setEditText("v(in)");
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::PlotCommand);
    QVERIFY(app_->ui.all_used());
    QCOMPARE(main.command, std::string("plot v(out) xlog"));
    QCOMPARE(app_->window->main_view()->picture(), picture);
}

// The db refusal comes after the new line has been written to the record, so the test looks at the
// record twice: inside the callback, where the refused line is in place and run_on_paint is off,
// and after the dialog is closed, where the old line and flag must be back.
void DialogBoxesTest::plotDialogDbCheckKeepsItOpen() {
    WindowRecord& main = app_->window->main_record();
    bool stayed_open = false;
    // Captures by reference are fine here, as the callback runs inside the menu call while main
    // and stayed_open still exist. It also runs after the two assignments below, though it is
    // written above them.
    app_->ui.dialogs.push_back([&](QDialog& d) {
        d.findChild<QComboBox*>(control_name(ControlId::CommandLine))->setEditText("db(v(out))");
        int code = press(d, ControlId::Ok);
        // Read at once after Ok, while the dialog is still open; once it has closed, the record is
        // restored and the refused state can no longer be seen.
        stayed_open =
            code == 0 && main.command == "plot db(v(out))" && !main.graph.flags.run_on_paint;
        // Ends the dialog as Cancel would, without a second press.
        return int(QDialog::Rejected);
    });
    main.command = "plot v(in)";
    // Set on purpose: the refusal turns the flag off, so finding it on again afterwards proves
    // that it was restored.
    main.graph.flags.run_on_paint = true;
    app_->menu(MenuId::PlotCommand);
    QVERIFY(stayed_open);
    // Cancelled after the refusal: the window has the line and flags it had before.
    QCOMPARE(main.command, std::string("plot v(in)"));
    QVERIFY(main.graph.flags.run_on_paint);
    // The loaded plot is a transient one, which is why db(v(out)) is refused.
    QCOMPARE(app_->ui.box_texts(), QStringList{"db allowed only in AC analysis"});
    QCOMPARE(app_->ui.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(app_->ui.boxes[0].icon, BoxIcon::Error);

    // A name that merely contains "db" is not a call of db.
    app_->ui.clear_shown();
    // Ordinary text on the same transient plot has to be accepted without a box.
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QComboBox*>(control_name(ControlId::CommandLine))->setEditText("v(out)");
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::PlotCommand);
    QVERIFY(app_->ui.boxes.empty());
    QCOMPARE(main.command, std::string("plot v(out)"));
}

// Enters thirty different texts and opens the dialog once more to read its list. The number at the
// end of a text tells how old it is, from v(out)*1 to v(out)*30.
void DialogBoxesTest::plotHistoryAfterThirtyPlots() {
    for (int i = 1; i <= 30; i++) {
        // The counter is captured by value, so the callback keeps the number of its own round.
        app_->ui.dialogs.push_back([i](QDialog& d) {
            d.findChild<QComboBox*>(control_name(ControlId::CommandLine))
                ->setEditText(QStringLiteral("v(out)*%1").arg(i));
            return press(d, ControlId::Ok);
        });
        app_->menu(MenuId::PlotCommand);
    }
    QStringList listed;
    // The list items are collected first and the edit text is then put in front, so index 0 is the
    // edit part and the list starts at index 1. Ok accepts v(out)*30 again, which makes this the
    // 31st accepted plot.
    app_->ui.dialogs.push_back([&listed](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>(control_name(ControlId::CommandLine));
        for (int i = 0; i < combo->count(); i++) listed << combo->itemText(i);
        listed.prepend(combo->currentText());
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::PlotCommand);
    // The edit part holds the newest; the list the 24 newest, newest first.
    QCOMPARE(listed.size(), 25);
    QCOMPARE(listed[0], QStringLiteral("v(out)*30"));
    // For k = 0 the item is v(out)*30, the same text as in the edit part; for k = 23 it is
    // v(out)*7. The texts 1 to 6 are no longer offered.
    for (int k = 0; k < 24; k++) QCOMPARE(listed[k + 1], QStringLiteral("v(out)*%1").arg(30 - k));
    // The history itself is bounded too, but holds a little more than the list shows: 26 entries
    // remain after 31 accepted plots.
    QCOMPARE(app_->window->plot_history().entries().size(), size_t(26));
    // A text given again is a new entry, as every accepted plot is.
    PlotHistory ring;
    // This sequence reads the same in both directions, so it checks that duplicates stay; the
    // order is covered by the thirty plots above.
    for (const char* t : {"v(1)", "v(2)", "v(1)"}) ring.add(t);
    QCOMPARE(ring.listed(), (QStringList{"v(1)", "v(2)", "v(1)"}));
}

// A click on a button writes the choice to the record immediately, so Ok has nothing left to store
// and Cancel has to put the earlier value back. Both halves look at the record while the dialog is
// open and again after it has closed.
void DialogBoxesTest::analysisDialogOkKeepsCancelRestores() {
    WindowRecord& main = app_->window->main_record();
    // Goes in step with texts below: the button of ids[i] must be labelled texts[i]. An analysis
    // added here needs its text there and a higher loop limit.
    const AnalysisChoice ids[] = {AnalysisChoice::Transient, AnalysisChoice::Ac,
                                  AnalysisChoice::Dc,        AnalysisChoice::PoleZero,
                                  AnalysisChoice::Noise,     AnalysisChoice::Distortion};
    const char* texts[] = {"Transient", "AC Small-signal", "DC",
                           "Pole-Zero", "Noise",           "Small Signal Distortion"};
    app_->ui.dialogs.push_back([&](QDialog& d) {
        if (d.windowTitle() != "Analysis") return -1;
        for (int i = 0; i < 6; i++) {
            auto* b = d.findChild<QRadioButton*>(control_name(ids[i]));
            if (!b || b->text() != texts[i]) return -1;
        }
        // The database loaded in init is a transient run, so that button starts checked.
        if (!d.findChild<QRadioButton*>(control_name(AnalysisChoice::Transient))->isChecked())
            return -1;
        d.findChild<QRadioButton*>(control_name(AnalysisChoice::Ac))->click();
        if (main.analysis_choice != AnalysisChoice::Ac) return -1;  // at once
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::Analysis);
    QCOMPARE(main.analysis_choice, AnalysisChoice::Ac);

    app_->ui.dialogs.push_back([&](QDialog& d) {
        if (!d.findChild<QRadioButton*>(control_name(AnalysisChoice::Ac))->isChecked()) return -1;
        d.findChild<QRadioButton*>(control_name(AnalysisChoice::Noise))->click();
        // Without this check the last comparison could pass because the click had done nothing,
        // rather than because Cancel restored the value.
        if (main.analysis_choice != AnalysisChoice::Noise) return -1;
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::Analysis);
    QVERIFY(app_->ui.all_used());
    // Back to Ac, which the first opening accepted, and not to the Transient the window started
    // with.
    QCOMPARE(main.analysis_choice, AnalysisChoice::Ac);
}

// Checks fourier_check on text alone, then one refusal in a real dialog, where the focus and the
// kept settings matter too.
void DialogBoxesTest::fourierChecksInTheirOrder() {
    struct Case {
        const char* harmonics;
        const char* degree;
        const char* vectors;
        const char* fundamental;
        const char* error;
    };
    // Rows with several bad fields fix the order of the checks. In the first, four fields are bad
    // and Harmonics is reported; with "10" there, Polydegree is next; "150" is refused before the
    // empty vector list is looked at, and the vector list before the fundamental "0". The number
    // of harmonics must be whole, so "2.5" fails, while blanks around " 12 " and a negative degree
    // pass. "1k 2" fails because of what follows the number.
    const Case kCases[] = {
        {"x", "y", "", "0", "Can't make sense of Harmonics entry"},
        {"", "1", "v(out)", "1k", "Can't make sense of Harmonics entry"},
        {"2.5", "1", "v(out)", "1k", "Can't make sense of Harmonics entry"},
        {"10", "y", "", "0", "Can't make sense of Polydegree entry"},
        {"150", "1", "", "0", "Too many harmonics, 100 is max"},
        {"0", "1", "v(out)", "1k", "Harmonics: 0 is too small; the least is 1."},
        {"-3", "1", "v(out)", "1k", "Harmonics: -3 is too small; the least is 1."},
        {"10", "1", "", "0", "Enter your vector(s)"},
        {"10", "1", "v(out)", "abc", "Can't make sense of Fundamental entry"},
        {"10", "1", "v(out)", "", "Can't make sense of Fundamental entry"},
        {"10", "1", "v(out)", "1k 2", "Can't make sense of Fundamental entry"},
        {"10", "1", "v(out)", "0.0", "Can't make sense of Fundamental entry"},
        {" 12 ", "-2", "v(out)", "1k", ""},
    };
    Session& s = app_->session;
    for (const Case& c : kCases) {
        FourierCheck r = fourier_check(s, c.harmonics, c.degree, c.vectors, c.fundamental);
        QCOMPARE(r.error, QString::fromLatin1(c.error));
        // The right side is true when an error text is expected, so lines have to be empty exactly
        // in those rows and filled in the last one.
        QCOMPARE(r.lines.empty(), *c.error != 0);
    }
    // The other fields are valid, so the limit alone is at work: 150 is replaced by 100 and capped
    // tells the caller so.
    FourierCheck capped = fourier_check(s, "150", "1", "v(out)", "1000");
    QVERIFY(capped.capped);
    QCOMPARE(capped.harmonics, 100);
    // Numbers read as the command language reads them (the field once read "20k" as 20);
    // the lines in their order.
    FourierCheck ok = fourier_check(s, "12", "3", "v(out) v(in)", "20kHz");
    // Two variables are set before the fourier line that works with them. In "20kHz" the k
    // multiplies by 1000 and the letters after it are ignored, which gives 2.0000e+04; the vector
    // list is appended as it was typed.
    QCOMPARE(ok.lines.size(), size_t(3));
    QCOMPARE(ok.lines[0], std::string("set nfreqs = 12"));
    QCOMPARE(ok.lines[1], std::string("set polydegree = 3"));
    QCOMPARE(ok.lines[2], std::string("fourier 2.0000e+04 v(out) v(in)"));
    // "1e1" is a whole number, 10, and so passes as harmonics. The blanks around " 2.5meg " are
    // skipped and meg means a million, hence 2.5000e+06.
    QCOMPARE(fourier_check(s, "1e1", "1", "v(out)", " 2.5meg ").lines[2],
             std::string("fourier 2.5000e+06 v(out)"));
    // A leading minus and a missing digit before the point are both read: -.5e-3 is -0.0005. Zero
    // is refused as fundamental, a negative value is not.
    QCOMPARE(fourier_check(s, "1e1", "1", "v(out)", "-.5e-3").fundamental, -0.0005);
    // A % in the vector list is text, not a format.
    QCOMPARE(fourier_check(s, "2", "1", "v(%s)", "1").lines[2],
             std::string("fourier 1.0000e+00 v(%s)"));

    // In the dialog, the refused field keeps the focus after its box.
    QWidget top;
    // The dialog is built without the menu here, so its settings are passed in and its errors land
    // in a list instead of a box.
    FourierSettings settings;
    settings.vectors = "v(out)";
    QStringList errors;
    FourierDialog::Callbacks callbacks;
    callbacks.error = [&errors](const QString& text) { errors << text; };
    // The parent is declared before the dialog, so the dialog is destroyed first and leaves its
    // parent's list of children. In the other order the parent would delete an object that lives
    // on the stack.
    FourierDialog d(&top, s, settings, callbacks);
    top.show();
    d.show();
    // A window that is not yet on screen cannot hold the focus, which the check further down
    // needs.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // This field is valid, 100u being 1e-4, while the harmonics below are not; the pair shows what
    // becomes of good entries beside a refused one.
    d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->setText("100u");
    d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics))->setText("0");
    d.findChild<QPushButton*>(control_name(ControlId::FourierShow))->click();
    QCOMPARE(errors, QStringList{"Harmonics: 0 is too small; the least is 1."});
    // Polls instead of comparing once, as the focus may move only after further events have been
    // handled.
    QTRY_COMPARE(QApplication::focusWidget(),
                 d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics)));
    // The valid fundamental has been taken over although the run was refused; the refused
    // harmonics leave the earlier number in the settings.
    QCOMPARE(d.settings().fundamental, 100e-6);
    QCOMPARE(d.settings().harmonics, settings.harmonics);
}

// Feeds the same request to both scroll functions. They take the current number, the request and
// the thumb position, and return the new number already held within the range of their field.
void DialogBoxesTest::fourierScrollTable() {
    struct Case {
        ScrollRequest request;
        int from, thumb, harmonics, degree;
    };
    // A line moves by 1 and a page by 2, left being down. Harmonics stay within 2 to 40 and the
    // degree within 1 to 10: a page left from 3 would be 1, which the degree takes and the
    // harmonics raise to 2. Home leads to the upper end and End to the lower one. A thumb position
    // replaces the number, so 55 becomes 40 and 10.
    const Case kCases[] = {
        {ScrollRequest::LineLeft, 5, 0, 4, 4},     {ScrollRequest::LineRight, 5, 0, 6, 6},
        {ScrollRequest::PageLeft, 5, 0, 3, 3},     {ScrollRequest::PageRight, 5, 0, 7, 7},
        {ScrollRequest::Thumb, 5, 8, 8, 8},        {ScrollRequest::Home, 5, 0, 40, 10},
        {ScrollRequest::End, 5, 0, 2, 1},          {ScrollRequest::LineLeft, 2, 0, 2, 1},
        {ScrollRequest::PageRight, 40, 0, 40, 10}, {ScrollRequest::PageLeft, 3, 0, 2, 1},
        {ScrollRequest::Thumb, 5, 55, 40, 10},
    };
    for (const Case& c : kCases) {
        QCOMPARE(fourier_scroll_harmonics(c.from, c.request, c.thumb), c.harmonics);
        // A start of 40 lies outside the degree's range and is cut to 10 first; the page right
        // then gives 12, which is held at 10.
        QCOMPARE(fourier_scroll_degree(std::min(c.from, 10), c.request, c.thumb), c.degree);
    }
}

// The dialog is not shown here: its controls exist once it is built, and the scroll bars react to
// triggerAction without a window on screen.
void DialogBoxesTest::fourierBarsInTheDialog() {
    FourierSettings s;
    // Two different numbers, so bars or fields that were swapped would show.
    s.harmonics = 7;
    s.degree = 4;
    FourierDialog d(nullptr, app_->session, s, {});
    auto* hbar = d.findChild<QScrollBar*>(control_name(ControlId::FourierHarmonicsBar));
    auto* dbar = d.findChild<QScrollBar*>(control_name(ControlId::FourierDegreeBar));
    auto* hedit = d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics));
    auto* dedit = d.findChild<QLineEdit*>(control_name(ControlId::FourierDegree));
    // Checked together before they are used, since a control that is not found comes back as a
    // null pointer.
    QVERIFY(hbar && dbar && hedit && dedit);
    QCOMPARE(hbar->minimum(), 2);
    QCOMPARE(hbar->maximum(), 40);
    QCOMPARE(dbar->minimum(), 1);
    QCOMPARE(dbar->maximum(), 10);
    QCOMPARE(hbar->value(), 7);
    QCOMPARE(dbar->value(), 4);
    // The fundamental was not set above, so this is the default of the settings, 20000, in the
    // field's format with three decimals.
    QCOMPARE(d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->text(),
             QStringLiteral("2.000e+04"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Fourier Analysis"));
    QVERIFY(d.findChild<QPushButton*>(control_name(ControlId::FourierShow))->isDefault());
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::FourierShow))->text(),
             QStringLiteral("Show Tabular Data"));
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::FourierCreateFile))->text(),
             QStringLiteral("Create File"));

    // End on the degree bar: degree 1, harmonics as they were.
    dbar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Qt's own reading of SliderToMaximum would move this bar to 10. The dialog treats it as End,
    // so the field and the bar both have to read 1.
    QCOMPARE(dedit->text(), QStringLiteral("1"));
    QCOMPARE(dbar->value(), 1);
    QCOMPARE(hedit->text(), QStringLiteral("7"));
    // Home on the harmonics bar: 100, clamped to 40; a page right from there stays at 40.
    hbar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(hedit->text(), QStringLiteral("40"));
    // A page from 40 would be 42 and is held at 40; the single step down after it starts from
    // there and gives 39.
    hbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(hbar->value(), 40);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(hedit->text(), QStringLiteral("39"));
    QCOMPARE(hbar->value(), 39);
}

// One opening with a refused run, a good run and Cancel, then a second opening that has to show
// what the good run used.
void DialogBoxesTest::fourierRunsItsLinesAndKeepsSettings() {
    CaptureSink capture;
    // The line and the flag are set by hand, so the check after the run can tell whether the
    // Fourier commands disturbed the window's own state.
    app_->window->main_record().command = "plot v(out)";
    app_->window->main_record().graph.flags.run_on_paint = true;
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>(control_name(ControlId::FourierVectors))->setText("v(out)");
        d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->setText("1000");
        d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics))->setText("150");
        press(d, ControlId::FourierShow);  // too many harmonics: the field shows 100, nothing runs
        if (d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics))->text() != "100")
            return -1;
        // The field has been rewritten to 100 by the refusal, so the second run needs new text. 5
        // and 2 are also what the second opening looks for.
        d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics))->setText("5");
        d.findChild<QLineEdit*>(control_name(ControlId::FourierDegree))->setText("2");
        press(d, ControlId::FourierShow);
        return press(d, ControlId::Cancel);
    });
    {
        // Sends the session's output to capture for this menu call; the end of the block puts the
        // former sink back before the results are examined.
        ScopedSink swap(app_->session, &capture);
        app_->menu(MenuId::Fourier);
    }
    // Exactly one box, from the first press; the second one ran its lines without an error.
    QCOMPARE(app_->ui.box_texts(), QStringList{"Too many harmonics, 100 is max"});
    QCOMPARE(app_->ui.boxes[0].title, QStringLiteral("Error"));
    QCOMPARE(app_->ui.boxes[0].icon, BoxIcon::Error);
    const std::string listing = capture.listings();
    QVERIFY2(listing.find("v(out)") != std::string::npos, listing.c_str());
    // Show Tabular Data must not ask for the listing file to be kept; the Create File test expects
    // the opposite.
    QVERIFY(!capture.last_leave_file);
    // The run set the two variables and left the window's flags alone.
    QVERIFY(app_->window->main_record().graph.flags.run_on_paint);
    QCOMPARE(app_->session.out.leave_file, false);

    // The next opening shows what was entered.
    app_->ui.dialogs.push_back([](QDialog& d) {
        // The fundamental was typed as 1000 but comes back as "1.000e+03", because the number is
        // kept and not the text. The harmonics bar has to follow the restored 5 too.
        bool same =
            d.findChild<QLineEdit*>(control_name(ControlId::FourierVectors))->text() == "v(out)" &&
            d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->text() ==
                "1.000e+03" &&
            d.findChild<QLineEdit*>(control_name(ControlId::FourierHarmonics))->text() == "5" &&
            d.findChild<QLineEdit*>(control_name(ControlId::FourierDegree))->text() == "2" &&
            d.findChild<QScrollBar*>(control_name(ControlId::FourierHarmonicsBar))->value() == 5;
        return same ? press(d, ControlId::Cancel) : -1;
    });
    app_->menu(MenuId::Fourier);
    QVERIFY(app_->ui.all_used());
    // The settings live with the window in its dialog memory, which is how they outlast a dialog
    // that has closed.
    QCOMPARE(dialog_memory(*app_->window).fourier.harmonics, 5);
}

// Takes the same path as Show Tabular Data but with the other button; the listing still reaches
// the sink, and what differs is the flag that leaves the file behind.
void DialogBoxesTest::fourierCreateFileLeavesTheListing() {
    CaptureSink capture;
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>(control_name(ControlId::FourierVectors))->setText("v(out)");
        d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->setText("1e3");
        press(d, ControlId::FourierCreateFile);
        return press(d, ControlId::Cancel);
    });
    {
        ScopedSink swap(app_->session, &capture);
        app_->menu(MenuId::Fourier);
    }
    QVERIFY(!capture.listings().empty());
    // The sink noted the flag during the run, whereas the session's own flag is read after it,
    // when it must be off again.
    QVERIFY(capture.last_leave_file);
    QCOMPARE(app_->session.out.leave_file, false);  // for that run only
    QVERIFY(app_->ui.boxes.empty());
}

void DialogBoxesTest::fourierWorksOnTheChosenAnalysis() {
    // An AC plot loaded after the transient one is current; Transient chosen in the Analysis
    // dialog (no paint since) is what the Fourier run works on.
    const QString ac = dir_->filePath("ac.raw");
    write_ac_rawfile(ac, 51);
    QVERIFY(app_->window->load_database(ac));
    AppFixture::settle();
    app_->ui.clear_shown();
    // Makes sure the AC load really changed the choice; otherwise the click on Transient below
    // would change nothing and the test would prove nothing.
    QCOMPARE(app_->window->main_record().analysis_choice, AnalysisChoice::Ac);
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QRadioButton*>(control_name(AnalysisChoice::Transient))->click();
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::Analysis);
    CaptureSink capture;
    app_->ui.dialogs.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>(control_name(ControlId::FourierVectors))->setText("v(out)");
        d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->setText("1000");
        press(d, ControlId::FourierShow);
        return press(d, ControlId::Cancel);
    });
    {
        ScopedSink swap(app_->session, &capture);
        app_->menu(MenuId::Fourier);
    }
    // No report and a filled listing mean that the lines ran on the transient plot, although the
    // AC plot was loaded last. The report text is passed along so that a failure prints it.
    QVERIFY2(capture.reports().empty(), capture.reports().c_str());
    QVERIFY(!capture.listings().empty());
}

void DialogBoxesTest::aboutBox() {
    QStringList labels;
    // The labels come in the order in which they are found as children and the title is appended
    // last, so the comparison below fixes the order as well as the wording.
    app_->ui.dialogs.push_back([&labels](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        labels << d.windowTitle();
        return press(d, ControlId::Ok);
    });
    app_->menu(MenuId::About);
    QCOMPARE(app_->ui.dialogs_shown, QStringList{"AboutBox"});
    QCOMPARE(labels, (QStringList{"Marvik32", "Version 2.03.2", "About Marvik32"}));
}

// The texts are compared to the letter, with their line breaks "\n\r" in that order.
void DialogBoxesTest::commonDialogErrorTexts() {
    struct Case {
        unsigned code;
        const char* text;
    };
    // Code 0 is no error and gives an empty text. The last three rows take the numbers just after
    // known ones, 12 after 11, 4108 after 4107 and 8194 after 8193, so a lookup by range or by
    // nearest code would fail.
    const Case kCases[] = {
        {0, ""},
        {65535, "Creation of CD failed on call to DialogBox()"},
        {2, "Failure initializing CD.  Possibly\n\r do to insufficient memory."},
        {11, "No hook function passed to CD but ENABLEHOOK\n\r was passed as a flag"},
        {4097, "Failure setting up resources for CD"},
        {4106, "Failure creating an IC"},
        {4107, "Printer not found"},
        {8193, "No fonts exist"},
        {12290, "Invalide filename passed to FileOpen or FileSave"},
        {12291, "Buffer passed to CD too small to accomodate string"},
        {12, "Unknown error."},
        {4108, "Unknown error."},
        {8194, "Unknown error."},
    };
    for (const Case& c : kCases) QCOMPARE(common_dialog_error_text(c.code), QString(c.text));
}

// Supplies main() with a QApplication. The .moc file has to be included after it because the class
// with Q_OBJECT is declared in a .cpp file, not in a header.
QTEST_MAIN(DialogBoxesTest)
#include "qt_dialog_boxes_test.moc"
