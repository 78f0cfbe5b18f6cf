// The main window's runs: the Runs dock and the history it keeps over loads, the cap of runs
// kept per file, Compare with Previous Run, and the browser's entries for stepped runs.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTime>

#include "frontend/records/run_sets.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/runs_dock.h"
#include "frontend/windows/signal_dock.h"
#include "session.h"
#include "vectors/vectors.h"

void MainWindow::build_runs_dock() {
    RunsDock::Callbacks callbacks;
    callbacks.free_runs = [this](const std::string& line) { run_line_now(line); };
    callbacks.plot_line = [this](const std::string& line) {
        store_command(current_record(), line);
    };
    runs_ = new RunsDock(this, std::move(callbacks));
    addDockWidget(Qt::RightDockWidgetArea, runs_);
    runs_->hide();
    connect(runs_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        action(MenuId::Runs)->setChecked(visible);
        if (visible) runs_->follow(session_);
    });
    // A window comparing with the previous run draws that run's plot of the same kind as ghosts.
    lines_->ghost_of = [this](WindowRecord& r) -> std::optional<GhostChoice> {
        const Plot* shown = session_.vec.current_plot;
        if (!r.compare_previous || !shown) return std::nullopt;
        return run_ghost_of(runs_->history(), *shown);
    };
    // The browser offers the steps of a stepped run for a vector of one of its steps.
    signals_->extend_menu = [this](QMenu& menu, const std::string& plot,
                                   const std::string& vector) {
        if (runs_->all_steps_line(session_, plot, vector).empty()) return;
        menu.addSeparator();
        connect(menu.addAction(QStringLiteral("Plot All Steps")), &QAction::triggered, this,
                [this, plot, vector] {
                    const std::string line = runs_->all_steps_line(session_, plot, vector);
                    if (!line.empty()) store_command(current_record(), line);
                });
        connect(menu.addAction(QStringLiteral("Choose Steps...")), &QAction::triggered, this,
                [this, plot, vector] {
                    runs_->vector_field()->setText(QString::fromStdString(vector));
                    runs_->show_set_of(session_, plot);
                });
    };
}

void MainWindow::toggle_runs() {
    runs_->setVisible(!runs_->isVisible());
    if (runs_->isVisible()) runs_->follow(session_);
}

void MainWindow::runs_loaded(const QString& path, std::uint64_t serial_before) {
    runs_->loaded(session_, path.toStdString(), serial_before,
                  QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
}

void MainWindow::toggle_compare() {
    WindowRecord& r = current_record();
    r.compare_previous = !r.compare_previous;
    // What the window keeps to draw again has no ghosts, or the wrong ones.
    r.kept_plot = nullptr;
    action(MenuId::ComparePrevious)->setChecked(r.compare_previous);
    repaint(r);
}

int MainWindow::runs_kept() const { return runs_->history().cap; }

void MainWindow::set_runs_kept(int cap) {
    runs_->set_cap(cap);
    settings_changed();
}

void MainWindow::choose_runs_kept() {
    const std::optional<QString> answer =
        interaction_.prompt(this, QStringLiteral("Runs kept per file (older ones are freed):"),
                            QString::number(runs_kept()));
    if (!answer) return;
    bool ok = false;
    const int cap = answer->trimmed().toInt(&ok);
    if (!ok || cap < 1) {
        pane_message(MessageKind::Error,
                     "Error: runs kept per file must be a whole number of at least 1\n");
        return;
    }
    set_runs_kept(cap);
}
