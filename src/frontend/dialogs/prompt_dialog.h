// The prompt box ("PromptTextBox"): a question, an answer field seeded with the last answer,
// OK and Cancel. Commands that lack an argument and `$<` ask through it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class PromptDialog : public QDialog {
    Q_OBJECT
  public:
    // The longest answer kept.
    static constexpr int kMaxAnswer = 255;

    PromptDialog(QWidget* parent, const QString& question, const QString& previous);
    // The text of the answer field.
    QString answer() const;

  private:
    QLabel* question_;
    QLineEdit* answer_;
};
