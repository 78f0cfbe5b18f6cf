// Linear and logarithmic grids: limits rounded outwards to label steps or whole decades, and
// the labelled lines, sub-lines and captions drawn from them.
#include "graphics/grid.h"

#include <algorithm>
#include <cmath>

#include "graphics/device.h"
#include "graphics/graph.h"
#include "session.h"
#include "util/output.h"
#include "vectors/types.h"

namespace {

// Engineering prefixes for the exponents -18, -15, ... 18.
constexpr const char* kPrefixes[] = {"a", "f", "p", "n", "u", "m", "",
                                     "K", "M", "G", "T", "P", "E"};

// Beyond this a label value (limit / step) no longer fits a long long after the shifts of
// gr_lin_limits, and the range is below what a double can tell apart anyway.
constexpr double kMaxRelativeNarrowness = 1e12;
constexpr double kMaxMagnitude = 1e300;
// The narrowest range an axis is drawn over: its step and its data units per device unit stay
// normal numbers, so subnormal data or limits are shown on a range this wide around them.
constexpr double kMinRange = 1e-300;
// Decades a logarithmic axis can reach with normal numbers at both ends.
constexpr int kLowestDecade = -307;
constexpr int kHighestDecade = 308;
// A logarithm this close to a whole number counts as that number: 1.000000000000003e5 is the
// decade 1e5, not the start of an empty one.
constexpr double kDecadeSnap = 1e-9;
// A multiple of the delta this close to a limit (in deltas) still lies within it.
constexpr double kDeltaReach = 1e-9;

int mod3(int m) { return ((m % 3) + 3) % 3; }

long long clamp_ll(double v) {
    constexpr double kLimit = 9e18;
    if (std::isnan(v)) return 0;
    return static_cast<long long>(std::clamp(v, -kLimit, kLimit));
}

LinearAxis& lin_axis(Graph& g, int axis) {
    return axis == kAxisX ? g.grid.xaxis.lin : g.grid.yaxis.lin;
}
LogAxis& log_axis(Graph& g, int axis) {
    return axis == kAxisX ? g.grid.xaxis.log : g.grid.yaxis.log;
}
int& span_of(Graph& g, int axis) { return axis == kAxisX ? g.viewport.width : g.viewport.height; }
int start_of(const Graph& g, int axis) {
    return axis == kAxisX ? g.viewport.x_offset : g.viewport.y_offset;
}

// A range a linear axis can label: finite, not beyond 1e300, not so narrow for its magnitude
// that its label values overflow, and not narrower than kMinRange (such ranges are widened
// around their centre).
void make_labelable(double& low, double& high) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = -1.0;
        high = 1.0;
        return;
    }
    low = std::clamp(low, -kMaxMagnitude, kMaxMagnitude);
    high = std::clamp(high, -kMaxMagnitude, kMaxMagnitude);
    double magnitude = std::max(std::fabs(low), std::fabs(high));
    double centre = low / 2 + high / 2;
    if (!(high - low > magnitude / kMaxRelativeNarrowness)) {
        if (magnitude == 0.0) {
            low = -1.0;
            high = 1.0;
            return;
        }
        double half = magnitude * 0.5e-9;
        low = centre - half;
        high = centre + half;
    }
    if (high - low < kMinRange) {
        low = centre - kMinRange;
        high = centre + kMinRange;
    }
}

// The logarithm of a positive finite limit, snapped to a whole number close by.
double snapped_log10(double v) {
    double l = std::log10(v);
    double whole = std::round(l);
    return std::fabs(l - whole) < kDecadeSnap ? whole : l;
}

// A label of a delta grid: the shortest text of at most four significant digits.
std::string delta_label(double value) {
    std::string text = string_printf("%.4g", value);
    return text == "-0" ? "0" : text;
}

// Automatic number of intervals for a span of `distance` label steps.
int auto_spaces(long long distance) {
    if (distance == 11 || distance == 13 || distance == 17 || distance == 19)
        return static_cast<int>(distance);
    for (int k = 5; k <= 9; k++)
        if (distance % k == 0) return k;
    for (int k = 2; k <= 4; k++)
        if (distance % k == 0) return k;
    return 5;
}

std::string caption_for(const Session& s, int m, int type) {
    std::string caption;
    int index = m + 18;
    if (index >= 0 && index <= 36 && index % 3 == 0)
        caption = kPrefixes[index / 3];
    else
        caption = string_printf("e%d", m);
    const char* units = type_units(s, type);
    if (units)
        caption += units;
    else
        caption = string_printf("e%d", m);
    if (caption.size() > kMaxUnitsText) caption.resize(kMaxUnitsText);
    return caption;
}

// A grid line across the viewport at `at` along the axis.
void grid_line(Session& s, const Graph& g, int axis, int at) {
    const Viewport& vp = g.viewport;
    if (axis == kAxisX)
        DevDrawLine(s, at, vp.y_offset, at, vp.y_offset + vp.height);
    else
        DevDrawLine(s, vp.x_offset, at, vp.x_offset + vp.width, at);
}

// Without grid lines the axis itself stays: the viewport's bottom or left edge.
void axis_line(Session& s, const Graph& g, int axis) {
    const Viewport& vp = g.viewport;
    if (axis == kAxisX)
        DevDrawLine(s, vp.x_offset, vp.y_offset, vp.x_offset + vp.width, vp.y_offset);
    else
        DevDrawLine(s, vp.x_offset, vp.y_offset, vp.x_offset, vp.y_offset + vp.height);
}

void axis_label(Session& s, const Graph& g, int axis, int at, const std::string& label) {
    int len = static_cast<int>(label.size());
    if (axis == kAxisX)
        DevDrawText(s, label, at - (len / 2) * g.font_width, static_cast<int>(2.5 * g.font_height));
    else
        DevDrawText(s, label, g.viewport.x_offset - (len + 1) * g.font_width,
                    at - g.font_height / 2);
}

bool draws_lines(const Graph& g) { return g.grid.grid_type != GridType::None; }

}  // namespace

void gr_fixgrid(Session& s, Graph& graph, double xdelta, double ydelta, int xtype, int ytype) {
    // Grid type 0 ("nogrid") stays 0: its limits are those of a linear grid and the axis
    // routines leave its grid lines out.
    DevSelectColor(s, 1);
    DevSelectLinestyle(s, 1);
    DataWindow& dw = graph.data_window;
    graph.grid.valid = false;
    bool finite = std::isfinite(dw.xmin) && std::isfinite(dw.xmax) && std::isfinite(dw.ymin) &&
                  std::isfinite(dw.ymax);
    if (dw.xmax < dw.xmin || dw.ymax < dw.ymin || !finite) {
        out_errorf(s, s.cp.err_stream,
                   "gr_fixgrid: Internal Error - bad limits: %lg, %lg, %lg, %lg\r\n", dw.xmin,
                   dw.xmax, dw.ymin, dw.ymax);
        return;
    }
    GridType t = graph.grid.grid_type;
    if (t == GridType::Polar || t == GridType::Smith) {
        graph.grid.is_circular = 1;
        if (t == GridType::Polar)
            gr_polar_setup(s, graph);
        else
            gr_smith_setup(s, graph);
        return;
    }
    graph.grid.is_circular = 0;
    AxisLimits x = (t == GridType::LogLog || t == GridType::XLog)
                       ? gr_log_limits(s, graph, dw.xmin, dw.xmax, xtype, kAxisX)
                       : gr_lin_limits(s, graph, dw.xmin, dw.xmax, xdelta, xtype, kAxisX);
    dw.xmin = x.low;
    dw.xmax = x.high;
    AxisLimits y = (t == GridType::LogLog || t == GridType::YLog)
                       ? gr_log_limits(s, graph, dw.ymin, dw.ymax, ytype, kAxisY)
                       : gr_lin_limits(s, graph, dw.ymin, dw.ymax, ydelta, ytype, kAxisY);
    dw.ymin = y.low;
    dw.ymax = y.high;
    graph.grid.valid = true;
}

AxisLimits gr_lin_limits(Session& s, Graph& graph, double low, double high, double delta, int type,
                         int axis) {
    LinearAxis& a = lin_axis(graph, axis);
    int& span = span_of(graph, axis);
    char name = axis == kAxisX ? 'x' : 'y';
    if (delta < 0) {
        out_errorf(s, s.cp.err_stream, "Warning: %cdelta is negative -- ignored\n", name);
        delta = 0;
    }
    if (!a.spread && high - low < 1e-6) {
        a.spread = 1;
        high += std::fabs(high) * 1e-6;
        low -= std::fabs(low) * 1e-6;
    }
    make_labelable(low, high);

    int m = gr_clamp_int(std::floor(std::log10(high - low)), -400, 400);
    double p = std::pow(10.0, m);
    a.mult = 1;
    a.one_decimal = 0;
    if (mod3(m) == 1) {
        a.mult = 10;
        m -= 1;
    } else if (mod3(m) == 2) {
        a.one_decimal = 1;
        m += 1;
    }
    long long lo = clamp_ll(std::floor(low / p));
    long long hi = clamp_ll(std::ceil(high / p));
    // A high limit that is the step itself, give or take rounding, is one step.
    if (std::fabs(high - p) <= 1e-15 * p) hi = 1;
    long long distance = hi - lo;
    if (distance == 1) {
        distance = 10;
        m -= 1;
        p /= 10;
        hi *= 10;
        lo *= 10;
    }
    AxisLimits limits{static_cast<double>(lo) * p, static_cast<double>(hi) * p};
    double range = limits.high - limits.low;

    // A delta must give at least one interval, and no more than the axis has device units.
    if (delta > 0) {
        double intervals = range / delta;
        if (!(intervals <= std::max(span, 1))) {
            out_errorf(s, s.cp.err_stream, "Warning: %cdelta is too small -- ignored\n", name);
            delta = 0;
        } else if (!(intervals >= 1)) {
            out_errorf(s, s.cp.err_stream, "Warning: %cdelta is too large -- ignored\n", name);
            delta = 0;
        }
    }
    int n, spacing;
    if (delta == 0) {
        n = auto_spaces(distance);
        spacing = span / n;
    } else {
        n = gr_clamp_int(range / delta, 1, std::max(span, 1));
        spacing = gr_clamp_int(span * delta / range, 0, std::max(span, 0));
    }
    while (distance < n) {
        distance *= 10;
        m -= 1;
        hi *= 10;
        lo *= 10;
    }
    if (n != 0 && delta == 0) span = spacing * n;
    if (n == 0) n = 1;

    a.units = caption_for(s, m, type);
    a.spacing = spacing;
    a.num_spaces = n;
    a.distance = distance;
    a.low_limit = lo;
    a.high_limit = hi;
    a.delta = delta;
    a.low = limits.low;
    a.high = limits.high;
    a.exponent = m;
    return limits;
}

AxisLimits gr_log_limits(Session& s, Graph& graph, double low, double high, int /*type*/,
                         int axis) {
    (void)s;
    LogAxis& a = log_axis(graph, axis);
    // Limits with no logarithm: a high limit at or below 0 gives the decade 1 to 10, and a low
    // one starts the axis one decade below the high limit.
    if (!(high > 0.0) || !std::isfinite(high)) high = 10.0;
    if (!(low > 0.0) || !std::isfinite(low) || low > high) low = high / 10.0;
    int lo = gr_clamp_int(std::floor(snapped_log10(low)), kLowestDecade, kHighestDecade - 1);
    int hi = gr_clamp_int(std::ceil(snapped_log10(high)), lo + 1, kHighestDecade);
    int decades = hi - lo;
    a.sub_ticks = 8 / decades;
    a.decades_per_label = decades > 10 ? decades / 8 + 1 : 1;
    // One decade alone gives two labels: the lines at 2 and 5 say where the axis stands.
    a.label_2_5 = decades == 1;
    a.decade_spacing = span_of(graph, axis) * a.decades_per_label / decades;
    a.high_decade = hi;
    a.low_decade = lo;
    return {std::pow(10.0, lo), std::pow(10.0, hi)};
}

namespace {

// Lines at the multiples of the delta between the limits, each labelled with its own value in
// the caption's scale; positions in double precision, so nothing accumulates.
void delta_walk(Session& s, const Graph& graph, const LinearAxis& a, int axis, int span) {
    int start = start_of(graph, axis);
    bool lines = draws_lines(graph);
    double range = a.high - a.low;
    double scale = std::pow(10.0, a.exponent);
    long long first = clamp_ll(std::ceil(a.low / a.delta - kDeltaReach));
    long long last = clamp_ll(std::floor(a.high / a.delta + kDeltaReach));
    // gr_lin_limits allows no more intervals than the span has device units.
    last = std::min(last, first + std::max(span, 1));
    for (long long k = first; k <= last; k++) {
        double value = static_cast<double>(k) * a.delta;
        int at = start + gr_clamp_int((value - a.low) / range * span, 0, span);
        if (k == 0) DevSelectLinestyle(s, 0);
        if (lines) grid_line(s, graph, axis, at);
        if (k == 0) DevSelectLinestyle(s, 1);
        axis_label(s, graph, axis, at, delta_label(value / scale));
    }
}

void step_walk(Session& s, const Graph& graph, const LinearAxis& a, int axis) {
    int start = start_of(graph, axis);
    bool lines = draws_lines(graph);
    int spaces = std::max(a.num_spaces, 1);
    long long step = std::max(a.distance / spaces, 1LL);
    int pos = 0;
    for (long long j = a.low_limit; j <= a.high_limit;) {
        if (j == 0) DevSelectLinestyle(s, 0);
        if (lines) grid_line(s, graph, axis, start + pos);
        if (j == 0) DevSelectLinestyle(s, 1);
        std::string label = a.one_decimal ? string_printf("%.1lf", static_cast<double>(j) / 10)
                                          : string_printf("%lld", a.mult * j);
        axis_label(s, graph, axis, start + pos, label);
        if (a.num_spaces == 1) j++;
        pos += a.spacing;
        j += step;
    }
}

}  // namespace

void gr_lin_axis(Session& s, Graph& graph, int axis) {
    const LinearAxis& a = lin_axis(graph, axis);
    if (!draws_lines(graph)) axis_line(s, graph, axis);
    if (a.delta > 0 && a.high > a.low)
        delta_walk(s, graph, a, axis, span_of(graph, axis));
    else
        step_walk(s, graph, a, axis);
    int len = static_cast<int>(a.units.size());
    if (axis == kAxisX)
        DevDrawText(s, a.units, graph.absolute.width - (len + 10) * graph.font_width,
                    graph.font_height);
    else
        DevDrawText(s, a.units, graph.font_width, static_cast<int>(0.75 * graph.absolute.height));
    DevFlush(s);
}

void gr_log_axis(Session& s, Graph& graph, int axis) {
    const LogAxis& a = log_axis(graph, axis);
    int start = start_of(graph, axis);
    bool lines = draws_lines(graph);
    int per_label = std::max(a.decades_per_label, 1);
    int pos = 0;
    for (int d = a.low_decade; d <= a.high_decade; d += per_label) {
        if (lines) grid_line(s, graph, axis, start + pos);
        axis_label(s, graph, axis, start + pos, string_printf("e%d", d));
        if (d == a.high_decade) break;
        for (int i = 1; i <= a.sub_ticks; i++) {
            int k = gr_clamp_int(std::ceil(10.0 * i / a.sub_ticks), 0, 10);
            if (k >= 10) break;
            const int at = start + pos + gr_device_int(std::log10(k) * a.decade_spacing);
            if (lines) grid_line(s, graph, axis, at);
            if (a.label_2_5 && (k == 2 || k == 5))
                axis_label(s, graph, axis, at, string_printf("%de%d", k, d));
        }
        pos += a.decade_spacing;
    }
    DevFlush(s);
}
