// Every modal interaction of the window program (message boxes, the prompt box, the file,
// print and font dialogs, the program's own dialogs) goes through one Interaction, so that a
// test can answer each of them without a real modal loop.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

enum class BoxIcon { None, Information, Warning, Error, Question };

// What an open or save file dialog is asked for.
struct FileDialogRequest {
    QString title;
    QStringList filters;     // "Binary files (*.BIN)", ... in the order shown
    QString default_suffix;  // added when the chosen name has none; empty for none
    QString directory;       // where the dialog starts; empty for the current directory
    QString initial_name;    // the name already in the name field
};

class Interaction {
  public:
    virtual ~Interaction() = default;

    // A message box with one OK button.
    virtual void message(QWidget* parent, BoxIcon icon, const QString& title,
                         const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // The prompt box: the answer, or nothing when cancelled.
    virtual std::optional<QString> prompt(QWidget* parent, const QString& question,
                                          const QString& previous) = 0;
    // The open and save dialogs: the chosen path, or nothing when cancelled.
    virtual std::optional<QString> open_file(QWidget* parent, const FileDialogRequest& r) = 0;
    virtual std::optional<QString> save_file(QWidget* parent, const FileDialogRequest& r) = 0;
    // The print dialog on printer: true when the user accepted it.
    virtual bool print_dialog(QWidget* parent, QPrinter& printer) = 0;
    // The font dialog seeded with initial: the chosen font, or nothing when cancelled.
    virtual std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) = 0;
    // Runs one of the program's own modal dialogs; its result code (QDialog::Accepted, ...).
    virtual int exec(QDialog& dialog) = 0;
};
