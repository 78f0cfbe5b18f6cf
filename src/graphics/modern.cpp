// The modern style's canvas and look: pens of the curves, the style switch, and the styled
// drawing calls made safe for a closed device.
#include "graphics/modern.h"

#include <cmath>
#include <iterator>

#include "graphics/graph.h"
#include "interp/variables.h"
#include "session.h"

namespace {

// Counts characters by skipping UTF-8 continuation bytes, whose top two bits are 10, so the
// three-byte ellipsis counts as one.
std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) n++;
    return n;
}

}  // namespace

// The colour changes with each curve and the dash only after all ten colours are used: curve 12
// gets colour 12 % 10 = 2 and dash 12 / 10 = 1. With six dashes the pairs repeat from curve 60.
StylePen gr_modern_curve_pen(int n, double scale) {
    // A negative n would give a negative remainder and index before the palette.
    if (n < 0) n = 0;
    constexpr int kColors = static_cast<int>(std::size(kModernPalette));
    constexpr int kDashCount = static_cast<int>(std::size(kModernDashes));
    StylePen pen;
    pen.rgb = kModernPalette[n % kColors];
    pen.width = kModernCurveWidth * scale;
    pen.dash = kModernDashes[(n / kColors) % kDashCount];
    return pen;
}

// Marks advance once per ten curves, in step with the dashes, so curves 0 to 9 share a mark and
// differ by colour alone.
MarkShape gr_modern_curve_mark(int n) {
    if (n < 0) n = 0;
    constexpr int kColors = static_cast<int>(std::size(kModernPalette));
    constexpr int kMarkCount = static_cast<int>(std::size(kModernMarks));
    return kModernMarks[(n / kColors) % kMarkCount];
}

bool gr_modern_wanted(Session& s) {
    std::string style;
    return cp_getvar(s, "graphstyle", VAR_STRING, &style) && style == "modern";
}

TextStyle gr_text_style(double size, TextAlignH h, TextAlignV v, std::uint32_t rgb) {
    TextStyle t;
    t.size = size;
    t.h = h;
    t.v = v;
    t.rgb = rgb;
    return t;
}

// The surface is looked up once, here; the drawing calls test the stored pointer and do nothing
// when it is null.
ModernCanvas::ModernCanvas(Session& s) : fb_(vxg_styled_surface(s)) {}

ModernSizes::ModernSizes(double z, double text) {
    // Written as a negated comparison so that NaN, which fails every comparison, also falls back
    // to 1.
    if (!(z > 0) || !std::isfinite(z)) z = 1.0;
    if (!(text > 0) || !std::isfinite(text)) text = 1.0;
    scale = z;
    curve_width = kModernCurveWidth * z;
    grid_width = kModernGridWidth * z;
    axis_width = kModernAxisWidth * z;
    tick = kModernTickLength * z;
    mark = kModernMarkSize * z;
    // Only the three text sizes take the text factor; gaps, pads and line widths follow z alone.
    label = kModernLabelSize * z * text;
    caption = kModernCaptionSize * z * text;
    title = kModernTitleSize * z * text;
    edge = kModernEdge * z;
    label_gap = kModernLabelGap * z;
    legend_pad = kModernLegendPad * z;
    legend_sample = kModernLegendSample * z;
    legend_inset = kModernLegendInset * z;
}

ModernSizes gr_modern_sizes(double scale, double text) { return ModernSizes(scale, text); }

double ModernCanvas::size_scale() const {
    double z = fb_ ? fb_->size_scale() : 1.0;
    return z > 0 && std::isfinite(z) ? z : 1.0;
}

double ModernCanvas::text_scale() const {
    double t = fb_ ? fb_->text_scale() : 1.0;
    return t > 0 && std::isfinite(t) ? t : 1.0;
}

// The result is always positive and finite, so callers can divide by it to turn y units into x
// units.
double ModernCanvas::unit_aspect() const {
    double a = fb_ ? fb_->unit_aspect() : 1.0;
    return a > 0 && std::isfinite(a) ? a : 1.0;
}

void ModernCanvas::pen(const StylePen& pen) {
    if (fb_) fb_->set_pen(pen);
}

void ModernCanvas::pen(std::uint32_t rgb, double width, DashPattern dash) {
    pen(StylePen{rgb, width, dash});
}

void ModernCanvas::line(double x1, double y1, double x2, double y2) {
    const double xy[4] = {x1, y1, x2, y2};
    polyline(xy, 2);
}

// n counts points, so xy must hold 2 * n doubles, x and y alternating.
void ModernCanvas::polyline(const double* xy, std::size_t n) {
    if (fb_ && n > 0) fb_->draw_polyline(xy, n);
}

void ModernCanvas::fill(double x, double y, double w, double h, std::uint32_t rgb) {
    if (fb_) fb_->fill_rect(x, y, w, h, rgb);
}

void ModernCanvas::frame(double x, double y, double w, double h) {
    // The first corner is repeated as a fifth point to close the outline.
    const double xy[10] = {x, y, x + w, y, x + w, y + h, x, y + h, x, y};
    polyline(xy, 5);
}

void ModernCanvas::mark(double x, double y, MarkShape shape, double size) {
    if (fb_) fb_->draw_mark(x, y, shape, size);
}

void ModernCanvas::text(std::string_view text, double x, double y, const TextStyle& style) {
    if (fb_ && !text.empty()) fb_->draw_styled_text(text, x, y, style);
}

double ModernCanvas::text_width(std::string_view text, const TextStyle& style) const {
    if (fb_) return fb_->text_width(text, style);
    // With no surface every character counts as equally wide, and the style's size has no effect.
    return static_cast<double>(utf8_length(text)) * kVxgCharWidth;
}

void ModernCanvas::circle_arc(double x, double y, double r, double start, double end) {
    // Only the x radius is divided by the aspect: with an aspect of 2, r = 10 becomes 5 x units by
    // 10 y units.
    ellipse_arc(x, y, r / unit_aspect(), r, start, end);
}

void ModernCanvas::ellipse_arc(double x, double y, double rx, double ry, double start, double end) {
    if (fb_ && rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry))
        fb_->draw_ellipse_arc(x, y, rx, ry, start, end);
}

void ModernCanvas::clip_rect(double left, double bottom, double right, double top) {
    if (fb_) fb_->set_clip_rect(left, bottom, right, top);
}

void ModernCanvas::clip_circle(double x, double y, double r) {
    if (fb_) fb_->set_clip_circle(x, y, r);
}

// gr_modern_finish calls this after the curves, because tick labels, captions and an outside
// legend lie beyond the clipped viewport.
void ModernCanvas::no_clip() {
    if (fb_) fb_->clear_clip();
}
