/*
 * Shows one editable line and closes on OK only when the caller's check takes the text; text()
 * reads the field itself, so it follows what is typed.
 */
#include "frontend/dialogs/command_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_layout.h"

CommandDialog::CommandDialog(QWidget* parent, const QString& line,
                             std::function<bool(const QString&)> accept_line)
    : QDialog(parent), edit_(new QLineEdit(this)), accept_line_(std::move(accept_line)) {
    setObjectName(QStringLiteral("CommandBox"));
    setWindowTitle(QStringLiteral("Command"));
    QLabel* label = edit_label(QStringLiteral("Command?"), edit_, this);
    edit_->setObjectName(control_name(ControlId::CommandLine));
    edit_->setText(line);
    // With the whole line selected, the first key typed replaces it, while an arrow key keeps it
    // for editing.
    edit_->selectAll();
    edit_->setMinimumWidth(360);

    QDialogButtonBox* buttons = ok_cancel_buttons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CommandDialog::ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    edit_->setFocus();
}

QString CommandDialog::text() const { return edit_->text(); }

void CommandDialog::ok() {
    // Calling an empty std::function throws, so it is tested first; with no check set, OK closes
    // the dialog on whatever text it holds.
    if (!accept_line_ || accept_line_(edit_->text())) accept();
}
