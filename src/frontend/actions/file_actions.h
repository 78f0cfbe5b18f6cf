// The file commands of the menu: Load Database, Reload & Re-execute, Create Korva Database,
// Create Last & Re-execute, Save As, Print and Copy (declared in dialog_actions.h). Here are
// the pieces of them that tests and other callers use on their own.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class AppContext;
struct WindowRecord;

// Loads path as Load Database does once a file is chosen (the current window's zoom cleared,
// the file checked, the database remembered for Reload and Create Last): for a file dropped on
// a window or picked from Recent Databases. False when nothing was loaded.
bool load_chosen_database(AppContext& app, const QString& path);
// Loads path again and runs every window's line on the new data, each window keeping its
// line, zoom and analysis choice (Reload & Re-execute, Create Last, a rewrite on disk).
void reload_database(AppContext& app, const QString& path);
// The main record and every plot window's record, in list order.
std::vector<WindowRecord*> window_records(AppContext& app);

// The filters of the Load Database, Create Korva Database and Save As dialogs.
QStringList load_database_filters();
QStringList circuit_filters();
QStringList save_as_filters();
// path with ".suffix" appended when its last component has no extension and no file of that
// name exists.
QString with_default_suffix(const QString& path, const QString& suffix);
// The picture Copy puts on the clipboard: the logical picture's size (1049 x 787, or
// 1049 x 889 with the toolbar).
QSize copy_picture_size(AppContext& app);

// The graph of record as SVG and as an image of the copy size, drawn by one run of its line.
struct CopiedGraph {
    bool drawn = false;
    QByteArray svg;
    QImage image;
};
CopiedGraph copy_graph_pictures(AppContext& app, WindowRecord& record);
