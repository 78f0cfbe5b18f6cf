// The menu items whose dialogs and file commands are built apart from the windows: one
// function each, called by the main window's menu, toolbar and shortcuts.
#pragma once

class AppContext;
class QWidget;
struct WindowRecord;

void action_load_database(AppContext& app);              // 103
void action_reload_and_reexecute(AppContext& app);       // 159
void action_create_last_and_reexecute(AppContext& app);  // 133, toolbar 1015
void action_create_korva_database(AppContext& app);      // 129
void action_save_as(AppContext& app);                    // 132
void action_print(AppContext& app);                      // 111
void action_copy(AppContext& app);                       // 156
void action_plot_dialog(AppContext& app);                // 118, toolbar 1014
void action_add_pane(AppContext& app);                   // 4121: the Plot dialog's line as a pane
void action_command_dialog(AppContext& app);             // 108
void action_analysis_dialog(AppContext& app);            // 119
void action_fourier_dialog(AppContext& app);             // 122
void action_choose_font(AppContext& app);                // 125
void action_about_box(AppContext& app);                  // 102

// A dialog's title names the window it works on when that is a plot window ("Plot: plot
// window 2"); the main window's dialogs keep their own titles.
void name_target(QWidget& dialog, const WindowRecord& record);
