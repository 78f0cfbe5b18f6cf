// What the dialogs and file commands remember between uses, kept by the main window (as a
// child object of it) so it lives as long as the window: the Fourier settings, whether a
// database is chosen and its path, and the font graph text had before one was chosen.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <optional>

#include "frontend/dialogs/fourier_dialog.h"

class AppContext;

class DialogMemory : public QObject {
    Q_OBJECT
  public:
    explicit DialogMemory(QObject* parent);

    FourierSettings fourier;
    // Whether the last Load Database dialog chose a readable file. Until one has been used,
    // the database loaded at start-up (if any) counts as chosen.
    enum class Database { FromStart, Chosen, NotChosen } database = Database::FromStart;
    QString database_path;
    // The graph font before the first Choose Font: Cancel goes back to it.
    std::optional<QFont> default_font;
};

// The main window's memory, made on first use.
DialogMemory& dialog_memory(AppContext& app);
// The database path when a database is chosen; empty when none is.
QString chosen_database(AppContext& app);
