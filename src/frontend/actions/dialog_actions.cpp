// The dialog items of the menu: Command, Plot, Analysis, Fourier, Choose Font and About. The
// file commands (Load, Reload, Create, Save As, Print, Copy) are in file_actions.cpp.
#include "frontend/actions/dialog_actions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

#include "frontend/dialogs/about_dialog.h"
#include "frontend/dialogs/analysis_dialog.h"
#include "frontend/dialogs/command_dialog.h"
#include "frontend/dialogs/common_dialog_error.h"
#include "frontend/dialogs/dialog_memory.h"
#include "frontend/dialogs/fourier_dialog.h"
#include "frontend/dialogs/plot_dialog.h"
#include "frontend/records/panes.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/app_context.h"
#include "pictures/painter_surface.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

void show_dialog_error(AppContext& app, unsigned code) {
    QString text = common_dialog_error_text(code);
    if (!text.isEmpty())
        app.interaction().message(app.main_widget(), BoxIcon::None, QString(), text);
}

}  // namespace

void name_target(QWidget& dialog, const WindowRecord& record) {
    dialog.setWindowTitle(
        QString::fromStdString(dialog_title(dialog.windowTitle().toStdString(), record)));
}

void action_command_dialog(AppContext& app) {
    WindowRecord& record = app.current_record();
    app.set_first_click();
    CommandDialog dialog(app.main_widget(), QString::fromStdString(record.command),
                         [&app, &record](const QString& text) {
                             return app.store_command(record, text.toStdString());
                         });
    name_target(dialog, record);
    // Cancel changes nothing: the window keeps its line, zoom and picture.
    app.interaction().exec(dialog);
}

namespace {

// The Plot dialog for the current window: its line replaces the window's, or with as_pane
// goes under the window's graphs as a pane of its own.
void plot_dialog(AppContext& app, bool as_pane) {
    WindowRecord& record = app.current_record();
    app.set_first_click();
    PlotDialog::Callbacks callbacks;
    callbacks.style_chosen = [&record](PlotStyleChoice style) { record.plot_style_choice = style; };
    const std::string window_line = record.command;
    callbacks.accept_text = [&app, &record, as_pane, window_line](const QString& text) {
        std::string line = plot_command_line(text.toStdString(), record.plot_style_choice);
        if (as_pane) line = pane_line_added(window_line, line);
        if (line.size() > kMaxCommandLine) return app.store_command(record, line);  // refused
        app.plot_history().add(text.toStdString());
        // A refused db line is kept (not run), and the dialog stays open for a correction.
        if (!app.db_check(record, line)) {
            record.command = line;
            return false;
        }
        app.store_command(record, line);
        return true;
    };
    PlotDialog dialog(app.main_widget(), app.plot_history().listed(), record.plot_style_choice,
                      callbacks);
    name_target(dialog, record);
    // Cancel changes nothing, also after a line the db check refused: the window keeps the
    // line and flags it had, and its picture.
    const std::string line_before = record.command;
    const PaintFlags flags_before = record.graph.flags;
    if (app.interaction().exec(dialog) == QDialog::Accepted) return;
    record.command = line_before;
    record.graph.flags = flags_before;
}

}  // namespace

void action_plot_dialog(AppContext& app) { plot_dialog(app, false); }

void action_add_pane(AppContext& app) { plot_dialog(app, true); }

void action_analysis_dialog(AppContext& app) {
    WindowRecord& record = app.current_record();
    AnalysisDialog dialog(app.main_widget(), record.analysis_choice,
                          [&record](AnalysisChoice c) { record.analysis_choice = c; });
    name_target(dialog, record);
    if (app.interaction().exec(dialog) != QDialog::Accepted) return;
    // An explicit choice: the window draws at once on the newest plot of that analysis.
    record.binding = PlotBinding();
    if (!record.command.empty()) {
        record.graph.flags.run_on_paint = true;
        app.repaint(record);
    }
}

void action_fourier_dialog(AppContext& app) {
    DialogMemory& memory = dialog_memory(app);
    FourierDialog::Callbacks callbacks;
    callbacks.error = [&app](const QString& text) {
        app.interaction().message(app.main_widget(), BoxIcon::Error, QStringLiteral("Error"), text);
    };
    callbacks.run = [&app](const std::vector<std::string>& lines, bool leave_file) {
        Session& s = app.session();
        // The analysis works on the plot the window's analysis choice names, as painting
        // would make current: an Analysis dialog just used has not painted yet.
        const char* kind = analysis_plot_name(app.current_record().analysis_choice);
        for (const std::unique_ptr<Plot>& p : s.vec.plot_list) {
            if (plot_name_match(kind, p->short_name)) {
                plot_make_current(s, kind);
                break;
            }
        }
        // Create File leaves each table in its file; Analyse shows them in the one Fourier
        // window, with the harmonics plotted beside it.
        if (!leave_file) {
            app.run_fourier(lines);
            return;
        }
        s.out.leave_file = true;
        for (const std::string& line : lines) app.run_line_now(line);
        s.out.leave_file = false;
    };
    FourierDialog dialog(app.main_widget(), app.session(), memory.fourier, callbacks);
    app.interaction().exec(dialog);
    memory.fourier = dialog.settings();
}

void action_choose_font(AppContext& app) {
    DialogMemory& memory = dialog_memory(app);
    if (!memory.default_font) memory.default_font = PainterSurface::default_font();
    if (QFontDatabase::families().isEmpty()) {
        show_dialog_error(app, kFontNoFonts);
        return;
    }
    // The dialog finds the seed's style only by its name (DejaVu's regular one is "Book").
    QFont seed = app.graph_font();
    if (seed.family().isEmpty() || seed == QFont()) seed = *memory.default_font;
    seed.setStyleName(QFontInfo(seed).styleName());
    std::optional<QFont> font = app.interaction().choose_font(app.main_widget(), seed);
    if (font) {
        app.set_graph_font(*font);
        return;
    }
    app.set_graph_font(*memory.default_font);
    show_dialog_error(app, kDialogCancelled);
}

void action_about_box(AppContext& app) {
    AboutDialog dialog(app.main_widget());
    app.interaction().exec(dialog);
}
