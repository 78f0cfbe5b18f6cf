// The user of the window benchmarks: answers every box at once and counts them, so that a run
// that reported something shows it (the first few on stderr).
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <cstdio>
#include <optional>

#include "frontend/routing/interaction.h"

namespace bench {

class NullInteraction : public Interaction {
  public:
    int boxes = 0;
    void message(QWidget*, BoxIcon, const QString&, const QString& text) override {
        if (boxes++ < 3) std::fprintf(stderr, "box: %s\n", qPrintable(text.left(200)));
    }
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> prompt(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> open_file(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    bool print_dialog(QWidget*, QPrinter&) override { return false; }
    std::optional<QFont> choose_font(QWidget*, const QFont&) override { return std::nullopt; }
    int exec(QDialog&) override { return 0; }
};

}  // namespace bench
