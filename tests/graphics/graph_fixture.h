// Shared set-up of the graphics tests: a session whose display device draws on a recording
// surface, and helpers that pick primitives out of its trace.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/grid.h"
#include "graphics/recording_surface.h"
#include "interp/variables.h"
#include "support/capture_sink.h"

class GraphicsTest : public ::testing::Test {
  protected:
    GraphicsTest() { vxg_set_surface(s(), &surface); }
    Session& s() { return t.session; }

    // gr_init with the usual arguments of a plot of one real vector against a scale.
    int init(double x0, double x1, double y0, double y1, GridType grid = GridType::Linear,
             int xtype = 1, int ytype = 3) {
        double xl[2] = {x0, x1}, yl[2] = {y0, y1};
        return gr_init(s(), xl, yl, "time", "A title", nullptr, 1, 0.0, 0.0, grid, PlotType::Lines,
                       nullptr, nullptr, xtype, ytype, "tran1", "plot v(1)");
    }
    // gr_init for complex values plotted against themselves (no x-axis name).
    int init_complex(double x0, double x1, double y0, double y1, GridType grid) {
        double xl[2] = {x0, x1}, yl[2] = {y0, y1};
        return gr_init(s(), xl, yl, nullptr, "A title", nullptr, 1, 0, 0, grid, PlotType::Lines,
                       nullptr, nullptr, 0, 0, "ac1", "plot v(1)");
    }
    Graph& graph() { return *s().gr.current_graph; }

    void set_option(const char* name, int type, double value, const char* text = "") {
        Variable v;
        v.type = type;
        v.name = name;
        v.number = static_cast<int>(value);
        v.real = value;
        v.boolean = 1;
        v.string = text;
        cp_vset(s(), name, v);
    }

    // The texts drawn, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const std::string& p : surface.primitives) {
            if (p.compare(0, 5, "text ") != 0) continue;
            std::size_t q = p.find('"');
            out.push_back(p.substr(q + 1, p.size() - q - 2));
        }
        return out;
    }
    // The primitives that begin with the given word ("line", "arc", "text").
    std::vector<std::string> primitives(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& p : surface.primitives)
            if (p.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(p);
        return out;
    }

    TestSession t;
    RecordingSurface surface;
};

// The strings joined with blanks.
inline std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
    return text;
}
