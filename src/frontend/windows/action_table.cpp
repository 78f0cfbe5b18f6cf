/*
 * Holds the menu as constant data and answers lookups into it; nothing here changes at run time,
 * so the pointers and the span handed out stay valid for the whole program. A menu row pairs its
 * identifier with a captureless lambda that forwards to the window or to a free action function.
 * Toolbar buttons are known by number instead: toolbar_item leads from a button to a menu
 * identifier, and action_entry from there to the row, while toolbar_grid serves the buttons that
 * give a grid keyword. A lookup that finds nothing returns null or an empty optional.
 */
#include "frontend/windows/action_table.h"

#include <iterator>

#include "frontend/actions/dialog_actions.h"
#include "frontend/actions/export_csv.h"
#include "frontend/actions/export_picture.h"
#include "frontend/actions/file_actions.h"
#include "frontend/actions/session_actions.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/spectrum_windows.h"

namespace {

using E = Enabling;
using K = ItemKind;

// clang-format off
constexpr ActionEntry kActions[] = {
    {MenuId::LoadDatabase, Menu::File, "&Load Database...", {nullptr, "Ctrl+O"}, E::Always, K::Plain, 207,
     [](MainWindow& w) { action_load_database(w); }},
    {MenuId::Reload, Menu::File, "&Reload && Re-execute", {nullptr, "F5"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_reload_and_reexecute(w); }},
    {MenuId::CreateLast, Menu::File, "Create &Last && Re-execute", {}, E::AfterLoadAttempt, K::Plain, -1,
     [](MainWindow& w) { action_create_last_and_reexecute(w); }},
    {MenuId::CreateKorvaDatabase, Menu::File, "&Create Korva Database", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_create_korva_database(w); }},
    {MenuId::SaveAs, Menu::File, "&Save As...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_save_as(w); }},
    // What the windows show, kept in a file and opened again.
    {MenuId::SaveSession, Menu::File, "Save Sessio&n...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_save_session(w); }},
    {MenuId::OpenSession, Menu::File, "Open Sess&ion...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_open_session(w); }},
    {MenuId::Print, Menu::File, "&Print...", {nullptr, "Ctrl+P"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_print(w); }},
    {MenuId::ExportPicture, Menu::File, "&Export Picture...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_export_picture(w); }},
    {MenuId::ExportCsv, Menu::File, "Export CS&V...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_export_csv(w); }},
    {MenuId::RecentDatabases, Menu::File, "Recent &Databases", {}, E::WhileFilled, K::Submenu, -1,
     nullptr},
    {MenuId::Exit, Menu::File, "E&xit", {nullptr, "Ctrl+Q"}, E::Always, K::Plain, 200,
     [](MainWindow& w) { w.close(); }},
    {MenuId::Cut, Menu::Edit, "Cu&t", {"Shift+Del"}, E::Never, K::Plain, -1, nullptr},
    {MenuId::Copy, Menu::Edit, "&Copy", {"Ctrl+Ins", "Ctrl+C"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_copy(w); }},
    {MenuId::Paste, Menu::Edit, "&Paste", {"Shift+Ins"}, E::Never, K::Plain, -1, nullptr},
    {MenuId::Delete, Menu::Edit, "&Delete", {"Del"}, E::Never, K::Plain, -1, nullptr},
    {MenuId::PlotCommand, Menu::Plot, "&Plot Command...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_plot_dialog(w); }},
    {MenuId::CommandLine, Menu::Plot, "&Command line...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_command_dialog(w); }},
    // The current window draws the previous run of its file under its curves, lighter.
    {MenuId::ComparePrevious, Menu::Plot, "Compare with Previous &Run", {}, E::AfterLoad,
     K::Checkable, -1, [](MainWindow& w) { w.toggle_compare(); }},
    {MenuId::Analysis, Menu::Analysis, "&Analysis...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_analysis_dialog(w); }},
    {MenuId::Fourier, Menu::Analysis, "&Fourier...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_fourier_dialog(w); }},
    // The spectrum of a curve over the x range its window shows, in a new plot window.
    {MenuId::Fft, Menu::Analysis, "FF&T...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.spectrum().fft_dialog(); }},
    {MenuId::Measure, Menu::Analysis, "&Measure...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.show_measure_panel(); }},
    {MenuId::DisplayVectors, Menu::Analysis, "&Display vectors", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.run_line_now("display"); }},
    {MenuId::ChooseFont, Menu::Options, "Choose &Font...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_choose_font(w); }},
    {MenuId::ToggleToolbar, Menu::Options, "&Toggle Toolbar", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.toggle_toolbar(); }},
    {MenuId::ChooseColor, Menu::Options, "&Choose Color...", {}, E::Never, K::Plain, -1, nullptr},
    // Checked while the window reloads a rewritten database by itself.
    {MenuId::ReloadAutomatically, Menu::Options, "Reload &automatically", {}, E::Always, K::Checkable, -1,
     nullptr},
    {MenuId::ModernGraphStyle, Menu::Options, "&Modern Graph Style", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.set_modern_style(!w.modern_style()); }},
    // Information in boxes, as well as in the message pane.
    {MenuId::ReportInBoxes, Menu::Options, "Report in Message &Boxes", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.set_report_in_boxes(!w.report_in_boxes()); }},
    {MenuId::RunsKept, Menu::Options, "Runs &Kept per File...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.choose_runs_kept(); }},
    {MenuId::ShowCoordinates, Menu::Axis, "&Show Coordinates...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.show_coordinates(); }},
    {MenuId::AxisLimits, Menu::Axis, "A&xis Limits...", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.axis_limits(); }},
    {MenuId::Cursors, Menu::Axis, "&Cursors", {}, E::AfterLoad, K::Checkable, -1,
     [](MainWindow& w) { w.toggle_cursors(); }},
    // The zooms of the current window: the whole graph (as a double click), the views shown
    // before and after, and 0.8 about the centre.
    {MenuId::ZoomFit, Menu::Axis, "Zoom &Fit", {"Ctrl+0"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.zoom_step(MenuId::ZoomFit); }},
    {MenuId::ZoomBack, Menu::Axis, "Zoom &Back", {"Alt+Left"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.zoom_step(MenuId::ZoomBack); }},
    {MenuId::ZoomForward, Menu::Axis, "Zoom F&orward", {"Alt+Right"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.zoom_step(MenuId::ZoomForward); }},
    {MenuId::ZoomIn, Menu::Axis, "Zoom &In", {"Ctrl++", "Ctrl+="}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.zoom_step(MenuId::ZoomIn); }},
    {MenuId::ZoomOut, Menu::Axis, "Zoom O&ut", {"Ctrl+-"}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { w.zoom_step(MenuId::ZoomOut); }},
    {MenuId::NewPlotWindow, Menu::Window, "New Plot &Window", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.new_plot_window(); }},
    // A graph under the window's others, over the same x (the Plot dialog gives its line).
    {MenuId::AddPane, Menu::Window, "Add &Pane", {}, E::AfterLoad, K::Plain, -1,
     [](MainWindow& w) { action_add_pane(w); }},
    {MenuId::TileWindows, Menu::Window, "&Tile", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.tile_all_windows(); }},
    {MenuId::ClosePlotWindows, Menu::Window, "Close &All", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.close_plot_windows(); }},
    {MenuId::Runs, Menu::Window, "&Runs", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.toggle_runs(); }},
    {MenuId::Messages, Menu::Window, "&Messages", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.toggle_messages(); }},
    {MenuId::Signals, Menu::Window, "&Signals", {}, E::Always, K::Checkable, -1,
     [](MainWindow& w) { w.toggle_signals(); }},
    {MenuId::Console, Menu::Window, "C&onsole", {"Ctrl+L"}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.focus_console(); }},
    {MenuId::HelpIndex, Menu::Help, "&Index", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { w.show_help(0); }},
    {MenuId::About, Menu::Help, "&About Marvik...", {}, E::Always, K::Plain, -1,
     [](MainWindow& w) { action_about_box(w); }},
};
// clang-format on

// The toolbar's buttons that stand for a menu item.
constexpr struct {
    // Numbers 3001 to 3006 have no row here, because those buttons give a grid keyword through
    // toolbar_grid. A number should stand in one row only, since toolbar_item stops at the first
    // match.
    int button;
    // Only the identifier is kept, so a button shares its action with the menu: 3007 gives ZoomIn,
    // whose row calls zoom_step.
    MenuId item;
} kToolbarItems[] = {
    {1011, MenuId::LoadDatabase}, {1012, MenuId::Reload},     {1013, MenuId::NewPlotWindow},
    {1014, MenuId::PlotCommand},  {1015, MenuId::CreateLast}, {3007, MenuId::ZoomIn},
    {3008, MenuId::ZoomOut},      {3009, MenuId::HelpIndex},  {3010, MenuId::ShowCoordinates},
};

}  // namespace

// The rows of one menu stand together, in the order they are to appear. A reader must be ready for
// null fields. Six rows have no run function: the four that are never enabled, the Recent
// Databases submenu, and Reload automatically, which is enabled but only carries a check mark. The
// two keys need separate tests as well, since Load Database has a null first key and "Ctrl+O" as
// its second, while Cut has only the first.
std::span<const ActionEntry> action_table() { return kActions; }

// A linear search is enough for a table of this size. Identifiers are unique among the rows, so
// the first match is the only one; a second row with the same identifier would never be found
// here.
const ActionEntry* action_entry(MenuId id) {
    for (const ActionEntry& e : kActions)
        if (e.id == id) return &e;
    // Reached for a number cast to MenuId that no row carries, such as 500. Each enumerator
    // declared today has a row, so a new one needs its row before callers can count on a result.
    return nullptr;
}

// The titles are placed by the enumerators' order, so a menu added or moved in Menu must be added
// or moved here too. The mnemonic of Axis is its x, because A already belongs to Analysis.
const char* menu_title(Menu menu) {
    constexpr const char* kTitles[] = {"&File",    "&Edit", "&Plot",   "&Analysis",
                                       "&Options", "A&xis", "&Window", "&Help"};
    // There is no range check, so the argument must be a declared enumerator. Menu::Options has
    // the value 4 and picks the fifth title, "&Options".
    return kTitles[static_cast<int>(menu)];
}

// The keywords are found by position, so their order must follow the button numbers, and the
// tooltips for the same numbers must agree with it.
const char* toolbar_grid(int button) {
    // The grid buttons in their order: linear, log-log, log x, log y, polar, Smith.
    constexpr const char* kGrids[] = {"lingrid", "loglog", "xlog", "ylog", "polar", "smith"};
    // The range is tested before the subtraction, so the index stays within 0 to 5: 3001 gives
    // "lingrid", 3006 gives "smith", and 3007, a zoom button, gives null.
    return button >= 3001 && button <= 3006 ? kGrids[button - 3001] : nullptr;
}

// The texts are written out here and not built from the menu rows, so a shortcut changed in
// kActions has to be changed in its tooltip as well.
const char* toolbar_tip(int button) {
    // clang-format off
    switch (button) {
        case 1011: return "Load Database (Ctrl+O)";
        // One ampersand is enough in a tooltip. The menu text doubles it, because there a single
        // one marks the mnemonic.
        case 1012: return "Reload & Re-execute (F5)";
        case 1013: return "New Plot Window";
        case 1014: return "Plot Command";
        case 1015: return "Create Last & Re-execute";
        case 3001: return "Linear grid";
        case 3002: return "Log-log grid";
        case 3003: return "Log x grid";
        case 3004: return "Log y grid";
        case 3005: return "Polar grid";
        case 3006: return "Smith chart";
        // The row for Zoom In also accepts "Ctrl+=", which the tooltip leaves out.
        case 3007: return "Zoom In (Ctrl++)";
        case 3008: return "Zoom Out (Ctrl+-)";
        case 3009: return "Help (F1)";
        case 3010: return "Show Coordinates";
    }
    // clang-format on
    return nullptr;
}

// An optional is used because MenuId has no value that stands for no item. Callers must test it
// before they look up the row.
std::optional<MenuId> toolbar_item(int button) {
    for (const auto& t : kToolbarItems)
        if (t.button == button) return t.item;
    // Button 3005, for example, matches no row and ends here, while toolbar_grid answers "polar"
    // for it.
    return std::nullopt;
}
