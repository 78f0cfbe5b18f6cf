// File/Export Picture...: the current window's graph written to a PNG, SVG or PDF file at the
// size of the pictures the terminal program writes (the Copy size when the toolbar is shown),
// drawn by the same one run of the window's line as Copy.
#pragma once

#include <QString>

class AppContext;
struct WindowRecord;

// The filters of the Export Picture dialog.
QStringList export_picture_filters();
// Writes record's graph to path, the format following its extension (.png, .svg, .pdf, any
// case); false with the reason in *error when the name has another extension, the line could
// not run or the file could not be written.
bool export_graph_picture(AppContext& app, WindowRecord& record, const QString& path,
                          QString* error);
// The menu item: asks for a file name and writes the current window's graph there.
void action_export_picture(AppContext& app);
