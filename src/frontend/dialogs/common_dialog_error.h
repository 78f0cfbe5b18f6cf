// The texts shown when a file, print or font dialog fails, by the dialog's extended error
// code. Code 0 is a cancelled dialog: it shows nothing.
#pragma once

#include <QString>

// The codes Qt's dialogs give cause for here; the table holds them all.
constexpr unsigned kDialogCancelled = 0;
constexpr unsigned kPrintCreateIcFailure = 4106;  // the printer's output could not be opened
constexpr unsigned kFontNoFonts = 8193;

// The text for code; empty for 0 (nothing is shown), "Unknown error." for unknown codes.
QString common_dialog_error_text(unsigned code);
