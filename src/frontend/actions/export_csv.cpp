#include "frontend/actions/export_csv.h"

#include <charconv>
#include <optional>
#include <string>

#include "frontend/actions/file_actions.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/app_context.h"
#include "graphics/graph.h"
#include "graphics/graph_csv.h"
#include "session.h"
#include "util/wordlist.h"

namespace {

// Runs as a command so that the writer's messages are gathered into a box like any command's.
// Words: the path, whole, and the id of the graph to write (a command handler takes no record,
// so the graph comes by its id; 0 writes nothing and says so).
void export_csv_command(Session& s, const WordList& words) {
    if (words.size() != 2) return;
    GraphWindow window;
    const std::string& id = words[1].text;
    std::from_chars(id.data(), id.data() + id.size(), window.last_graph_id);
    csv_write_window(s, words[0].text, window);
}

}  // namespace

void action_export_csv(AppContext& app) {
    FileDialogRequest request;
    request.title = QStringLiteral("Export CSV");
    request.filters = {QStringLiteral("CSV files (*.csv)")};
    request.default_suffix = QStringLiteral("csv");
    std::optional<QString> chosen = app.interaction().save_file(app.main_widget(), request);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = with_default_suffix(*chosen, QStringLiteral("csv"));
    const int graph = app.current_record().graph.last_graph_id;
    app.run_command_now(export_csv_command,
                        WordList{Word(path.toStdString()), Word(std::to_string(graph))});
}
