// File > Save Session... and Open Session..., and marvik32 --session FILE: what the windows
// show written to a session file (*.mvks) and opened again. The file's text is the session
// records' (records/session_file.h); here the windows are read and set from it.
#pragma once

#include <QString>

#include "frontend/records/session_file.h"

class MainWindow;

// What the windows show now: databases, style, and every window's geometry, line, zoom, panes'
// zoom, cursors and the plot it is drawn from.
SessionFile session_capture(MainWindow& w);
// Writes the session to path; false after an error box.
bool session_save_to(MainWindow& w, const QString& path);
// Opens the session in path: the databases are loaded (one missing is said in the message pane,
// and in one error box for all of them), the plot windows replaced by the session's, and every
// window given its geometry, line, zoom and cursors. Bad lines are said in the pane. False
// when the file could not be read at all (after its box).
bool session_open_from(MainWindow& w, const QString& path);

void action_save_session(MainWindow& w);
void action_open_session(MainWindow& w);
