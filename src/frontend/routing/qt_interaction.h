// The real Interaction: Qt's message boxes and standard dialogs, the prompt box, and the
// program's own dialogs run modally.
#pragma once

#include "frontend/routing/interaction.h"

class QtInteraction : public Interaction {
  public:
    void message(QWidget* parent, BoxIcon icon, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> prompt(QWidget* parent, const QString& question,
                                  const QString& previous) override;
    std::optional<QString> open_file(QWidget* parent, const FileDialogRequest& r) override;
    std::optional<QString> save_file(QWidget* parent, const FileDialogRequest& r) override;
    bool print_dialog(QWidget* parent, QPrinter& printer) override;
    std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) override;
    int exec(QDialog& dialog) override;
};
