// The Command dialog ("CommandBox"): one edit field holding the current record's command line,
// OK and Cancel. OK hands the text to a check that may keep the dialog open (a refused line).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;

class CommandDialog : public QDialog {
    Q_OBJECT
  public:
    // accept_line is called with the text at OK; the dialog closes only when it returns true.
    CommandDialog(QWidget* parent, const QString& line,
                  std::function<bool(const QString&)> accept_line);
    QString text() const;

  private:
    void ok();

    QLineEdit* edit_;
    std::function<bool(const QString&)> accept_line_;
};
