/*
 * Exports a graph's curves by collecting pointers to their vectors and scales for
 * csv_write_series, so the graph must stay alive during the call.
 */
#include "graphics/graph_csv.h"

#include <vector>

#include "graphics/graph.h"
#include "rawfile/csv_write.h"
#include "session.h"
#include "util/output.h"

int csv_write_graph(Session& s, const std::string& path, const Graph& graph) {
    std::vector<CsvSeries> series;
    // The newest curve is stored first, so the reverse walk restores drawing order.
    for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it)
        series.push_back({it->vector.get(), it->scale.get()});
    if (series.empty()) {
        out_errorf(s, s.cp.err_stream, "Error: no vectors to write.\n");
        return 1;
    }
    return csv_write_series(s, path, series);
}

int csv_write_window(Session& s, const std::string& path, const GraphWindow& window) {
    // Looked up by id, since the graph may have been destroyed meanwhile.
    const Graph* graph = window.last_graph_id ? graph_find(s, window.last_graph_id) : nullptr;
    if (!graph) {
        out_errorf(s, s.cp.err_stream, "Error: no graph to write.\n");
        return 1;
    }
    return csv_write_graph(s, path, *graph);
}
