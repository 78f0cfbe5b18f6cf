// The frame buffer's own drawing of what a surface without styles cannot draw itself, and the
// conversions of computed coordinates to integers: free of the session, so that a picture
// writer loaded as a module has them too.
#include <cfloat>
#include <climits>
#include <cmath>

#include "graphics/device.h"
#include "graphics/graph.h"

int gr_device_int(double v) {
    if (!std::isfinite(v) || v <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

int gr_clamp_int(double v, int low, int high) {
    if (std::isnan(v) || v <= static_cast<double>(low)) return low;
    if (v >= static_cast<double>(high)) return high;
    return static_cast<int>(v);
}

namespace {

int rounded(double v) { return gr_clamp_int(std::floor(v + 0.5), INT_MIN / 2, INT_MAX / 2); }

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) n++;
    return n;
}

}  // namespace

void FrameBuffer::draw_polyline(const double* xy, std::size_t n) {
    for (std::size_t i = 1; i < n; i++)
        draw_line(rounded(xy[2 * i - 2]), rounded(xy[2 * i - 1]), rounded(xy[2 * i]),
                  rounded(xy[2 * i + 1]));
}

void FrameBuffer::draw_mark(double x, double y, MarkShape shape, double) {
    static constexpr char kMarks[] = "osadx+";
    int at = static_cast<int>(shape);
    char mark = at >= 0 && at < 6 ? kMarks[at] : 'o';
    draw_text(std::string_view(&mark, 1), rounded(x - kVxgCharWidth / 2.0),
              rounded(y - kVxgCharHeight / 2.0));
}

double FrameBuffer::text_width(std::string_view text, const TextStyle&) const {
    return static_cast<double>(utf8_length(text)) * kVxgCharWidth;
}

void FrameBuffer::draw_styled_text(std::string_view text, double x, double y,
                                   const TextStyle& style) {
    double w = text_width(text, style);
    if (style.h == TextAlignH::Center) x -= w / 2;
    if (style.h == TextAlignH::Right) x -= w;
    if (style.v == TextAlignV::Middle) y -= kVxgCharHeight / 2.0;
    if (style.v == TextAlignV::Top) y -= kVxgCharHeight;
    draw_text(text, rounded(x), rounded(y));
}

void FrameBuffer::draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                                   double end) {
    draw_arc(rounded(x), rounded(y), rounded((rx + ry) / 2), start, end);
}
