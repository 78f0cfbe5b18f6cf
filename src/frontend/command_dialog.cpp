/*
 * Asks for one command line and hands it to a callback from the caller. OK closes the dialog only
 * when that callback returns true, so a refused line stays in the field to be corrected.
 */
#include "frontend/command_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CommandDialog::CommandDialog(QWidget* parent, const QString& line,
                             std::function<bool(const QString&)> accept_line)
    : QDialog(parent), edit_(new QLineEdit(this)), accept_line_(std::move(accept_line)) {
    setObjectName(QStringLiteral("CommandBox"));
    setWindowTitle(QStringLiteral("Command"));
    auto* label = new QLabel(QStringLiteral("Command?"), this);
    label->setBuddy(edit_);
    edit_->setObjectName(QStringLiteral("201"));
    edit_->setText(line);
    // With the old line selected, typing replaces it, while a cursor key keeps it for editing.
    edit_->selectAll();
    edit_->setMinimumWidth(360);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("2"));
    // Goes to ok() and not straight to accept(), which would close the box before the line was
    // judged.
    connect(buttons, &QDialogButtonBox::accepted, this, &CommandDialog::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    edit_->setFocus();
}

QString CommandDialog::text() const { return edit_->text(); }

void CommandDialog::ok() {
    // The empty test comes first, as calling an empty std::function throws; without a callback
    // every line is accepted.
    if (!accept_line_ || accept_line_(edit_->text())) accept();
}
