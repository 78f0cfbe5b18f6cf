#include "pictures/painter_surface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <cmath>

#include "graphics/modern.h"
#include "pictures/wide_registers.h"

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
    // Chosen again as it is, it leaves styled text at its nominal size.
    font.setPointSizeF(kModernNominalPoints);
    return font;
}

QColor PainterSurface::pen_color(int slot) {
    if (slot < 0 || slot >= kVxgColorSlots) slot = 0;
    return kPens[slot];
}

void PainterSurface::begin(QPainter* painter, int width, int height) {
    painter_ = painter;
    pen_slot_ = -1;
    styled_ = false;
    // Anisotropic mapping: the logical picture fills the target, logical (0, 0) a fortieth of
    // the width from the left and a fortieth of the height above the bottom, y upwards.
    scale_x_ = static_cast<double>(width) / kLogicalWidth;
    scale_y_ = static_cast<double>(height) / (logical_height_ + logical_height_ / 40);
    origin_x_ = width / 40;
    origin_y_ = height - height / 40;
    // Styled text and pens keep their size in pixels at 96 dpi (in points on a finer device):
    // a nominal pixel is dpi / 96 device pixels, scale_y_ device pixels a logical unit.
    const double dpi = painter_ ? painter_->device()->logicalDpiY() : 96.0;
    size_scale_ = scale_y_ > 0 && dpi > 0 ? dpi / 96.0 / scale_y_ : 1.0;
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
    styled_family_ = font.family();
    // Styled text takes the font's size (in points, on screen and paper alike); classic text
    // keeps its cell, which the layout counts in.
    double points = font.pointSizeF();
    if (!(points > 0) && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / 96.0;
    text_scale_ = points > 0 ? points / kModernNominalPoints : 1.0;
}

void PainterSurface::end() {
    painter_ = nullptr;
    leave_qt();
}

bool PainterSurface::select_mode(int) { return true; }

void PainterSurface::set_color_slot(int slot) { slot_ = slot; }

QPointF PainterSurface::map(double x, double y) const {
    return {origin_x_ + x * scale_x_, origin_y_ - y * scale_y_};
}

void PainterSurface::use_pen() {
    use_styled(false);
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
    use_styled(false);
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
    path.arcMoveTo(box, from);
    path.arcTo(box, from, span * 180 / kPi);
    painter_->drawPath(path);
    leave_qt();
}

// ---- Styled drawing

namespace {

QColor rgb_color(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Dash lengths in pen widths, dash then gap.
QList<qreal> dash_lengths(DashPattern dash) {
    switch (dash) {
        case DashPattern::Dash:
            return {5, 3};
        case DashPattern::Dot:
            return {1, 2};
        case DashPattern::DashDot:
            return {5, 2, 1, 2};
        case DashPattern::LongDash:
            return {10, 4};
        case DashPattern::DashDotDot:
            return {5, 2, 1, 2, 1, 2};
        case DashPattern::Solid:
            break;
    }
    return {};
}

}  // namespace

void PainterSurface::use_styled(bool styled) {
    if (!painter_ || styled_ == styled) return;
    styled_ = styled;
    painter_->setRenderHint(QPainter::Antialiasing, styled);
    painter_->setRenderHint(QPainter::TextAntialiasing, styled);
    if (styled) {
        set_pen(style_pen_);
    } else {
        painter_->setBrush(Qt::NoBrush);
        pen_slot_ = -1;
    }
}

double PainterSurface::unit_aspect() const { return scale_y_ > 0 ? scale_x_ / scale_y_ : 1.0; }

void PainterSurface::set_pen(const StylePen& pen) {
    style_pen_ = pen;
    if (!painter_) return;
    if (!styled_) {
        use_styled(true);
        return;
    }
    QPen p(rgb_color(pen.rgb));
    p.setWidthF(std::max(0.5, pen.width * scale_y_));
    p.setJoinStyle(Qt::RoundJoin);
    if (pen.dash == DashPattern::Solid) {
        p.setCapStyle(Qt::RoundCap);
    } else {
        p.setCapStyle(Qt::FlatCap);
        p.setDashPattern(dash_lengths(pen.dash));
    }
    painter_->setPen(p);
    painter_->setBrush(Qt::NoBrush);
    pen_slot_ = -1;
    leave_qt();
}

void PainterSurface::draw_polyline(const double* xy, std::size_t n) {
    if (!painter_ || n == 0) return;
    use_styled(true);
    // Each segment is stroked on its own. Lines stroked together make one outline, and where
    // a curve runs back over itself (a dense waveform within one pixel column) the windings
    // of its outline cancel and leave holes in the line.
    QPointF from = map(xy[0], xy[1]);
    if (n == 1) painter_->drawLine(QLineF(from, from));
    for (std::size_t i = 1; i < n; i++) {
        QPointF to = map(xy[2 * i], xy[2 * i + 1]);
        painter_->drawLine(QLineF(from, to));
        from = to;
    }
    leave_qt();
}

void PainterSurface::fill_rect(double x, double y, double width, double height, std::uint32_t rgb) {
    if (!painter_) return;
    use_styled(true);
    QRectF box(map(x, y + height), map(x + width, y));
    painter_->fillRect(box.normalized(), rgb_color(rgb));
    leave_qt();
}

void PainterSurface::draw_mark(double x, double y, MarkShape shape, double size) {
    if (!painter_) return;
    use_styled(true);
    QPointF c = map(x, y);
    double r = size * scale_y_ / 2;
    painter_->save();
    painter_->setBrush(rgb_color(style_pen_.rgb));
    QPen outline = painter_->pen();
    outline.setStyle(Qt::SolidLine);
    painter_->setPen(outline);
    switch (shape) {
        case MarkShape::Circle:
            painter_->drawEllipse(c, r, r);
            break;
        case MarkShape::Square:
            painter_->drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            break;
        case MarkShape::Triangle:
            painter_->drawPolygon(
                QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y() + r * 0.8),
                           QPointF(c.x() - r, c.y() + r * 0.8)}));
            break;
        case MarkShape::Diamond:
            painter_->drawPolygon(
                QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()),
                           QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y())}));
            break;
        case MarkShape::Cross:
            painter_->drawLine(QLineF(c.x() - r, c.y() - r, c.x() + r, c.y() + r));
            painter_->drawLine(QLineF(c.x() - r, c.y() + r, c.x() + r, c.y() - r));
            break;
        case MarkShape::Plus:
            painter_->drawLine(QLineF(c.x() - r, c.y(), c.x() + r, c.y()));
            painter_->drawLine(QLineF(c.x(), c.y() - r, c.x(), c.y() + r));
            break;
    }
    painter_->restore();
    leave_qt();
}

QFont PainterSurface::styled_font(const TextStyle& style) const {
    // A font the user chose sets the family of styled text too; its size follows the style.
    QFont font(styled_family_.isEmpty() ? QStringLiteral("DejaVu Sans") : styled_family_);
    if (styled_family_.isEmpty()) font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * scale_y_))));
    font.setBold(style.bold);
    return font;
}

double PainterSurface::text_width(std::string_view text, const TextStyle& style) const {
    QFont font = styled_font(style);
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    double advance = painter_ ? QFontMetricsF(font, painter_->device()).horizontalAdvance(s)
                              : QFontMetricsF(font).horizontalAdvance(s);
    wide_registers_clear();
    // Along a turned text the advance runs in y.
    double per_unit = style.vertical ? scale_y_ : scale_x_;
    return per_unit > 0 ? advance / per_unit : 0.0;
}

void PainterSurface::draw_styled_text(std::string_view text, double x, double y,
                                      const TextStyle& style) {
    if (!painter_) return;
    use_styled(true);
    QFont font = styled_font(style);
    QFontMetricsF metrics(font, painter_->device());
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    double w = metrics.horizontalAdvance(s);
    double dx = style.h == TextAlignH::Center ? -w / 2 : style.h == TextAlignH::Right ? -w : 0;
    double dy = 0;
    switch (style.v) {
        case TextAlignV::Baseline:
            break;
        case TextAlignV::Bottom:
            dy = -metrics.descent();
            break;
        case TextAlignV::Middle:
            dy = (metrics.ascent() - metrics.descent()) / 2;
            break;
        case TextAlignV::Top:
            dy = metrics.ascent();
            break;
    }
    QPointF at = map(x, y);
    painter_->save();
    painter_->setFont(font);
    painter_->setPen(rgb_color(style.rgb));
    painter_->translate(at);
    if (style.vertical) painter_->rotate(-90);
    painter_->drawText(QPointF(dx, dy), s);
    painter_->restore();
    leave_qt();
}

void PainterSurface::draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                                      double end) {
    if (!painter_ || rx <= 0 || ry <= 0) return;
    use_styled(true);
    QPointF c = map(x, y);
    double dx = rx * scale_x_, dy = ry * scale_y_;
    double span = sweep(start, end);
    if (span >= 2 * kPi) {
        painter_->drawEllipse(c, dx, dy);
        leave_qt();
        return;
    }
    QRectF box(c.x() - dx, c.y() - dy, 2 * dx, 2 * dy);
    QPainterPath path;
    path.arcMoveTo(box, start * 180 / kPi);
    path.arcTo(box, start * 180 / kPi, span * 180 / kPi);
    painter_->drawPath(path);
    leave_qt();
}

void PainterSurface::set_clip_rect(double left, double bottom, double right, double top) {
    if (!painter_) return;
    painter_->setClipRect(QRectF(map(left, top), map(right, bottom)).normalized());
}

void PainterSurface::set_clip_circle(double x, double y, double r) {
    if (!painter_) return;
    QPainterPath path;
    path.addEllipse(map(x, y), r * scale_y_, r * scale_y_);
    painter_->setClipPath(path);
}

void PainterSurface::clear_clip() {
    if (painter_) painter_->setClipping(false);
}
