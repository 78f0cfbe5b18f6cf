/*
 * Checks that measurement requests become command lines whose results match values worked out by
 * hand. Made-up curves are registered as plots in a test session, measure_lines turns a
 * MeasureRequest into lines, cp_evloop runs them, and the result is read back as a vector found by
 * name. The plot must be registered before the lines run, because the measurements read its
 * vectors. Other tests need no session: they compare the text or the refusal that measure_lines
 * gives, and the span, expression and analysis that measure_complete fills in.
 */
#include "frontend/records/measure_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "support/capture_sink.h"
#include "vectors/vectors.h"

namespace {

// The first column becomes the plot's scale, so callers pass time or frequency first. The columns
// come by value so that each array can be moved into its vector. Ownership of the plot goes to
// plot_register, and the returned pointer is only for looking at it.
Plot* add_plot(Session& s, const std::string& analysis,
               std::vector<std::pair<std::string, std::vector<double>>> columns) {
    auto p = std::make_unique<Plot>();
    p->analysis_name = analysis;
    for (auto& [name, values] : columns) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data = std::move(values);
        // The back pointer stays valid after the plot is handed over, since moving the unique_ptr
        // does not move the Plot itself.
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    return plot_register(s, std::move(p));
}

// A transient of 0 to 10 s in steps of 1 ms: a pulse rising from 0 to 1 over 1..2 s and
// falling over 5..6 s; a second pulse one second later; a step to 1 from 1 s that rings up to
// 1.2 at 2 s.
class MeasurePanel : public ::testing::Test {
  protected:
    MeasurePanel() {
        std::vector<double> t, a, b, step;
        auto pulse = [](double x) { return std::clamp(std::min(x - 1, 6 - x), 0.0, 1.0); };
        for (int i = 0; i <= 10000; i++) {
            // Each time is computed from the index, so rounding errors do not add up over the
            // 10001 points.
            const double x = i * 1e-3;
            t.push_back(x);
            a.push_back(pulse(x));
            b.push_back(pulse(x - 1));
            // After the peak at 2 s the step falls back in a straight line, 1.1 at 2.5 s, and
            // rests at 1 from 3 s on.
            step.push_back(x < 1 ? 0 : x < 2 ? 1.2 * (x - 1) : x < 3 ? 1.2 - 0.2 * (x - 2) : 1);
        }
        add_plot(t_.session, "Transient Analysis",
                 {{"time", t}, {"a", a}, {"b", b}, {"step", step}});
    }
    // Runs the request's lines; the value stored under name, or NaN with the reports.
    double run(const MeasureRequest& r, const std::string& name) {
        std::string error;
        const std::vector<std::string> lines = measure_lines(r, &error);
        EXPECT_FALSE(lines.empty()) << error;
        // Reports of an earlier run in the same test must not count against this one.
        t_.sink.clear();
        for (const std::string& line : lines) cp_evloop(t_.session, line);
        EXPECT_EQ(t_.sink.reports(), "") << lines.front();
        const Vector* v = vec_lookup(t_.session, name);
        // NaN compares near to nothing, so a missing result fails the caller's EXPECT_NEAR instead
        // of dereferencing null.
        if (!v) return std::nan("");
        return v->real_data[0];
    }
    TestSession t_;
};

TEST_F(MeasurePanel, TimeMeasurementsAgainstTheSignalsByHand) {
    struct Case {
        MeasureKind kind;
        // Left empty, the measurement runs over the whole curve.
        std::optional<double> from, to;
        double want;
    };
    // Between 1.5 and 1.75 s the ramp climbs from 0.5 to 0.75, which gives the maximum, the
    // minimum and their difference 0.25. From 2 to 5 s the pulse is flat at 1, so average and RMS
    // are both 1.
    const Case cases[] = {
        {MeasureKind::RiseTime, {}, {}, 0.8},  // 10 % to 90 % of the 1 s ramp
        {MeasureKind::FallTime, {}, {}, 0.8},
        {MeasureKind::PulseWidth, {}, {}, 4.0},  // 1.5 s to 5.5 s
        {MeasureKind::Max, 1.5, 1.75, 0.75},     // between the cursors
        {MeasureKind::Min, 1.5, 1.75, 0.5},
        {MeasureKind::PeakToPeak, 1.5, 1.75, 0.25},
        {MeasureKind::Average, 2.0, 5.0, 1.0},
        {MeasureKind::Rms, 2.0, 5.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(measure_label(c.kind));
        MeasureRequest r;
        r.kind = c.kind;
        r.analysis = "tran";
        r.expr = "a";
        r.from = c.from;
        r.to = c.to;
        // The request leaves its name empty, so the result is stored under the default name of its
        // kind.
        EXPECT_NEAR(run(r, measure_default_name(c.kind)), c.want, 1e-9);
    }
    MeasureRequest delay;
    delay.kind = MeasureKind::Delay;
    delay.expr = "a";
    delay.target = "b";
    // The second curve is the first one shifted by 1 s, so equal levels are crossed exactly 1 s
    // apart.
    EXPECT_NEAR(run(delay, "delay"), 1.0, 1e-9);
    // Levels as edited: 20 % to 80 % of the ramp.
    MeasureRequest rise;
    rise.kind = MeasureKind::RiseTime;
    rise.expr = "a";
    rise.low_percent = 20;
    rise.high_percent = 80;
    rise.name = "tr2080";
    // The ramp passes 20 % at 1.2 s and 80 % at 1.8 s.
    EXPECT_NEAR(run(rise, "tr2080"), 0.6, 1e-9);
}

TEST_F(MeasurePanel, OvershootOfTheStepBetweenTheCursors) {
    MeasureRequest r;
    r.kind = MeasureKind::Overshoot;
    r.expr = "step";
    // Both cursors sit on flat parts, at 0 before the step and at 1 after the ringing, so the ends
    // of the span give the step's two levels.
    r.from = 0.5;
    r.to = 9.0;
    EXPECT_NEAR(run(r, "overshoot"), 20.0, 1e-9);  // peak 1.2 over a step of 1
}

TEST(MeasurePanelAc, BandwidthOfAFirstOrderLowPass) {
    TestSession t;
    std::vector<double> f, g;
    for (int i = 1; i <= 1000; i++) {
        f.push_back(i);
        // The gain of a low pass with its corner at 100 Hz, sampled at each whole hertz from 1 to
        // 1000.
        g.push_back(1 / std::sqrt(1 + (i / 100.0) * (i / 100.0)));
    }
    add_plot(t.session, "AC Analysis", {{"frequency", f}, {"g", g}});
    MeasureRequest r;
    r.kind = MeasureKind::Bandwidth;
    r.analysis = "ac";
    r.expr = "g";
    std::string error;
    for (const std::string& line : measure_lines(r, &error)) cp_evloop(t.session, line);
    EXPECT_EQ(t.sink.reports(), "");
    const Vector* bw = vec_lookup(t.session, "bandwidth");
    ASSERT_NE(bw, nullptr);
    // 1 + (f/100)^2 = 10^0.3 from the largest gain, at 1 Hz (a hair below 0 dB).
    const double want = 100 * std::sqrt(std::pow(10, 0.3) * (1 + 1e-4) - 1);
    // The expected value is about 99.77 Hz, between the samples at 99 and 100 Hz, so only a
    // crossing interpolated between samples comes within 0.05.
    EXPECT_NEAR(bw->real_data[0], want, 0.05);
}

TEST(MeasurePanelLines, RefusedRequestsAndTheLinesMade) {
    struct Case {
        MeasureRequest r;
        const char* error;
    };
    MeasureRequest none;
    MeasureRequest bad_levels;
    bad_levels.expr = "v(out)";
    bad_levels.low_percent = 90;
    bad_levels.high_percent = 10;
    // Each request from here on is copied from the one before and keeps its faults, so the table
    // also fixes which refusal wins. Reversed levels do not stop a delay from asking for its
    // target, and a bad name is reported ahead of the missing span.
    MeasureRequest no_target = bad_levels;
    no_target.kind = MeasureKind::Delay;
    MeasureRequest no_span = no_target;
    no_span.kind = MeasureKind::Overshoot;
    MeasureRequest bad_name = no_span;
    bad_name.name = "a b";
    const Case cases[] = {
        {none, "no curve to measure"},
        {bad_levels, "the levels must lie between 0 and 100 %, the low one first"},
        {no_target, "a delay needs a second curve"},
        {no_span, "an overshoot needs the span of a step: place both cursors"},
        {bad_name, "the name must be a plain word (letters, digits, _)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_TRUE(measure_lines(c.r, &error).empty());
        EXPECT_EQ(error, c.error);
    }
    MeasureRequest rms;
    rms.kind = MeasureKind::Rms;
    rms.analysis = "tran";
    rms.expr = "v(out)";
    rms.from = 1e-3;
    rms.to = 2.5e-3;
    std::string error;
    // With no name given the result is called rms_value, and the limits are written as plain
    // decimals.
    EXPECT_EQ(measure_lines(rms, &error),
              std::vector<std::string>{"meas tran rms_value rms v(out) from=0.001 to=0.0025"});
}

}  // namespace

TEST(MeasurePanelSpan, CursorsViewAndTheGainKinds) {
    MeasureSources src;
    src.curves = {"v(out)"};
    // Cursor a lies after cursor b on purpose, to show that the span comes out sorted.
    src.cursor_a = 3e-3;
    src.cursor_b = 1e-3;
    src.view_low = 0.5e-3;
    src.view_high = 4e-3;
    struct Case {
        MeasureSpan span;
        MeasureKind kind;
        const char* expr;
        std::optional<double> from, to;
        const char* expr_after;
        const char* analysis;
    };
    // The db() is taken off only for the gain kinds, and only when it encloses the whole
    // expression. A difference of two db() terms also starts with db( and ends with a bracket, yet
    // stays as it is. The gain kinds also set the analysis to ac, while the others leave it empty.
    const Case cases[] = {
        // The cursors in either order make one span.
        {MeasureSpan::Cursors, MeasureKind::RiseTime, " v(out) ", 1e-3, 3e-3, "v(out)", ""},
        {MeasureSpan::View, MeasureKind::Max, "v(out)", 0.5e-3, 4e-3, "v(out)", ""},
        {MeasureSpan::Whole, MeasureKind::Rms, "v(out)", std::nullopt, std::nullopt, "v(out)", ""},
        // A dB curve is measured on the values it shows the gain of.
        {MeasureSpan::Whole, MeasureKind::Bandwidth, "db(v(out))", std::nullopt, std::nullopt,
         "v(out)", "ac"},
        {MeasureSpan::Whole, MeasureKind::UnityGain, "db(v(out)/v(in))", std::nullopt, std::nullopt,
         "v(out)/v(in)", "ac"},
        {MeasureSpan::Whole, MeasureKind::Bandwidth, "db(v(a))-db(v(b))", std::nullopt,
         std::nullopt, "db(v(a))-db(v(b))", "ac"},
        {MeasureSpan::Whole, MeasureKind::Max, "db(v(out))", std::nullopt, std::nullopt,
         "db(v(out))", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        MeasureRequest r;
        r.kind = c.kind;
        r.expr = c.expr;
        r.from = 99;  // an old span never stays
        std::string error;
        ASSERT_TRUE(measure_complete(r, c.span, src, &error)) << error;
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
        EXPECT_EQ(r.expr, c.expr_after);
        EXPECT_EQ(r.analysis, c.analysis);
    }
    // Between the cursors needs both.
    src.cursor_b.reset();
    MeasureRequest r;
    std::string error;
    // The request names no curve either, but the missing cursor is what gets reported.
    EXPECT_FALSE(measure_complete(r, MeasureSpan::Cursors, src, &error));
    EXPECT_EQ(error, "place both cursors first (Axis > Cursors, or the keys a and b)");
}
