// The message pane and the console line as widgets: what they show, Clear and Copy, history
// keys, Tab completion and Enter.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "frontend/routing/message_pane.h"
#include "frontend/windows/console_line.h"
#include "interp/interp.h"
#include "support/capture_sink.h"

// Drives the message pane and the console line as live widgets and compares what they show. One
// slot feeds a MessagePane through add() and reads it back through its text, its signal, its log
// and the clipboard. The other types into a ConsoleLine whose completion callback asks a
// TestSession, so each step starts from the text the earlier keys left. The slots share no state.
class MessagePaneTest : public QObject {
    Q_OBJECT
  private slots:
    void paneShowsLinesWithErrorsTimedAndClearsAndCopies();
    void consoleHistoryCompletionAndEnter();
};

void MessagePaneTest::paneShowsLinesWithErrorsTimedAndClearsAndCopies() {
    MessagePane pane;
    QSignalSpy written(&pane, &MessagePane::written);
    pane.add(MessageKind::Output, "Title:  rc\nPlot: tran1\n");
    pane.add(MessageKind::Error, "Error: no such vector v(9)\n");
    pane.add(MessageKind::Output, "");  // nothing: no signal
    QCOMPARE(written.count(), 2);
    const QStringList lines = pane.shown_text().split('\n');
    // Two lines from the first add() and one from the second. A text ending in a newline would
    // split into a fourth, empty element.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Title:  rc"));
    QCOMPARE(lines[1], QStringLiteral("Plot: tran1"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] Error: no such vector "
                                              "v\\(9\\)$"))
                .match(lines[2])
                .hasMatch());
    pane.findChild<QPushButton*>("copy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), pane.shown_text() + "\n");
    pane.findChild<QPushButton*>("clear")->click();
    QCOMPARE(pane.shown_text(), QString());
    QVERIFY(pane.log().empty());
}

void MessagePaneTest::consoleHistoryCompletionAndEnter() {
    // Declared before the line, so the session outlives the completion callback that refers to it.
    TestSession t;
    cp_evloop(t.session, "let qqout = 1");
    cp_evloop(t.session, "let qqin = 2");
    ConsoleLine line;
    line.set_history({"plot qqin"});
    line.complete = [&t](const std::string& before) { return cp_complete(t.session, before); };
    std::vector<std::string> listed;
    line.show_candidates = [&listed](const std::vector<std::string>& c) { listed = c; };
    QSignalSpy entered(&line, &ConsoleLine::lineEntered);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    line.setFocus();

    QTest::keyClicks(&line, "dis");
    QTest::keyClick(&line, Qt::Key_Tab);
    QCOMPARE(line.text(), QStringLiteral("display "));
    QVERIFY(line.hasFocus());  // Tab completed instead of moving on
    QTest::keyClicks(&line, "qq");
    QTest::keyClick(&line, Qt::Key_Tab);
    // Both names fit "qq" and share nothing longer, so the text stays and the candidates are
    // listed, sorted rather than in the order they were defined.
    QCOMPARE(listed, (std::vector<std::string>{"qqin", "qqout"}));
    QTest::keyClick(&line, Qt::Key_Up);
    QCOMPARE(line.text(), QStringLiteral("plot qqin"));
    QTest::keyClick(&line, Qt::Key_Down);
    // Down past the newest entry brings back the unfinished text that Up replaced.
    QCOMPARE(line.text(), QStringLiteral("display qq"));
    QTest::keyClicks(&line, "o");
    QTest::keyClick(&line, Qt::Key_Tab);
    QTest::keyClick(&line, Qt::Key_Return);
    QCOMPARE(entered.count(), 1);
    // The space that completion appended is part of the line sent and of the one kept in history.
    QCOMPARE(entered[0][0].toString(), QStringLiteral("display qqout "));
    QCOMPARE(line.text(), QString());
    QCOMPARE(line.history().lines().back(), std::string("display qqout "));
}

QTEST_MAIN(MessagePaneTest)
#include "qt_message_pane_test.moc"
