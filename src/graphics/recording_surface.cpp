#include "graphics/recording_surface.h"

#include "util/output.h"

namespace {

// The text in double quotes; quotes, backslashes and control bytes are escaped.
std::string quoted(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 0x20 || u == 0x7f) {
            q += string_printf("\\x%02x", u);
        } else {
            q += c;
        }
    }
    return q + "\"";
}

}  // namespace

bool RecordingSurface::select_mode(int mode) {
    modes_tried.push_back(mode);
    return refused_modes.count(mode) == 0;
}

void RecordingSurface::draw_line(int x1, int y1, int x2, int y2) {
    primitives.push_back(string_printf("line %d %d %d %d %d", x1, y1, x2, y2, color_slot));
}

void RecordingSurface::draw_text(std::string_view text, int x, int y) {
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
