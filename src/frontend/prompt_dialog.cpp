/*
 * Asks one question in a small dialog whose OK and Cancel buttons it builds itself, and hands back
 * the field's text through answer().
 */
#include "frontend/prompt_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PromptDialog::PromptDialog(QWidget* parent, const QString& question, const QString& previous)
    : QDialog(parent), question_(new QLabel(question, this)), answer_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("PromptTextBox"));
    setWindowTitle(QString());
    question_->setObjectName(QStringLiteral("224"));
    // The question is shown literally, even if it contains something like "<b>".
    question_->setTextFormat(Qt::PlainText);
    answer_->setObjectName(QStringLiteral("225"));
    // Set ahead of the text, so that an over-long previous answer is truncated too.
    answer_->setMaxLength(kMaxAnswer);
    answer_->setText(previous);
    answer_->selectAll();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    // Enter in the answer field presses OK.
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("2"));
    // The box turns button roles into these two signals but does not close the dialog itself.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addWidget(answer_);
    layout->addWidget(buttons);
    answer_->setFocus();
}

QString PromptDialog::answer() const { return answer_->text(); }
