// Exporting a drawn graph: its curves as the plot command drew them, each with the scale it
// was drawn against, readable after the database has changed.
#include <gtest/gtest.h>

#include "graphics/graph_csv.h"
#include "graphics/plot_fixture.h"
#include "rawfile/csv_write.h"
#include "rawfile/raw_test_util.h"
#include "support/csv_reader.h"

namespace {

class CsvGraph : public PlotTest {};

TEST_F(CsvGraph, CurvesWithTheirScales) {
    add_transient(5);
    t.run({"plot v(in) v(out)*2 vs time v(in)"});
    ASSERT_EQ(t.sink.reports(), "");
    // Drawn: v(in) and v(out)*2 against the time typed after "vs", v(in) again against the
    // plot's own time scale.
    Plot* p = s().vec.current_plot;
    std::vector<double> time = vec_find_in_plot(s(), "time", p)->real_data;
    std::vector<double> out2 = vec_find_in_plot(s(), "v(out)", p)->real_data;
    for (double& d : out2) d *= 2;
    {
        const Graph& g = graph();
        ASSERT_EQ(g.curves.size(), 3u);
        // Curves on one scale share its copy, though one was typed and one is the plot's own.
        ASSERT_NE(g.curves[0].scale, nullptr);
        EXPECT_EQ(g.curves[2].scale, g.curves[1].scale);
        EXPECT_EQ(g.curves[0].scale, g.curves[1].scale);
    }
    // The database may change after drawing: the export reads the graph's own copies.
    t.run({"destroy all"});
    TempFile file;
    ASSERT_EQ(csv_write_window(s(), file.path(), s().gr.own_window), 0);
    std::string error;
    std::optional<std::vector<CsvRecord>> records = csv_parse(read_bytes(file.path()), &error);
    ASSERT_TRUE(records) << error;
    ASSERT_EQ(records->size(), 6u);
    EXPECT_EQ((*records)[0], (CsvRecord{"time [S]", "v(in) [V]", "v(out)*2 [V]", "v(in) [V]"}));
    for (int j = 0; j < 5; j++) {
        SCOPED_TRACE(j);
        const CsvRecord& row = (*records)[static_cast<std::size_t>(j) + 1];
        std::size_t at = static_cast<std::size_t>(j);
        EXPECT_EQ(std::stod(row[0]), time[at]);
        EXPECT_EQ(std::stod(row[2]), out2[at]);
        EXPECT_EQ(row[1], row[3]);
    }
}

TEST_F(CsvGraph, WindowWithoutAGraph) {
    TempFile file;
    GraphWindow none;
    EXPECT_EQ(csv_write_window(s(), file.path(), none), 1);
    EXPECT_EQ(t.sink.reports(), "Error: no graph to write.\n");
}

}  // namespace
