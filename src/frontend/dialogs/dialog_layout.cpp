/*
 * Builds the pieces several dialogs share: a button row whose Cancel is already wired, and a label
 * tied to its control.
 */
#include "frontend/dialogs/dialog_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "frontend/dialogs/control_ids.h"

QDialogButtonBox* ok_cancel_buttons(QDialog* dialog) {
    // The dialog is the parent and deletes the row with itself, so callers must not delete it.
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(control_name(ControlId::Ok));
    ok->setDefault(true);
    cancel->setObjectName(control_name(ControlId::Cancel));
    // reject() is virtual: a dialog that overrides it gets its own.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLabel* edit_label(const QString& text, QWidget* edit, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // A shortcut exists only if the text has an & mnemonic; "Command?" has none.
    label->setBuddy(edit);
    return label;
}
