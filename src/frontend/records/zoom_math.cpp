/*
 * Converts mouse positions and typed limits into the data ranges a window zooms to, and data
 * points into read-out text. A client pixel becomes a logical point, then a fraction of the
 * viewport, then a data value; zoom_pixel_point runs the same chain backwards, so the two
 * directions must change together. The rubber band and the Axis Limits fields both end in the
 * GraphWindow's zoom limits, with zoomed set last, once the limits hold. Between presses the
 * read-out keeps its state in the caller's ReadoutState.
 */
#include "frontend/records/zoom_math.h"

#include <charconv>
#include <cmath>

#include "frontend/records/number_field.h"
#include "graphics/modern_ticks.h"
#include "winlist/winlist.h"

namespace {

// The data value at fraction f (0 at the low edge, 1 at the high one) of an axis from lo to
// hi; on a log axis f runs over its decades.
double axis_value(double lo, double hi, double f, bool log) {
    // From 1 to 1000, f = 0.5 gives 10^1.5, about 31.6, where a linear axis gives 500.5. Limits at
    // or below 0 have no logarithm and fall through to the linear form.
    if (log && lo > 0 && hi > 0) return lo * std::pow(10.0, f * std::log10(hi / lo));
    return lo + f * (hi - lo);
}

}  // namespace

ShownGraph shown_graph(const GraphWindow& w, const ViewportBounds& viewport, GridType grid) {
    return {w.xmin, w.xmax, w.ymin, w.ymax, viewport, grid};
}

bool zoom_x_is_log(GridType grid) { return grid == GridType::LogLog || grid == GridType::XLog; }

bool zoom_y_is_log(GridType grid) { return grid == GridType::LogLog || grid == GridType::YLog; }

LogicalPoint zoom_logical_point(PixelPoint p, ClientSize size, int logical_height) {
    if (size.width <= 0 || size.height <= 0) return {};
    // The inverse of the targets' mapping: extent (W + W/40, H + H/40) onto the client area,
    // logical (0, 0) a fortieth of the width from the left, a fortieth of the height above
    // the bottom.
    const double extent_x = kZoomLogicalWidth + kZoomLogicalWidth / 40;
    // The fortieths are integer divisions: 1024 gives 25, so extent_x is 1049; a height of 768
    // gives 19, so 787. In an 800 by 600 client area the origin is pixel (20, 585), and pixel x
    // 420 becomes 400 * 1049 / 800 = 524.5, rounded to 525.
    const double extent_y = logical_height + logical_height / 40;
    const int origin_x = size.width / 40;
    const int origin_y = size.height - size.height / 40;
    double x = (p.x - origin_x) * extent_x / size.width;
    double y = (origin_y - p.y) * extent_y / size.height;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

std::optional<DataPoint> zoom_data_point(const ShownGraph& g, LogicalPoint p) {
    const ViewportBounds& v = g.viewport;
    // Equal edges would divide by zero in the fractions below.
    if (v.right == 0 || v.top == 0 || v.right == v.left || v.top == v.bottom) return std::nullopt;
    // The cast keeps the division from truncating: with edges 100 and 900, x 300 gives 0.25. The
    // fraction is not clamped, so a point outside the viewport gets a value beyond the shown
    // limits.
    double fx = static_cast<double>(p.x - v.left) / (v.right - v.left);
    double fy = static_cast<double>(p.y - v.bottom) / (v.top - v.bottom);
    return DataPoint{axis_value(g.xmin, g.xmax, fx, zoom_x_is_log(g.grid_type)),
                     axis_value(g.ymin, g.ymax, fy, zoom_y_is_log(g.grid_type))};
}

namespace {

// Where value lies between low and high, as a fraction; nothing when a log axis cannot show it.
std::optional<double> axis_fraction(double low, double high, double value, bool log) {
    if (log) {
        // Undoes axis_value: from 1 to 1000, value 10 lies at 1/3. Equal limits are turned away
        // because log10(high / low) would be 0.
        if (low <= 0 || high <= 0 || value <= 0 || low == high) return std::nullopt;
        return std::log10(value / low) / std::log10(high / low);
    }
    if (low == high) return std::nullopt;
    return (value - low) / (high - low);
}

}  // namespace

std::optional<PixelPointF> zoom_pixel_point(const ShownGraph& g, DataPoint p, ClientSize size,
                                            int logical_height) {
    const ViewportBounds& v = g.viewport;
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    if (v.right == 0 || v.top == 0 || v.right == v.left || v.top == v.bottom) return std::nullopt;
    std::optional<double> fx = axis_fraction(g.xmin, g.xmax, p.x, zoom_x_is_log(g.grid_type));
    std::optional<double> fy = axis_fraction(g.ymin, g.ymax, p.y, zoom_y_is_log(g.grid_type));
    if (!fx || !fy || !std::isfinite(*fx) || !std::isfinite(*fy)) return std::nullopt;
    const double lx = v.left + *fx * (v.right - v.left);
    const double ly = v.bottom + *fy * (v.top - v.bottom);
    const double extent_x = kZoomLogicalWidth + kZoomLogicalWidth / 40;
    const double extent_y = logical_height + logical_height / 40;
    const int origin_x = size.width / 40;
    const int origin_y = size.height - size.height / 40;
    return PixelPointF{origin_x + lx * size.width / extent_x,
                       origin_y - ly * size.height / extent_y};
}

bool zoom_to_band(GraphWindow& w, const ShownGraph& g, PixelPoint anchor, PixelPoint current,
                  ClientSize size, int logical_height) {
    if (anchor.x == current.x || anchor.y == current.y) return false;
    LogicalPoint a = zoom_logical_point(anchor, size, logical_height);
    LogicalPoint b = zoom_logical_point(current, size, logical_height);
    // Logical y grows upwards, so with x and y ordered separately a is the lower left corner and b
    // the upper right, whichever way the mouse was dragged.
    Order(&a.x, &b.x);
    Order(&a.y, &b.y);
    std::optional<DataPoint> low = zoom_data_point(g, a);
    std::optional<DataPoint> high = zoom_data_point(g, b);
    // Both corners are converted before w is touched, so a failure leaves its old limits whole.
    if (!low || !high) return false;
    w.zoom_xlow = low->x;
    w.zoom_xhigh = high->x;
    w.zoom_ylow = low->y;
    w.zoom_yhigh = high->y;
    w.zoomed = true;
    return true;
}

double zoom_read_real(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand: "
    // +2.5V" reads as 2.5.
    if (i < text.size() && text[i] == '+') i++;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    // A number too large for a double, such as 1e999, also reads as 0.
    if (ec != std::errc()) return 0;
    return value;
}

// The index is also AxisLimitsResult::field and runs in step with targets and fields in
// zoom_axis_limits, so the order is shared by all three.
const char* const kAxisLimitFields[4] = {"X Minimum", "X Maximum", "Y Minimum", "Y Maxmum"};

AxisLimitsResult zoom_axis_limits(Session& s, GraphWindow& w, GridType grid,
                                  const std::array<std::string, 4>& fields) {
    w.zoomed = false;
    double* targets[4] = {&w.zoom_xlow, &w.zoom_xhigh, &w.zoom_ylow, &w.zoom_yhigh};
    for (std::size_t i = 0; i < 4; i++) {
        FieldValue v = field_number(s, {kAxisLimitFields[i], std::nullopt, false}, fields[i]);
        if (!v.value) return {AxisLimitsOutcome::Refused, static_cast<int>(i), v.refusal};
        *targets[i] = *v.value;
    }
    // "inf" reads as a number, but no grid reaches it.
    bool finite = std::isfinite(w.zoom_xlow) && std::isfinite(w.zoom_xhigh) &&
                  std::isfinite(w.zoom_ylow) && std::isfinite(w.zoom_yhigh);
    // Equal limits fail too. Checking only the low limits on log axes is enough, because the high
    // ones must lie above them.
    bool ordered = finite && w.zoom_xlow < w.zoom_xhigh && w.zoom_ylow < w.zoom_yhigh;
    // A logarithmic axis has no place for 0 or below.
    bool showable =
        (!zoom_x_is_log(grid) || w.zoom_xlow > 0) && (!zoom_y_is_log(grid) || w.zoom_ylow > 0);
    if (!ordered || !showable) return {AxisLimitsOutcome::Invalid, -1, ""};
    w.zoomed = true;
    return {AxisLimitsOutcome::Accepted, -1, ""};
}

std::string zoom_format(double value) {
    char text[64];
    auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    if (ec != std::errc()) return std::string();
    return std::string(text, end);
}

namespace {

std::string readout_value(double v, const ReadoutUnits& u, const std::string& unit) {
    return u.si ? gr_si_value(v, unit) : zoom_format(v);
}

}  // namespace

ReadoutFields readout_move(DataPoint p, const ReadoutUnits& units) {
    ReadoutFields f;
    f.x = readout_value(p.x, units, units.x);
    f.y = readout_value(p.y, units, units.y);
    return f;
}

ReadoutFields readout_press(ReadoutState& state, DataPoint p, const ReadoutUnits& units) {
    ReadoutFields f = readout_move(p, units);
    if (!state.first_click) {
        double dx = p.x - state.last_x;
        // A press at the same x has no slope or frequency; dY is then left out as well.
        if (dx != 0) {
            double dy = p.y - state.last_y;
            const std::string slope_unit =
                units.x.empty() || units.y.empty() ? "" : units.y + "/" + units.x;
            f.dx = readout_value(dx, units, units.x);
            f.dy = readout_value(dy, units, units.y);
            f.slope = readout_value(dy / dx, units, slope_unit);
            // Presses at 0.001 s and 0.003 s give dX 0.002 and 500 Hz; fabs keeps that positive
            // when the second press lies to the left.
            f.freq = readout_value(std::fabs(1 / dx), units, units.x == "s" ? "Hz" : "");
        }
    }
    // Stored only after the differences have used the old point, and also when dX was 0.
    state.last_x = p.x;
    state.last_y = p.y;
    state.first_click = false;
    return f;
}
