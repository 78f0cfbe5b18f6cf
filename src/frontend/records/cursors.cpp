/*
 * Turns abscissas and mouse positions into curve values and into the text that shows them.
 * cursor_bracket finds the pair of samples around an abscissa, and both cursor_value and
 * cursor_lock_at_x interpolate from that pair. cursor_table collects the values per curve for
 * cursor_text to format, while cursor_chart_readout fills the record that cursor_chart_lines
 * prints. No state is kept between calls: results travel in the returned structs, and an empty
 * optional means there is nothing to show.
 */
#include "frontend/records/cursors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/modern_ticks.h"
#include "util/strings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double real_at(const Vector& v, int j) {
    return v.is_real() ? v.real_data[j] : v.complex_data[j].re;
}

// Counts the samples actually stored in the array that real_at reads, so an index below it is
// valid there.
int held(const Vector& v) {
    return static_cast<int>(v.is_real() ? v.real_data.size() : v.complex_data.size());
}

// Samples a curve has against its scale.
int curve_length(const CurveNode& curve) {
    const int n = held(*curve.vector);
    // The shorter of the two bounds the curve, so one index can be used on both the values and the
    // scale.
    return curve.scale ? std::min(n, held(*curve.scale)) : n;
}

// The abscissa of sample j as an axis compares it: its logarithm on a log axis (minus infinity
// at or below 0), the point index without a scale.
double abscissa(const CurveNode& curve, int j, bool log) {
    const double x = curve.scale ? real_at(*curve.scale, j) : double(j);
    if (!log) return x;
    return x > 0 ? std::log10(x) : -std::numeric_limits<double>::infinity();
}

std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// A label set on the curve takes precedence over the vector's name, and only the name is trimmed.
std::string legend_text(const CurveNode& c) {
    return !c.label.empty() ? c.label : trimmed(c.vector->name);
}

// One axis from data values to viewport units; nothing for a value it cannot show.
struct AxisMap {
    bool log = false;
    double origin = 0, factor = 0;

    AxisMap(double low, double high, int from, int to, bool logarithmic) : log(logarithmic) {
        const double a = log ? std::log10(low) : low, b = log ? std::log10(high) : high;
        origin = a;
        // Units per data unit, or per decade on a log axis: 1 to 1000 over 0 to 300 gives 100, so
        // the value 10 lands at 100. The result is an offset from the low end, as from is not
        // added; that is enough for comparing distances.
        factor = (to - from) / (b - a);
    }
    std::optional<double> operator()(double v) const {
        // Written as a negated comparison so that NaN is refused along with 0 and negative values.
        if (log && !(v > 0)) return std::nullopt;
        const double u = ((log ? std::log10(v) : v) - origin) * factor;
        // Also catches a range without a usable mapping: a log axis starting at 0 has an infinite
        // origin and a factor of 0, which makes each product NaN.
        if (!std::isfinite(u)) return std::nullopt;
        return u;
    }
};

// A value of a right-axis curve where the left axis shows it.
double on_left_axis(const Graph& g, const CurveNode& c, double y) {
    if (c.y_axis == 0 || !g.modern.two_axes || g.modern.y2_scale == 0) return y;
    // Undoes the right axis's offset and scale: with offset 10 and scale 2, a right-axis value of
    // 30 is drawn where the left axis shows 10.
    return (y - g.modern.y2_offset) / g.modern.y2_scale;
}

std::string x_unit_of(Session& s, const Graph& graph) {
    // The first curve in the list that has a scale decides the unit for the whole graph.
    for (const CurveNode& c : graph.curves)
        if (c.scale) return gr_curve_unit(s, *c.scale);
    return "";
}

// The unit of 1/ΔX: hertz for seconds.
std::string inverse_unit(const std::string& unit) {
    if (unit == "s") return "Hz";
    if (unit == "Hz") return "s";
    return unit.empty() ? "" : "1/" + unit;
}

std::string slope_unit(const std::string& y, const std::string& x) {
    if (y.empty() && x.empty()) return "";
    // A missing unit on one side becomes 1, so no unit over seconds reads "1/s"; with both missing
    // the slope has no unit.
    return (y.empty() ? "1" : y) + "/" + (x.empty() ? "1" : x);
}

std::string si(const std::optional<double>& v, const std::string& unit) {
    return v ? gr_si_value(*v, unit) : "";
}

}  // namespace

std::optional<ScaleBracket> cursor_bracket(const CurveNode& curve, double x, bool log) {
    if (!curve.vector) return std::nullopt;
    const int n = curve_length(curve);
    if (n <= 0 || std::isnan(x)) return std::nullopt;
    // Must match what abscissa() does to the samples, or x and the scale would be compared on
    // different terms.
    if (log) x = x > 0 ? std::log10(x) : -std::numeric_limits<double>::infinity();
    const double first = abscissa(curve, 0, log), last = abscissa(curve, n - 1, log);
    if (n == 1) {
        if (x != first) return std::nullopt;
        return ScaleBracket{0, 0.0};
    }
    // Compared in the direction the scale runs from its first sample to its last.
    const double d = last >= first ? 1.0 : -1.0;
    // Multiplying by d turns a falling scale into a rising one: for a scale from 10 down to 0 and
    // x = 4 the test is -10 <= -4 <= 0. A NaN at either end fails the comparison and gives
    // nothing.
    if (!(d * first <= d * x && d * x <= d * last)) return std::nullopt;
    // Invariant: sample lo lies at or before x, sample hi at or after it.
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        // Equality moves lo, so with abscissas 1, 2, 2, 3 and x = 2 the search ends on the second
        // of the equal samples. On the last abscissa of a rising scale lo stops at n - 2 and t
        // becomes 1, which keeps index + 1 inside the curve.
        if (d * abscissa(curve, mid, log) <= d * x)
            lo = mid;
        else
            hi = mid;
    }
    const double a = abscissa(curve, lo, log), b = abscissa(curve, hi, log);
    // An exact hit comes before the finiteness test, so a sample beside one the log axis cannot
    // place can still be read.
    if (x == a) return ScaleBracket{lo, 0.0};
    // A log axis does not draw a segment from a sample it cannot place.
    if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
    const double t = b != a ? (x - a) / (b - a) : 0.0;
    // Differences of huge abscissas can overflow to infinity and leave t as NaN; the sample at lo
    // is used then.
    if (!std::isfinite(t)) return ScaleBracket{lo, 0.0};
    return ScaleBracket{lo, std::clamp(t, 0.0, 1.0)};
}

std::optional<double> cursor_value(const Graph& graph, const CurveNode& curve, double x) {
    if (graph.one_value || !curve.vector) return std::nullopt;
    // Brackets on the plain abscissa, even for a log axis. Between samples at 1 and 100, x = 10
    // gives t = 9/99, about 0.09, whereas the log bracket in cursor_lock_at_x gives 0.5.
    const std::optional<ScaleBracket> b = cursor_bracket(curve, x);
    if (!b) return std::nullopt;
    const Vector& v = *curve.vector;
    const double y0 = real_at(v, b->index);
    // With t at 0 the next sample is not touched: a one-sample curve has none, and an infinite
    // neighbour would turn the product into NaN.
    const double y = b->t == 0 ? y0 : y0 + b->t * (real_at(v, b->index + 1) - y0);
    if (!std::isfinite(y)) return std::nullopt;
    return y;
}

CursorTable cursor_table(Session& s, const Graph& graph, const CursorPair& cursors) {
    CursorTable t;
    t.a = cursors.a;
    t.b = cursors.b;
    t.x_unit = x_unit_of(s, graph);
    for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it) {
        if (!it->vector) continue;
        CursorRow row;
        row.curve = legend_text(*it);
        row.unit = gr_curve_unit(s, *it->vector);
        // A curve's right-axis number counts only while the graph has two axes.
        row.y_axis = graph.modern.two_axes ? it->y_axis : 0;
        if (cursors.a) row.at_a = cursor_value(graph, *it, *cursors.a);
        if (cursors.b) row.at_b = cursor_value(graph, *it, *cursors.b);
        t.rows.push_back(std::move(row));
    }
    return t;
}

CursorText cursor_text(const CursorTable& table) {
    CursorText out;
    const std::string& xu = table.x_unit;
    if (table.a) out.header.push_back("A = " + gr_si_value(*table.a, xu));
    if (table.b) out.header.push_back("B = " + gr_si_value(*table.b, xu));
    std::optional<double> dx;
    if (table.a && table.b) {
        // Signed, so B placed before A gives a negative difference and a negative inverse.
        dx = *table.b - *table.a;
        out.header.push_back("\u0394X = " + gr_si_value(*dx, xu));
        // With both cursors at the same abscissa the difference is still shown, but its inverse
        // and the slopes are left out to avoid dividing by zero.
        if (*dx != 0) out.header.push_back("1/\u0394X = " + gr_si_value(1 / *dx, inverse_unit(xu)));
    }
    for (const CursorRow& r : table.rows) {
        std::optional<double> dy, slope;
        if (r.at_a && r.at_b) dy = *r.at_b - *r.at_a;
        // A at 1 ms reading 2 V and B at 3 ms reading 5 V give dy = 3, dx = 0.002 and a slope of
        // 1500 V/s.
        if (dy && dx && *dx != 0) slope = *dy / *dx;
        out.rows.push_back({r.curve, si(r.at_a, r.unit), si(r.at_b, r.unit), si(dy, r.unit),
                            si(slope, slope_unit(r.unit, xu))});
    }
    return out;
}

std::optional<CurveAtX> cursor_lock_at_x(const Graph& graph, const ShownGraph& g, DataPoint mouse) {
    if (g.grid_type == GridType::Polar || g.grid_type == GridType::Smith || graph.one_value)
        return std::nullopt;
    const ViewportBounds& vp = g.viewport;
    if (vp.right <= vp.left || vp.top <= vp.bottom) return std::nullopt;
    if (!(g.xmax > g.xmin) || !(g.ymax > g.ymin)) return std::nullopt;
    const bool xlog = zoom_x_is_log(g.grid_type), ylog = zoom_y_is_log(g.grid_type);
    // Only the vertical axis is mapped, because each candidate point shares the mouse's abscissa.
    const AxisMap my(g.ymin, g.ymax, vp.bottom, vp.top, ylog);
    const std::optional<double> py = my(mouse.y);
    if (!py) return std::nullopt;
    double best = std::numeric_limits<double>::infinity();
    std::optional<CurveAtX> found;
    // Oldest curve first, so that of two curves as near the first drawn wins.
    for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it) {
        if (!it->vector) continue;
        const std::optional<ScaleBracket> b = cursor_bracket(*it, mouse.x, xlog);
        if (!b) continue;
        // Along the line as drawn: straight between the two samples on the axes' own terms.
        const Vector& v = *it->vector;
        const double y0 = real_at(v, b->index);
        // At t = 0 the first value stands in for the second, so a neighbour that is absent or
        // cannot be drawn does not rule the curve out.
        const double y1 = b->t == 0 ? y0 : real_at(v, b->index + 1);
        const std::optional<double> d0 = my(on_left_axis(graph, *it, y0));
        const std::optional<double> d1 = my(on_left_axis(graph, *it, y1));
        if (!d0 || !d1) continue;
        const double dev = *d0 + b->t * (*d1 - *d0);
        const double dist = std::fabs(dev - *py);
        // The strict comparison keeps the earlier curve on a tie.
        if (!(dist < best)) continue;
        best = dist;
        double y;
        // The line is straight in logarithms on a log axis: from 1 to 100 at t = 0.5 the value is
        // 10, not 50.5. Both ends are above 0 here, since the axis map has already refused other
        // values.
        if (ylog && it->y_axis == 0)
            y = std::pow(10.0, std::log10(y0) + b->t * (std::log10(y1) - std::log10(y0)));
        else
            y = y0 + b->t * (y1 - y0);
        found = CurveAtX{legend_text(*it), b->index, DataPoint{mouse.x, y}};
    }
    return found;
}

std::optional<ChartReadout> cursor_chart_readout(Session& s, const Graph& graph,
                                                 const ShownGraph& g, DataPoint mouse, bool lock,
                                                 bool degrees) {
    if (g.grid_type != GridType::Polar && g.grid_type != GridType::Smith) return std::nullopt;
    ChartReadout r;
    r.smith = g.grid_type == GridType::Smith;
    r.point = mouse;
    if (lock) {
        // The nearest point of any curve, in the chart's plane.
        double best = std::numeric_limits<double>::infinity();
        for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it) {
            if (!it->vector) continue;
            const Vector& v = *it->vector;
            // A plain scan of each stored point, as points in the plane have no order to bisect;
            // the cost grows with the number of samples.
            for (int j = 0, n = held(v); j < n; j++) {
                const double px = real_at(v, j),
                             py = v.is_real() ? v.real_data[j] : v.complex_data[j].im;
                const double d = std::hypot(px - mouse.x, py - mouse.y);
                if (!(d < best)) continue;
                best = d;
                r.point = {px, py};
                r.curve = legend_text(*it);
                // The previous best point may have had a scale value; without the reset it would
                // be shown beside a point that has none.
                r.scale_value.reset();
                const Vector* scale = it->scale ? it->scale.get() : it->sweep.get();
                // The scale or sweep may hold fewer samples than the curve, in which case the
                // point is still read but without a scale value.
                if (scale && j < held(*scale)) {
                    r.scale_value = real_at(*scale, j);
                    r.scale_unit = gr_curve_unit(s, *scale);
                }
            }
        }
    }
    const double u = r.point.x, v = r.point.y;
    r.magnitude = std::hypot(u, v);
    r.angle = std::atan2(v, u) * (degrees ? 180 / kPi : 1.0);
    if (r.smith) {
        // z = (1 + Γ) / (1 - Γ)
        const double den = (1 - u) * (1 - u) + v * v;
        r.r = den > 0 ? (1 - u * u - v * v) / den : std::numeric_limits<double>::infinity();
        r.x = den > 0 ? 2 * v / den : std::numeric_limits<double>::infinity();
    }
    return r;
}

std::vector<std::string> cursor_chart_lines(const ChartReadout& r, bool degrees) {
    std::vector<std::string> out;
    // Only picks the word: the angle was already converted by cursor_chart_readout, so both calls
    // need the same degrees setting.
    const char* unit = degrees ? "deg" : "rad";
    if (r.smith) {
        // The sign is printed apart from the magnitude, so -0.5 reads as minus j0.5 rather than
        // plus j-0.5.
        const char* sign = r.x < 0 ? "-" : "+";
        out.push_back(string_printf("r + jx = %s %s j%s", gr_si_value(r.r, "").c_str(), sign,
                                    gr_si_value(std::fabs(r.x), "").c_str()));
        out.push_back("|\u0393| = " + gr_si_value(r.magnitude, ""));
        out.push_back("angle = " + gr_si_value(r.angle, unit));
    } else {
        out.push_back("|z| = " + gr_si_value(r.magnitude, ""));
        out.push_back("angle = " + gr_si_value(r.angle, unit));
    }
    if (!r.curve.empty()) out.push_back("curve " + r.curve);
    if (r.scale_value) out.push_back("at " + gr_si_value(*r.scale_value, r.scale_unit));
    return out;
}
