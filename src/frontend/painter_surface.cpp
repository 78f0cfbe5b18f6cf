#include "frontend/painter_surface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <cmath>

#include "frontend/wide_registers.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// clang-format off
const QColor kPens[kVxgColorSlots] = {
    QColor(255, 0, 0),     QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(255, 128, 128),
    QColor(255, 0, 0),     QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(255, 128, 128),
    QColor(255, 0, 0),     QColor(0, 255, 0),   QColor(255, 0, 255), QColor(255, 128, 128),
    QColor(0, 255, 0),     QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(255, 128, 128),
};
// clang-format on

// The counter-clockwise sweep from start to end in radians: equal angles (or a whole turn)
// sweep the full circle.
double sweep(double start, double end) {
    double d = end - start;
    if (d == 0) return 2 * kPi;
    // fmod keeps the sign of its first argument, so a backward difference needs a turn added: from
    // 0 to -pi/2 gives -pi/2 and then 3pi/2. A difference of whole turns leaves 0 here and is
    // returned as 2 pi, which the arc methods test for.
    d = std::fmod(d, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return d == 0 ? 2 * kPi : d;
}

}  // namespace

PainterSurface::PainterSurface() : font_(default_font()) {}

void PainterSurface::leave_qt() { wide_registers_clear(); }

QFont PainterSurface::default_font() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setKerning(false);
    return font;
}

// A slot outside the table falls back to slot 0, red, instead of reading past the array.
QColor PainterSurface::pen_color(int slot) {
    if (slot < 0 || slot >= kVxgColorSlots) slot = 0;
    return kPens[slot];
}

void PainterSurface::begin(QPainter* painter, int width, int height) {
    painter_ = painter;
    pen_slot_ = -1;
    // Anisotropic mapping: the logical picture fills the target, logical (0, 0) a fortieth of
    // the width from the left and a fortieth of the height above the bottom, y upwards.
    scale_x_ = static_cast<double>(width) / kLogicalWidth;
    scale_y_ = static_cast<double>(height) / (logical_height_ + logical_height_ / 40);
    origin_x_ = width / 40;
    origin_y_ = height - height / 40;
    if (!painter_) return;
    // A one-unit cosmetic pen is a hairline at a printer's 1200 dpi: half a point instead.
    print_pen_width_ =
        std::max(1, static_cast<int>(std::lround(painter_->device()->logicalDpiX() / 144.0)));
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setBrush(Qt::NoBrush);
    // The font's em is the cell's height; its advance is stretched to the cell's width.
    font_.setPixelSize(std::max(1, static_cast<int>(std::lround(kVxgCharHeight * scale_y_))));
    QFontMetricsF metrics(font_, painter_->device());
    double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    text_stretch_ = advance > 0 ? kVxgCharWidth * scale_x_ / advance : 1.0;
    descent_ = metrics.descent();
    leave_qt();
}

void PainterSurface::set_font(const QFont& font) {
    font_ = font;
    font_.setKerning(false);
}

// Only forgets the painter; finishing and deleting it stay with the caller.
void PainterSurface::end() {
    painter_ = nullptr;
    leave_qt();
}

bool PainterSurface::select_mode(int) { return true; }

// Only notes the slot; the pen itself is made by the next use_pen().
void PainterSurface::set_color_slot(int slot) { slot_ = slot; }

// With both scales 1 and the origin at (26, 768), logical (100, 50) lands on (126, 718).
QPointF PainterSurface::map(double x, double y) const {
    return {origin_x_ + x * scale_x_, origin_y_ - y * scale_y_};
}

void PainterSurface::use_pen() {
    if (pen_slot_ == slot_) return;
    QPen pen(printing_ ? QColor(0, 0, 0) : pen_color(slot_));
    pen.setWidth(printing_ ? print_pen_width_ : 1);
    pen.setCosmetic(true);
    painter_->setPen(pen);
    pen_slot_ = slot_;
}

void PainterSurface::draw_line(int x1, int y1, int x2, int y2) {
    if (!painter_) return;
    use_pen();
    painter_->drawLine(QLineF(map(x1, y1), map(x2, y2)));
    leave_qt();
}

void PainterSurface::draw_text(std::string_view text, int x, int y) {
    if (!painter_) return;
    QPointF at = map(x, y);
    painter_->save();
    painter_->setPen(QColor(0, 0, 0));
    painter_->setFont(font_);
    painter_->translate(at.x(), at.y() - descent_);
    painter_->scale(text_stretch_, 1.0);
    painter_->drawText(QPointF(0, 0),
                       QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    painter_->restore();
    pen_slot_ = -1;
    leave_qt();
}

void PainterSurface::draw_arc(int x, int y, int radius, double start, double end) {
    if (!painter_ || radius <= 0) return;
    use_pen();
    QPointF c = map(x, y);
    double rx = radius * scale_x_, ry = radius * scale_y_;
    double span = sweep(start, end);
    if (span >= 2 * kPi) {
        painter_->drawEllipse(c, rx, ry);
        leave_qt();
        return;
    }
    // On the target y grows downwards, so Qt's counter-clockwise angles are the logical ones.
    QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    double from = start * 180 / kPi;
    QPainterPath path;
    // arcTo() joins the path's current position to the arc with a line, so the path has to start
    // on the arc itself.
    path.arcMoveTo(box, from);
    path.arcTo(box, from, span * 180 / kPi);
    painter_->drawPath(path);
    leave_qt();
}
