// The curves of a graph as comma-separated values: each curve with the scale it was drawn
// against, written by the CSV export of the rawfile code.
#pragma once

#include <string>

struct Session;
struct Graph;
struct GraphWindow;

// Writes the curves of a graph, oldest first, with the scales they were drawn against; 0 on
// success, 1 after a message.
int csv_write_graph(Session& s, const std::string& path, const Graph& graph);

// Writes the graph a plot window shows; 1 after a message when it shows none.
int csv_write_window(Session& s, const std::string& path, const GraphWindow& window);
