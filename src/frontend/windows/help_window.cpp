/*
 * Loads the help page once, when the window is built, and then only scrolls to named anchors:
 * context 12 goes to "context-12", and 0 to "contents".
 */
#include "frontend/windows/help_window.h"

#include <QFile>
#include <QUrl>

HelpWindow::HelpWindow(const QString& path, QWidget* owner) : QTextBrowser(owner) {
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("MARVIK32 Help"));
    setOpenLinks(true);
    if (QFile::exists(path))
        setSource(QUrl::fromLocalFile(path));
    else
        setPlainText(QStringLiteral("The help file %1 is missing.").arg(path));
    resize(560, 600);
}

void HelpWindow::show_context(int context) {
    if (context == 0)
        scrollToAnchor(QStringLiteral("contents"));
    else
        scrollToAnchor(QStringLiteral("context-%1").arg(context));
    show();
    raise();
    activateWindow();
}
