#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

// The OK/Cancel row of the program's dialogs: OK is the default button, the buttons carry
// the control numbers 1 and 2 as object names, and Cancel rejects the dialog (through its
// own reject() when it overrides it). The caller connects accepted() to what OK does.
QDialogButtonBox* ok_cancel_buttons(QDialog* dialog);

// A label for the edit control below it, its mnemonic moving the focus there.
QLabel* edit_label(const QString& text, QWidget* edit, QWidget* parent);
