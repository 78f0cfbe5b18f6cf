// A frame buffer that draws nothing and records every primitive as one line of text, so tests
// can compare whole graphs with golden traces:
//   line X1 Y1 X2 Y2 SLOT / text X Y SLOT "TEXT" / arc X Y RADIUS START END SLOT
// and the styled primitives (coordinates to two decimals, colours as RRGGBB):
//   pen RGB WIDTH DASH / poly N X0 Y0 X1 Y1 ... / fill X Y W H RGB / mark SHAPE X Y SIZE /
//   stext X Y SIZE RGB H V BOLD VERTICAL "TEXT" / earc X Y RX RY START END /
//   clip X1 Y1 X2 Y2 / clipc X Y R / noclip
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/device.h"

class RecordingSurface : public FrameBuffer {
  public:
    bool select_mode(int mode) override;
    void enter_drawing() override { drawing = true; }
    void leave_drawing() override { drawing = false; }
    void set_color_slot(int slot) override { color_slot = slot; }
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(std::string_view text, int x, int y) override;
    void draw_arc(int x, int y, int radius, double start, double end) override;

    bool styled() const override { return styled_drawing; }
    double unit_aspect() const override { return aspect; }
    double size_scale() const override { return sizes; }
    double text_scale() const override { return texts; }
    void set_pen(const StylePen& pen) override;
    void draw_polyline(const double* xy, std::size_t n) override;
    void fill_rect(double x, double y, double width, double height, std::uint32_t rgb) override;
    void draw_mark(double x, double y, MarkShape shape, double size) override;
    void draw_styled_text(std::string_view text, double x, double y,
                          const TextStyle& style) override;
    // Text is measured as if every character were six tenths of the size wide.
    double text_width(std::string_view text, const TextStyle& style) const override;
    void draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                          double end) override;
    void set_clip_rect(double left, double bottom, double right, double top) override;
    void set_clip_circle(double x, double y, double r) override;
    void clear_clip() override;

    // The recorded primitives, one per line, each line ending in "\n".
    std::string trace() const;
    void clear() { primitives.clear(); }

    std::vector<std::string> primitives;
    std::vector<int> modes_tried;  // every mode asked for, in order
    std::set<int> refused_modes;   // modes this surface does not accept
    int color_slot = 0;
    bool drawing = false;
    // False: the styled calls fall back to the classic primitives (a surface without them).
    bool styled_drawing = true;
    double aspect = 1.0;
    double sizes = 1.0;  // what size_scale() answers
    double texts = 1.0;  // what text_scale() answers
};
