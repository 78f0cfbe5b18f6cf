// The QPainter frame buffer: the display device's logical 1024 x 768 surface (y upwards)
// mapped onto any QPaintDevice the way windows, printer pages and pictures all use it, with
// the 16 pens of the colour slots, monospaced text sized to the 8 x 12 cell, and true arcs.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include "graphics/device.h"

class QPainter;

class PainterSurface : public FrameBuffer {
  public:
    PainterSurface();

    // Draws through painter, already begun on a target of width x height device units, until
    // end(). Without a painter every primitive is dropped.
    void begin(QPainter* painter, int width, int height);
    // The logical height mapped onto the target: 768, or 868 while the window's toolbar takes
    // the top band. Takes effect at the next begin().
    void set_logical_height(int height) { logical_height_ = height; }
    // Printing: every line is drawn black.
    void set_printing(bool printing) { printing_ = printing; }
    // The font for graph text: its family and style, and for styled text its size (classic
    // text keeps the size of its cell).
    void set_font(const QFont& font);
    // The font graph text has until another is chosen.
    static QFont default_font();
    void end();

    bool select_mode(int mode) override;
    void set_color_slot(int slot) override;
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(std::string_view text, int x, int y) override;
    void draw_arc(int x, int y, int radius, double start, double end) override;

    // Styled drawing: anti-aliased, in true colours, with proportional text (the classic
    // primitives stay aliased). Printing keeps the colours.
    bool styled() const override { return true; }
    double unit_aspect() const override;
    double size_scale() const override { return size_scale_; }
    double text_scale() const override { return text_scale_; }
    void set_pen(const StylePen& pen) override;
    void draw_polyline(const double* xy, std::size_t n) override;
    void fill_rect(double x, double y, double width, double height, std::uint32_t rgb) override;
    void draw_mark(double x, double y, MarkShape shape, double size) override;
    void draw_styled_text(std::string_view text, double x, double y,
                          const TextStyle& style) override;
    double text_width(std::string_view text, const TextStyle& style) const override;
    void draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                          double end) override;
    void set_clip_rect(double left, double bottom, double right, double top) override;
    void set_clip_circle(double x, double y, double r) override;
    void clear_clip() override;

    // The device position of a logical point.
    QPointF map(double x, double y) const;
    // The colour of a slot's pen.
    static QColor pen_color(int slot);

    // The logical picture: the 1024 x 768 surface plus a fortieth on each axis.
    static constexpr int kLogicalWidth = 1024 + 1024 / 40;
    static constexpr int kLogicalHeight = 768 + 768 / 40;

  protected:
    // After each call into Qt's painting: see wide_registers.h.
    void leave_qt();

  private:
    void use_pen();
    // Switches the painter between the classic aliased drawing and the styled anti-aliased one.
    void use_styled(bool styled);
    QFont styled_font(const TextStyle& style) const;

    QPainter* painter_ = nullptr;
    int logical_height_ = 768;
    bool printing_ = false;
    int print_pen_width_ = 1;  // device units: about half a point on paper
    double scale_x_ = 1.0, scale_y_ = 1.0;
    double size_scale_ = 1.0;
    double text_scale_ = 1.0;  // the chosen font's size over the nominal one
    double origin_x_ = 0.0, origin_y_ = 0.0;
    int slot_ = 0;
    int pen_slot_ = -1;  // the slot whose pen the painter holds; -1 none yet
    QFont font_;
    double text_stretch_ = 1.0;  // horizontal scale that makes one advance a cell wide
    double descent_ = 0.0;       // device units from the cell's bottom up to the baseline
    bool styled_ = false;        // the painter holds the styled pen and anti-aliasing
    QString styled_family_;      // styled text's family when the user chose a font
    StylePen style_pen_;
};
