// Every item of the main window's menu in one table: its identifier, menu, text, keys, when it
// is enabled, its help context and what it does. The menu, the shortcuts, the enabling after a
// load, help mode and the toolbar's buttons are all read from here.
#pragma once

#include <optional>
#include <span>

class MainWindow;

// The items' identifiers: each action's data, and "action-N" as its object name.
enum class MenuId : int {
    HelpIndex = 100,
    About = 102,
    LoadDatabase = 103,
    CommandLine = 108,
    Print = 111,
    ShowCoordinates = 113,
    AxisLimits = 115,
    PlotCommand = 118,
    Analysis = 119,
    NewPlotWindow = 120,
    DisplayVectors = 121,
    Fourier = 122,
    ChooseColor = 124,
    ChooseFont = 125,
    CreateKorvaDatabase = 129,
    Exit = 131,
    SaveAs = 132,
    CreateLast = 133,
    Cut = 155,
    Copy = 156,
    Paste = 157,
    Delete = 158,
    Reload = 159,
    ToggleToolbar = 160,
    RecentDatabases = 4001,
    ReloadAutomatically = 4002,
    ExportPicture = 4003,
    ExportCsv = 4004,
    ModernGraphStyle = 4005,
    Messages = 4006,
    ReportInBoxes = 4007,
    Console = 4008,
    ZoomFit = 4009,
    ZoomBack = 4010,
    ZoomForward = 4011,
    ZoomIn = 4012,
    ZoomOut = 4013,
    Cursors = 4101,
    Signals = 4102,
    Measure = 4105,
    Fft = 4301,
    SaveSession = 4302,
    OpenSession = 4303,
    TileWindows = 4201,
    ClosePlotWindows = 4202,
    AddPane = 4121,
    ComparePrevious = 4122,
    Runs = 4123,
    RunsKept = 4124,
};

enum class Menu { File, Edit, Plot, Analysis, Options, Axis, Window, Help };

// When an item is enabled.
enum class Enabling {
    Always,
    AfterLoad,         // once a database has been loaded
    AfterLoadAttempt,  // once a load was tried (Create Last knows the file to make)
    WhileFilled,       // a submenu, while it has entries
    Never,             // shown for the menu's shape, never enabled
};

enum class ItemKind {
    Plain,
    Checkable,
    Submenu,  // a menu of its own, filled elsewhere
};

struct ActionEntry {
    MenuId id;
    Menu menu;
    const char* text;     // with its mnemonic
    const char* keys[2];  // the menu's own shortcut first, then the desktop's standard one
    Enabling enabling;
    ItemKind kind;
    int help_context;  // -1: help mode has no answer for it
    void (*run)(MainWindow& window);
};

// In menu order.
std::span<const ActionEntry> action_table();
const ActionEntry* action_entry(MenuId id);
// The title of a menu, with its mnemonic.
const char* menu_title(Menu menu);
// The item a toolbar button stands for; none for buttons that act on the toolbar alone.
std::optional<MenuId> toolbar_item(int button);
// The grid keyword a grid button gives the window's line ("xlog", "smith", ...), or null.
const char* toolbar_grid(int button);
// A toolbar button's tooltip, or null for the number buttons.
const char* toolbar_tip(int button);
