// The two Interactions: the real one opens Qt's boxes and the prompt box (closed here by
// timers), the scripted one answers from its queues and fails on what nobody scripted.
#include "frontend/routing/qt_interaction.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/prompt_dialog.h"
#include "frontend/support/modal_watch.h"
#include "frontend/support/scripted_interaction.h"

// Checks both implementations of one asking interface: QtInteraction against live Qt dialogs,
// ScriptedInteraction against queued answers. In the live cases a handler is handed to
// on_next_modal first, then the blocking call opens its dialog, the handler fills in and closes
// it, and the returned value is compared. That order matters, since the call returns only after
// its dialog has ended. Each slot builds its own interaction object, so queues and records do not
// carry over from one case to the next.
class InteractionTest : public QObject {
    Q_OBJECT
  private slots:
    void promptBoxShowsQuestionAndLastAnswer();
    void realPromptReturnsTheAnswerOrNothing();
    void realMessageBoxHasIconTitleAndText();
    void realFileFontAndOwnDialogsReturnWhatWasChosen();
    void scriptedAnswersInOrderAndRecordsBoxes();
    void scriptedFailsOnWhatNobodyScripted();
};

// The dialog is built but never shown or executed; its children are looked up by the object names
// that control_name() gives.
void InteractionTest::promptBoxShowsQuestionAndLastAnswer() {
    PromptDialog box(nullptr, QStringLiteral("which variable?"), QStringLiteral("x"));
    QCOMPARE(box.objectName(), QStringLiteral("PromptTextBox"));
    auto* question = box.findChild<QLabel*>(control_name(ControlId::PromptQuestion));
    auto* answer = box.findChild<QLineEdit*>(control_name(ControlId::PromptAnswer));
    QVERIFY(question && answer);
    QCOMPARE(question->text(), QStringLiteral("which variable?"));
    QCOMPARE(answer->text(), QStringLiteral("x"));
    QCOMPARE(answer->maxLength(), 255);
    QVERIFY(box.findChild<QPushButton*>(control_name(ControlId::Ok)));
    QVERIFY(box.findChild<QPushButton*>(control_name(ControlId::Cancel)));
    QCOMPARE(box.findChild<QPushButton*>(control_name(ControlId::Ok))->text(),
             QStringLiteral("OK"));
    QCOMPARE(box.findChild<QPushButton*>(control_name(ControlId::Cancel))->text(),
             QStringLiteral("Cancel"));
}

void InteractionTest::realPromptReturnsTheAnswerOrNothing() {
    QtInteraction real;
    // Must come before prompt(), which blocks until the box closes. A failed QVERIFY in the lambda
    // leaves only the lambda, so the outer checks still run.
    on_next_modal([](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("PromptTextBox"));
        auto* answer = w->findChild<QLineEdit*>(control_name(ControlId::PromptAnswer));
        QVERIFY(answer);
        // Emptying the field first makes the answer exactly the typed keys, whatever the previous
        // answer "old" put there.
        answer->clear();
        QTest::keyClicks(answer, QStringLiteral("v(out)"));
        QTest::mouseClick(w->findChild<QPushButton*>(control_name(ControlId::Ok)), Qt::LeftButton);
    });
    std::optional<QString> got = real.prompt(nullptr, QStringLiteral("plot which?"), "old");
    QVERIFY(got.has_value());
    QCOMPARE(*got, QStringLiteral("v(out)"));

    // Cancel has to give nullopt, which a caller can tell from an empty answer and from the
    // previous one.
    on_next_modal([](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(control_name(ControlId::Cancel)),
                          Qt::LeftButton);
    });
    QVERIFY(!real.prompt(nullptr, QStringLiteral("plot which?"), "old").has_value());
}

void InteractionTest::realMessageBoxHasIconTitleAndText() {
    QtInteraction real;
    QWidget owner;
    // Holds copies of what the box showed, for checking after message() has returned. The icon
    // starts as NoIcon, so if the handler never ran, the Warning comparison fails.
    struct Seen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
        QWidget* parent = nullptr;
    } seen;
    on_next_modal([&seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        seen = {box->icon(), box->windowTitle(), box->text(), box->parentWidget()};
        box->accept();
    });
    // The tags and the trailing newline must come back from text() unchanged.
    real.message(&owner, BoxIcon::Warning, QString(), QStringLiteral("Warning: <b>x</b>\n"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.text, QStringLiteral("Warning: <b>x</b>\n"));
    QCOMPARE(seen.parent, &owner);
}

void InteractionTest::realFileFontAndOwnDialogsReturnWhatWasChosen() {
    QtInteraction real;
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath("run.raw");
    FileDialogRequest r;
    r.title = "Load Database";
    r.filters = QStringList{"Raw files (*.raw)", "All files (*)"};
    r.directory = dir.path();
    // Save: the default suffix is added to a name without one.
    r.default_suffix = "raw";
    on_next_modal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Load Database"));
        QCOMPARE(d->nameFilters(), r.filters);
        // The name goes into the name field itself: selectFile() leaves a field that has the
        // focus alone, and whether the dialog's window has been activated yet (so the field has
        // the focus) depends on how busy the machine is.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QStringLiteral("run"));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    // The result is the full path, not the typed name: "run" with suffix "raw" gives run.raw
    // inside dir. Comparing optionals makes a cancelled dialog fail here without being
    // dereferenced.
    QCOMPARE(real.save_file(nullptr, r), std::optional<QString>(path));
    on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QVERIFY(!real.open_file(nullptr, r).has_value());

    on_next_modal([](QWidget* w) {
        auto* d = qobject_cast<QFontDialog*>(w);
        QVERIFY(d);
        // Only the size is compared afterwards, so the case does not depend on this family being
        // installed.
        QFont f("DejaVu Sans Mono");
        f.setPointSize(13);
        d->setCurrentFont(f);
        QMetaObject::invokeMethod(d, "accept");
    });
    std::optional<QFont> font = real.choose_font(nullptr, QFont());
    QVERIFY(font.has_value());
    QCOMPARE(font->pointSize(), 13);
    on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QVERIFY(!real.choose_font(nullptr, QFont()).has_value());

    QDialog own;
    // 231 is neither Accepted (1) nor Rejected (0), so exec() must hand back the dialog's own
    // result code rather than a yes or no.
    on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->done(231); });
    QCOMPARE(real.exec(own), 231);
}

void InteractionTest::scriptedAnswersInOrderAndRecordsBoxes() {
    ScriptedInteraction s;
    // A nullopt entry is a scripted Cancel, which differs from an empty queue.
    s.prompts = {QStringLiteral("a"), std::nullopt};
    s.questions = {true, false};
    s.answer_dialog(QDialog::Accepted);
    QCOMPARE(s.prompt(nullptr, "q1", "p1"), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(s.prompt(nullptr, "q2", "a"), std::optional<QString>());
    QCOMPARE(s.prompts_shown.size(), size_t(2));
    QCOMPARE(s.prompts_shown[1].previous, QStringLiteral("a"));
    QVERIFY(s.question(nullptr, "t", "one"));
    QVERIFY(!s.question(nullptr, "t", "two"));
    QDialog d;
    d.setObjectName("AboutBox");
    QCOMPARE(s.exec(d), int(QDialog::Accepted));
    QCOMPARE(s.dialogs_shown, QStringList{"AboutBox"});
    s.message(nullptr, BoxIcon::Error, "Error", "Enter your vector(s)");
    QCOMPARE(s.boxes.size(), size_t(1));
    QCOMPARE(s.boxes[0].icon, BoxIcon::Error);
    QCOMPARE(s.boxes[0].title, QStringLiteral("Error"));
    // Two prompts, two questions and one dialog were queued and all five were taken; message()
    // needs no queued answer.
    QVERIFY(s.all_used());
}

void InteractionTest::scriptedFailsOnWhatNobodyScripted() {
    ScriptedInteraction s;
    // The failure is the point: it is expected once, and the prompt is cancelled, not waited on.
    QEXPECT_FAIL("", "an unscripted prompt fails the test", Continue);
    std::optional<QString> got = s.prompt(nullptr, "which variable?", "");
    QVERIFY(!got.has_value());
    // The question is recorded even though no answer was queued for it.
    QCOMPARE(s.prompts_shown.size(), size_t(1));
}

QTEST_MAIN(InteractionTest)
#include "qt_interaction_test.moc"
