/*
 * Each drawing call is turned into one line of text appended to primitives, and trace joins those
 * lines into a single string. The classic line, text and arc calls record whatever the mode and
 * carry the current color_slot. The styled calls test styled_drawing first: when it is false, pen,
 * fill and clip calls leave no record, while polylines, marks, text, text widths and ellipse arcs
 * are handed to the FrameBuffer versions. Order matters, since a pen or clip line is recorded
 * once, ahead of the shapes drawn after it.
 */
#include "graphics/recording_surface.h"

#include "util/output.h"

namespace {

// The text in double quotes; quotes, backslashes and control bytes are escaped.
std::string quoted(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up could compare below
        // 0x20 and be escaped as control bytes.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 0x20 || u == 0x7f) {
            // A newline becomes \x0a, so a text can't break the rule of one primitive per line.
            q += string_printf("\\x%02x", u);
        } else {
            q += c;
        }
    }
    return q + "\"";
}

}  // namespace

bool RecordingSurface::select_mode(int mode) {
    // Noted before the check, so refused modes appear in the list too.
    modes_tried.push_back(mode);
    return refused_modes.count(mode) == 0;
}

void RecordingSurface::draw_line(int x1, int y1, int x2, int y2) {
    primitives.push_back(string_printf("line %d %d %d %d %d", x1, y1, x2, y2, color_slot));
}

void RecordingSurface::draw_text(std::string_view text, int x, int y) {
    // The text is appended rather than formatted with %s, because a string_view need not end in a
    // null byte.
    primitives.push_back(string_printf("text %d %d %d ", x, y, color_slot) + quoted(text));
}

void RecordingSurface::draw_arc(int x, int y, int radius, double start, double end) {
    primitives.push_back(
        string_printf("arc %d %d %d %.4f %.4f %d", x, y, radius, start, end, color_slot));
}

std::string RecordingSurface::trace() const {
    std::string text;
    for (const std::string& p : primitives) text += p + "\n";
    return text;
}

namespace {

// The mask keeps the low 24 bits, so the result is six digits: 0xff0000ff gives 0000ff.
std::string rgb_text(std::uint32_t rgb) { return string_printf("%06x", rgb & 0xffffffu); }

}  // namespace

void RecordingSurface::set_pen(const StylePen& pen) {
    if (!styled_drawing) return;
    // The dash is written as its enum number, so reordering that enum changes the traces.
    primitives.push_back("pen " + rgb_text(pen.rgb) +
                         string_printf(" %.2f %d", pen.width, static_cast<int>(pen.dash)));
}

void RecordingSurface::draw_polyline(const double* xy, std::size_t n) {
    if (!styled_drawing) return FrameBuffer::draw_polyline(xy, n);
    std::string p = string_printf("poly %zu", n);
    // xy holds n points as x, y pairs, hence 2 * n values; n of 0 records just "poly 0".
    for (std::size_t i = 0; i < 2 * n; i++) p += string_printf(" %.2f", xy[i]);
    primitives.push_back(std::move(p));
}

void RecordingSurface::fill_rect(double x, double y, double width, double height,
                                 std::uint32_t rgb) {
    if (!styled_drawing) return;
    primitives.push_back(string_printf("fill %.2f %.2f %.2f %.2f ", x, y, width, height) +
                         rgb_text(rgb));
}

void RecordingSurface::draw_mark(double x, double y, MarkShape shape, double size) {
    if (!styled_drawing) return FrameBuffer::draw_mark(x, y, shape, size);
    primitives.push_back(
        string_printf("mark %d %.2f %.2f %.2f", static_cast<int>(shape), x, y, size));
}

void RecordingSurface::draw_styled_text(std::string_view text, double x, double y,
                                        const TextStyle& style) {
    if (!styled_drawing) return FrameBuffer::draw_styled_text(text, x, y, style);
    primitives.push_back(
        string_printf("stext %.2f %.2f %.2f ", x, y, style.size) + rgb_text(style.rgb) +
        string_printf(" %d %d %d %d ", static_cast<int>(style.h), static_cast<int>(style.v),
                      style.bold ? 1 : 0, style.vertical ? 1 : 0) +
        quoted(text));
}

double RecordingSurface::text_width(std::string_view text, const TextStyle& style) const {
    if (!styled_drawing) return FrameBuffer::text_width(text, style);
    std::size_t n = 0;
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) n++;
    // Five characters at size 10 measure 30 with aspect 1 and 15 with aspect 2.
    return static_cast<double>(n) * style.size * 0.6 / aspect;
}

void RecordingSurface::draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                                        double end) {
    if (!styled_drawing) return FrameBuffer::draw_ellipse_arc(x, y, rx, ry, start, end);
    primitives.push_back(
        string_printf("earc %.2f %.2f %.2f %.2f %.4f %.4f", x, y, rx, ry, start, end));
}

void RecordingSurface::set_clip_rect(double left, double bottom, double right, double top) {
    if (!styled_drawing) return;
    primitives.push_back(string_printf("clip %.2f %.2f %.2f %.2f", left, bottom, right, top));
}

void RecordingSurface::set_clip_circle(double x, double y, double r) {
    if (!styled_drawing) return;
    primitives.push_back(string_printf("clipc %.2f %.2f %.2f", x, y, r));
}

void RecordingSurface::clear_clip() {
    if (styled_drawing) primitives.push_back("noclip");
}
