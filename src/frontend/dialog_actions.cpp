/*
 * Answers each of these menu actions with an information box and does nothing else. Every action
 * passes its own label to not_built_yet, which shows it through the application's Interaction with
 * the main widget as parent.
 */
#include "frontend/dialog_actions.h"

#include "frontend/app_context.h"
#include "frontend/interaction.h"

namespace {

// The dialogs and file commands of these items come with the next part of the program.
void not_built_yet(AppContext& app, const char* what) {
    // The label takes the place of %1, so action_copy shows "Copy: not built yet". QString reads
    // the char text as UTF-8.
    app.interaction().message(app.main_widget(), BoxIcon::Information, "MARVIK32",
                              QString("%1: not built yet").arg(what));
}

}  // namespace

// The actions from here on differ only in their label, and they return nothing that tells the
// caller the command was not carried out.
void action_load_database(AppContext& app) { not_built_yet(app, "Load Database"); }
void action_reload_and_reexecute(AppContext& app) { not_built_yet(app, "Reload & Re-execute"); }
void action_create_last_and_reexecute(AppContext& app) {
    not_built_yet(app, "Create Last & Re-execute");
}
void action_create_korva_database(AppContext& app) { not_built_yet(app, "Create Korva Database"); }
void action_save_as(AppContext& app) { not_built_yet(app, "Save As"); }
void action_print(AppContext& app) { not_built_yet(app, "Print"); }
void action_copy(AppContext& app) { not_built_yet(app, "Copy"); }
void action_plot_dialog(AppContext& app) { not_built_yet(app, "Plot Command"); }
void action_command_dialog(AppContext& app) { not_built_yet(app, "Command line"); }
void action_analysis_dialog(AppContext& app) { not_built_yet(app, "Analysis"); }
void action_fourier_dialog(AppContext& app) { not_built_yet(app, "Fourier"); }
void action_choose_font(AppContext& app) { not_built_yet(app, "Choose Font"); }
void action_about_box(AppContext& app) { not_built_yet(app, "About Marvik"); }
