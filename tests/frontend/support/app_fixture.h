// A main window on a fresh session answered by a ScriptedInteraction, with helpers to write
// small rawfiles, to let queued boxes and repaints happen, and to press a dialog's buttons.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/dialogs/control_ids.h"
#include "frontend/support/scripted_interaction.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "session.h"

struct AppFixture {
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // Runs a menu item as the menu does.
    void menu(MenuId id);
    // Lets timers, queued boxes and repaints run.
    static void settle();

    Session session;
    ScriptedInteraction ui;
    std::unique_ptr<MainWindow> window;
};

// A text rawfile: a transient plot (time, v(in) a sine of freq Hz, v(out) = 0.5 v(in)) of n
// points over two periods, or an AC plot (frequency, complex v(out)).
void write_tran_rawfile(const QString& path, int n, double freq = 1000.0);
void write_ac_rawfile(const QString& path, int n);
// A new plot window of 1049 x 787 (the graph's one-to-one size) given line; analysis, when set,
// is its analysis choice before the line is stored.
PlotWindow* plot_window_with(MainWindow& m, const std::string& line,
                             std::optional<AnalysisChoice> analysis = std::nullopt);
// Presses the dialog's button (by object name) and yields the dialog's result code.
int press(QDialog& dialog, const char* button);
int press(QDialog& dialog, ControlId button);
