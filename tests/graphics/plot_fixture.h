// Plots for the curve and plot-command tests: a transient and an AC analysis built the way the
// rawfile reader hands them over, and helpers that read back what a plot drew.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "graphics/curve.h"
#include "graphics/plot_command.h"
#include "support/constants.h"
#include "support/vector_builder.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

struct Column {
    std::string name;
    const char* type;
    std::vector<double> re;
    std::vector<double> im;  // empty: a real vector
    GridType grid_type = GridType::None;
};

// A free-standing real vector (in no plot).
inline std::unique_ptr<Vector> db_real(std::vector<double> values) {
    return real_vector("v", std::move(values));
}

class PlotTest : public GraphicsTest {
  protected:
    // A registered plot of permanent vectors; the first column is its scale. It becomes current.
    Plot* add_plot(const char* analysis, std::vector<Column> columns) {
        auto p = std::make_unique<Plot>();
        p->title = "test circuit";
        p->date = "today";
        p->analysis_name = analysis;
        for (Column& c : columns) {
            auto v = std::make_unique<Vector>();
            v->name = c.name;
            v->type = type_index(s(), c.type);
            v->grid_type = c.grid_type;
            if (c.im.empty()) {
                v->flags = FLAG_REAL | FLAG_PERMANENT;
                v->real_data = c.re;
            } else {
                v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
                for (std::size_t i = 0; i < c.re.size(); i++)
                    v->complex_data.push_back({c.re[i], c.im[i]});
            }
            v->plot = p.get();
            if (!p->scale) p->scale = v.get();
            p->vectors.push_back(std::move(v));
        }
        Plot* placed = plot_register(s(), std::move(p));
        t.sink.clear();
        return placed;
    }

    // A transient of n points over 0 to 1 ms: v(in) a sine of two periods, v(out) its lag.
    Plot* add_transient(int n = 201) {
        std::vector<double> time, in, out;
        for (int i = 0; i < n; i++) {
            double t = 1e-3 * i / (n - 1);
            time.push_back(t);
            in.push_back(std::sin(2 * kPi * 2000 * t));
            out.push_back(0.8 * std::sin(2 * kPi * 2000 * t - 0.6));
        }
        return add_plot("Transient Analysis", {{"time", "time", time, {}},
                                               {"v(in)", "voltage", in, {}},
                                               {"v(out)", "voltage", out, {}}});
    }

    // An AC sweep from 10 Hz to 1 MHz of a first-order low pass at 1 kHz; the frequency scale
    // asks for a log x grid.
    Plot* add_ac(int n = 51) {
        std::vector<double> f, zero, re, im;
        for (int i = 0; i < n; i++) {
            double freq = std::pow(10.0, 1 + 5.0 * i / (n - 1));
            double w = freq / 1000;
            f.push_back(freq);
            zero.push_back(0);
            re.push_back(1 / (1 + w * w));
            im.push_back(-w / (1 + w * w));
        }
        return add_plot("AC Analysis", {{"frequency", "frequency", f, zero, GridType::XLog},
                                        {"v(out)", "voltage", re, im}});
    }

    // The limits the plot command handed to gr_init, before the grid code rounded them.
    std::vector<double> handed_limits() {
        const GraphWindow& w = gr_window(s());
        return {w.zoom_xlow, w.zoom_xhigh, w.zoom_ylow, w.zoom_yhigh};
    }
    void expect_limits(std::vector<double> want) {
        std::vector<double> got = handed_limits();
        for (std::size_t i = 0; i < 4; i++)
            EXPECT_NEAR(got[i], want[i], 1e-9 * std::fabs(want[i]) + 1e-12) << "limit " << i;
    }

    // Runs the plot line on a clear surface: it says nothing, and what it draws is the golden
    // trace of that name.
    void expect_golden(const char* name, const char* line) {
        SCOPED_TRACE(name);
        surface.clear();
        t.sink.clear();
        t.run({line});
        EXPECT_EQ(t.sink.reports(), "");
        EXPECT_EQ(golden_compare(name, surface.trace()), "");
    }
};
