/*
 * Answers the Interaction calls with real Qt dialogs. Each call opens a modal dialog and returns
 * only once the user has closed it, while Qt goes on handling events. Cancelling comes back as an
 * empty optional or false, so callers need not know the dialog classes.
 */
#include "frontend/routing/qt_interaction.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "frontend/dialogs/prompt_dialog.h"

namespace {

QMessageBox::Icon box_icon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// One file dialog, open or save, set up from the request.
std::optional<QString> run_file_dialog(QWidget* parent, const FileDialogRequest& r,
                                       QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, r.title, r.directory);
    dialog.setAcceptMode(mode);
    // Opening insists on a file that exists; saving must also accept a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Empty request fields are skipped, which leaves Qt's own defaults in place.
    if (!r.filters.isEmpty()) dialog.setNameFilters(r.filters);
    if (!r.default_suffix.isEmpty()) dialog.setDefaultSuffix(r.default_suffix);
    if (!r.initial_name.isEmpty()) dialog.selectFile(r.initial_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

void QtInteraction::message(QWidget* parent, BoxIcon icon, const QString& title,
                            const QString& text) {
    QMessageBox box(box_icon(icon), title, text, QMessageBox::Ok, parent);
    // By default Qt guesses the format, and text that looks like HTML would be rendered as such;
    // plain text shows a "<" as it stands.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtInteraction::question(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // Closing the box without choosing Yes counts as no.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtInteraction::prompt(QWidget* parent, const QString& question,
                                             const QString& previous) {
    PromptDialog dialog(parent, question, previous);
    // Cancelling is told apart from an empty answer, which is still returned as a value.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.answer();
}

std::optional<QString> QtInteraction::open_file(QWidget* parent, const FileDialogRequest& r) {
    return run_file_dialog(parent, r, QFileDialog::AcceptOpen);
}

std::optional<QString> QtInteraction::save_file(QWidget* parent, const FileDialogRequest& r) {
    return run_file_dialog(parent, r, QFileDialog::AcceptSave);
}

bool QtInteraction::print_dialog(QWidget* parent, QPrinter& printer) {
    // The dialog works on the caller's printer, so the accepted settings are in it on return.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> QtInteraction::choose_font(QWidget* parent, const QFont& initial) {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent);
    // On cancel getFont returns initial, so only ok tells that from choosing the same font again.
    if (!ok) return std::nullopt;
    return font;
}

int QtInteraction::exec(QDialog& dialog) { return dialog.exec(); }
