// The two Interactions: the real one opens Qt's boxes and the prompt box (closed here by
// timers), the scripted one answers from its queues and fails on what nobody scripted.
#include "frontend/qt_interaction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "frontend/prompt_dialog.h"
#include "frontend/support/modal_watch.h"
#include "frontend/support/scripted_interaction.h"

class InteractionTest : public QObject {
    Q_OBJECT
  private slots:
    void promptBoxShowsQuestionAndLastAnswer();
    void realPromptReturnsTheAnswerOrNothing();
    void realMessageBoxHasIconTitleAndText();
    void scriptedAnswersInOrderAndRecordsBoxes();
    void scriptedFailsOnWhatNobodyScripted();
};

void InteractionTest::promptBoxShowsQuestionAndLastAnswer() {
    PromptDialog box(nullptr, QStringLiteral("which variable?"), QStringLiteral("x"));
    QCOMPARE(box.objectName(), QStringLiteral("PromptTextBox"));
    auto* question = box.findChild<QLabel*>(QStringLiteral("224"));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("225"));
    QVERIFY(question && answer);
    QCOMPARE(question->text(), QStringLiteral("which variable?"));
    QCOMPARE(answer->text(), QStringLiteral("x"));
    QCOMPARE(answer->maxLength(), 255);
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("1")));
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("2")));
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("1"))->text(), QStringLiteral("OK"));
    QCOMPARE(box.findChild<QPushButton*>(QStringLiteral("2"))->text(), QStringLiteral("Cancel"));
}

void InteractionTest::realPromptReturnsTheAnswerOrNothing() {
    QtInteraction real;
    on_next_modal([](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("PromptTextBox"));
        auto* answer = w->findChild<QLineEdit*>(QStringLiteral("225"));
        QVERIFY(answer);
        answer->clear();
        QTest::keyClicks(answer, QStringLiteral("v(out)"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    std::optional<QString> got = real.prompt(nullptr, QStringLiteral("plot which?"), "old");
    QVERIFY(got.has_value());
    QCOMPARE(*got, QStringLiteral("v(out)"));

    on_next_modal([](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    });
    QVERIFY(!real.prompt(nullptr, QStringLiteral("plot which?"), "old").has_value());
}

void InteractionTest::realMessageBoxHasIconTitleAndText() {
    QtInteraction real;
    QWidget owner;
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
    real.message(&owner, BoxIcon::Warning, QString(), QStringLiteral("Warning: <b>x</b>\n"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.text, QStringLiteral("Warning: <b>x</b>\n"));
    QCOMPARE(seen.parent, &owner);
}

void InteractionTest::scriptedAnswersInOrderAndRecordsBoxes() {
    ScriptedInteraction s;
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
    QVERIFY(s.all_used());
}

void InteractionTest::scriptedFailsOnWhatNobodyScripted() {
    ScriptedInteraction s;
    // The failure is the point: it is expected once, and the prompt is cancelled, not waited on.
    QEXPECT_FAIL("", "an unscripted prompt fails the test", Continue);
    std::optional<QString> got = s.prompt(nullptr, "which variable?", "");
    QVERIFY(!got.has_value());
    QCOMPARE(s.prompts_shown.size(), size_t(1));
}

QTEST_MAIN(InteractionTest)
#include "qt_interaction_test.moc"
