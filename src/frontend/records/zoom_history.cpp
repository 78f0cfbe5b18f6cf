#include "frontend/records/zoom_history.h"

#include <algorithm>
#include <cmath>

namespace {

// A window keeps this many views; the oldest go first.
constexpr std::size_t kMaxViews = 100;

// One axis as the wheel and the keys see it: its shown limits, on a log axis as logarithms.
struct Span {
    double lo = 0, hi = 0;
    bool log = false;
};

bool to_span(double lo, double hi, bool log, Span* out) {
    if (log) {
        if (!(lo > 0) || !(hi > 0)) return false;
        *out = {std::log10(lo), std::log10(hi), true};
    } else {
        *out = {lo, hi, false};
    }
    return std::isfinite(out->lo) && std::isfinite(out->hi) && out->hi > out->lo;
}

double from_span(const Span& s, double v) { return s.log ? std::pow(10.0, v) : v; }

// The span scaled by factor about the value at fraction f of the shown span.
void scale_about(Span& s, const Span& shown, double f, double factor) {
    const double c = shown.lo + f * (shown.hi - shown.lo);
    s.lo = c - (c - s.lo) * factor;
    s.hi = c + (s.hi - c) * factor;
}

// The limits a zoom starts from: the zoom limits in force (the graph may show them rounded
// out to its ticks, and the next step must go on from them), else the shown ones.
bool base_spans(const GraphWindow& w, const ShownGraph& g, Span* x, Span* y) {
    const bool xlog = zoom_x_is_log(g.grid_type), ylog = zoom_y_is_log(g.grid_type);
    if (w.zoomed && to_span(w.zoom_xlow, w.zoom_xhigh, xlog, x) &&
        to_span(w.zoom_ylow, w.zoom_yhigh, ylog, y))
        return true;
    return to_span(g.xmin, g.xmax, xlog, x) && to_span(g.ymin, g.ymax, ylog, y);
}

double viewport_fraction(int p, int low, int high) {
    return std::clamp(static_cast<double>(p - low) / (high - low), 0.0, 1.0);
}

// The extent a zoom of one axis is measured against: the data's (in decades on a log axis),
// else the span shown.
double reference_span(double lo, double hi, bool log, const Span& shown) {
    Span d;
    if (to_span(lo, hi, log, &d)) return d.hi - d.lo;
    return shown.hi - shown.lo;
}

// factor held so that the span it makes stays between the bounds of the reference extent; a
// span already past a bound does not go further past it.
double bounded_factor(const Span& s, double factor, double reference) {
    const double span = s.hi - s.lo;
    const double most = s.log ? reference + std::log10(kWheelMostOut) : reference * kWheelMostOut;
    // Nor so small that the limits' own digits cannot hold it apart.
    const double least =
        std::max(reference * kWheelMostIn, 1e-12 * std::max(std::fabs(s.lo), std::fabs(s.hi)));
    double wanted = span * factor;
    if (factor > 1) wanted = std::min(wanted, std::max(span, most));
    if (factor < 1) wanted = std::max(wanted, std::min(span, least));
    // A span at its bound but for the rounding of its limits stays as it is.
    if (std::fabs(wanted - span) <= 1e-6 * span) return 1;
    return wanted / span;
}

bool viewport_known(const ViewportBounds& v) {
    return v.right != 0 && v.top != 0 && v.right != v.left && v.top != v.bottom;
}

}  // namespace

bool ZoomView::operator==(const ZoomView& o) const {
    if (zoomed != o.zoomed) return false;
    return !zoomed || (xlow == o.xlow && xhigh == o.xhigh && ylow == o.ylow && yhigh == o.yhigh);
}

ZoomView zoom_view_of(const GraphWindow& w) {
    return {w.zoomed, w.zoom_xlow, w.zoom_xhigh, w.zoom_ylow, w.zoom_yhigh};
}

void zoom_apply_view(GraphWindow& w, const ZoomView& view) {
    w.zoomed = view.zoomed;
    if (!view.zoomed) return;
    w.zoom_xlow = view.xlow;
    w.zoom_xhigh = view.xhigh;
    w.zoom_ylow = view.ylow;
    w.zoom_yhigh = view.yhigh;
}

bool zoom_wheel(GraphWindow& w, const ShownGraph& g, LogicalPoint at, double notches, bool x_axis,
                bool y_axis) {
    if (!viewport_known(g.viewport) || notches == 0 || !std::isfinite(notches)) return false;
    Span x, y, shown_x, shown_y;
    if (!to_span(g.xmin, g.xmax, zoom_x_is_log(g.grid_type), &shown_x) ||
        !to_span(g.ymin, g.ymax, zoom_y_is_log(g.grid_type), &shown_y) || !base_spans(w, g, &x, &y))
        return false;
    const double factor = std::pow(kWheelNotchFactor, notches);
    bool moved = false;
    if (x_axis) {
        const double f =
            bounded_factor(x, factor, reference_span(w.data_xlow, w.data_xhigh, x.log, shown_x));
        scale_about(x, shown_x, viewport_fraction(at.x, g.viewport.left, g.viewport.right), f);
        moved = moved || f != 1;
    }
    if (y_axis) {
        const double f =
            bounded_factor(y, factor, reference_span(w.data_ylow, w.data_yhigh, y.log, shown_y));
        scale_about(y, shown_y, viewport_fraction(at.y, g.viewport.bottom, g.viewport.top), f);
        moved = moved || f != 1;
    }
    if (!moved) return false;
    const double xlow = from_span(x, x.lo), xhigh = from_span(x, x.hi);
    const double ylow = from_span(y, y.lo), yhigh = from_span(y, y.hi);
    // A span too small (or too large) to hold apart is left as it was.
    if (!(xhigh > xlow) || !(yhigh > ylow) || !std::isfinite(xhigh - xlow) ||
        !std::isfinite(yhigh - ylow))
        return false;
    w.zoom_xlow = xlow;
    w.zoom_xhigh = xhigh;
    w.zoom_ylow = ylow;
    w.zoom_yhigh = yhigh;
    w.zoomed = true;
    return true;
}

bool zoom_pan(GraphWindow& w, const ShownGraph& g, double share, bool y_axis) {
    if (!viewport_known(g.viewport) || share == 0) return false;
    Span x, y;
    if (!base_spans(w, g, &x, &y)) return false;
    Span& moved = y_axis ? y : x;
    const double step = share * (moved.hi - moved.lo);
    moved.lo += step;
    moved.hi += step;
    const double xlow = from_span(x, x.lo), xhigh = from_span(x, x.hi);
    const double ylow = from_span(y, y.lo), yhigh = from_span(y, y.hi);
    if (!(xhigh > xlow) || !std::isfinite(xhigh - xlow) || !(yhigh > ylow) ||
        !std::isfinite(yhigh - ylow))
        return false;
    w.zoom_xlow = xlow;
    w.zoom_xhigh = xhigh;
    w.zoom_ylow = ylow;
    w.zoom_yhigh = yhigh;
    w.zoomed = true;
    return true;
}

void ZoomHistory::note(const ZoomView& view) {
    if (!views_.empty() && views_[at_] == view) return;
    wheel_newest_ = false;
    if (!views_.empty()) views_.resize(at_ + 1);
    views_.push_back(view);
    if (views_.size() > kMaxViews) views_.erase(views_.begin());
    at_ = views_.size() - 1;
}

void ZoomHistory::note_wheel(const ZoomView& before, const ZoomView& after, long long ms) {
    const bool burst = wheel_newest_ && !views_.empty() && at_ + 1 == views_.size() &&
                       views_[at_] == before && ms >= wheel_ms_ && ms - wheel_ms_ < kWheelBurstMs;
    if (burst) {
        views_[at_] = after;
    } else {
        note(before);
        note(after);
    }
    wheel_newest_ = true;
    wheel_ms_ = ms;
}

const ZoomView* ZoomHistory::back() {
    if (!can_go_back()) return nullptr;
    wheel_newest_ = false;
    return &views_[--at_];
}

const ZoomView* ZoomHistory::forward() {
    if (!can_go_forward()) return nullptr;
    wheel_newest_ = false;
    return &views_[++at_];
}

void ZoomHistory::clear() {
    views_.clear();
    at_ = 0;
    wheel_newest_ = false;
}
