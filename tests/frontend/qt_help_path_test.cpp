// Where the window program finds its help: beside the program (a build tree), else in the
// share/marvik32 folder of an installed tree, beside wins when both are there.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/windows/main_window.h"

class HelpPathTest : public QObject {
    Q_OBJECT
  private slots:
    void besideFirstThenInstalledTree();
};

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

}  // namespace

void HelpPathTest::besideFirstThenInstalledTree() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString bin = tmp.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    const QString installed = tmp.path() + QStringLiteral("/share/marvik32/marvik.html");
    const QString beside = bin + QStringLiteral("/marvik.html");

    // Neither: the name beside the program, so the help window can say what is missing.
    QCOMPARE(MainWindow::help_path_in(bin), beside);
    touch(installed);
    QCOMPARE(MainWindow::help_path_in(bin), QFileInfo(installed).canonicalFilePath());
    touch(beside);
    QCOMPARE(MainWindow::help_path_in(bin), beside);
}

QTEST_GUILESS_MAIN(HelpPathTest)
#include "qt_help_path_test.moc"
