// File/Export CSV...: the curves of the current window's graph and their scales written as
// comma-separated text, one column each, by the core's CSV writer.
#pragma once

class AppContext;

// The menu item: asks for a file name and writes the current window's graph there; the
// writer's messages (no graph, a file that cannot be written) come in one box.
void action_export_csv(AppContext& app);
