// The help window: the program's HTML help, shown in a text browser of its own.
#pragma once

#include <QTextBrowser>

class HelpWindow : public QTextBrowser {
    Q_OBJECT
  public:
    HelpWindow(const QString& path, QWidget* owner);
    // Shows the contents (context 0) or one context's section.
    void show_context(int context);
};
