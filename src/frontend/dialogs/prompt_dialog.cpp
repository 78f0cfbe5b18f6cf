/*
 * Shows a question over one answer field and closes on OK or Cancel; the caller reads answer()
 * afterwards, which works because the field lives as long as the dialog.
 */
#include "frontend/dialogs/prompt_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_layout.h"

PromptDialog::PromptDialog(QWidget* parent, const QString& question, const QString& previous)
    : QDialog(parent), question_(new QLabel(question, this)), answer_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("PromptTextBox"));
    setWindowTitle(QString());
    question_->setObjectName(control_name(ControlId::PromptQuestion));
    question_->setTextFormat(Qt::PlainText);
    answer_->setObjectName(control_name(ControlId::PromptAnswer));
    // The limit comes before the text, so a longer previous answer is cut to kMaxAnswer
    // characters.
    answer_->setMaxLength(kMaxAnswer);
    answer_->setText(previous);
    // Selected, so typing replaces the old answer.
    answer_->selectAll();

    QDialogButtonBox* buttons = ok_cancel_buttons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addWidget(answer_);
    layout->addWidget(buttons);
    answer_->setFocus();
}

QString PromptDialog::answer() const { return answer_->text(); }
