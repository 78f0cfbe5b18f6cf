#include "frontend/windows/graph_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "frontend/records/window_record.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/signal_dock.h"

GraphView::GraphView(MainWindow& app, WindowRecord& record, QWidget* parent)
    : QWidget(parent), app_(app), record_(record) {
    setObjectName(QStringLiteral("GraphView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The wheel and the arrow keys zoom and pan the graph under them.
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(64, 48);
    // Vectors dragged from the signal browser; files dropped go on to the window.
    setAcceptDrops(true);
}

void GraphView::set_picture(QImage picture) {
    picture_ = std::move(picture);
    // A new picture may have a new mapping: marks of the old one would point elsewhere.
    marks_.clear();
    // The cursor table reads the curves of the picture the dialogs' window shows: a reload,
    // a new line or a session's cursors change them without moving a cursor.
    const WindowRecord& r = record();
    if ((r.cursors.a || r.cursors.b) && &r == &app_.current_record()) app_.cursors().refresh(*this);
    update();
}

void GraphView::set_cursor_marks(std::vector<QPointF> points, QString label) {
    marks_ = std::move(points);
    marks_label_ = std::move(label);
    update();
}

namespace {

void draw_cursor_marks(QPainter& p, const std::vector<QPointF>& marks, const QString& label) {
    if (marks.empty()) return;
    QPen pen(QColor(0, 0, 0));
    pen.setCosmetic(true);
    p.setPen(pen);
    for (const QPointF& m : marks) {
        p.drawLine(m + QPointF(-6, 0), m + QPointF(6, 0));
        p.drawLine(m + QPointF(0, -6), m + QPointF(0, 6));
        p.drawEllipse(m, 4, 4);
    }
    if (marks.size() < 2) return;
    QPen dashed = pen;
    dashed.setStyle(Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(marks[0], marks[1]);
    p.setPen(pen);
    p.drawText((marks[0] + marks[1]) / 2 + QPointF(8, -8), label);
}

// Cursor A or B: a vertical line over the whole picture with its letter at the top.
void draw_cursor_line(QPainter& p, double x, int height, char which) {
    QPen pen(which == 'a' ? QColor(0xd6, 0x27, 0x28) : QColor(0x2c, 0x6f, 0xbb));
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(x, 0), QPointF(x, height));
    p.drawText(QPointF(x + 3, 14), QString(QChar(which == 'a' ? 'A' : 'B')));
}

}  // namespace

char GraphView::cursor_near(int x) const {
    const CursorPair& c = record_.cursors;
    for (auto [which, at] : {std::pair{'a', c.a}, std::pair{'b', c.b}}) {
        if (!at) continue;
        const std::optional<double> px = app_.cursors().pixel_x(*this, *at);
        if (px && std::fabs(*px - x) <= 4) return which;
    }
    return 0;
}

void GraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, picture_);
    draw_cursor_marks(p, marks_, marks_label_);
    // The cursors go over the cached picture: moving one draws nothing else again.
    const CursorPair& cursors = record_.cursors;
    for (auto [which, at] : {std::pair{'a', cursors.a}, std::pair{'b', cursors.b}}) {
        if (!at || picture_.isNull()) continue;
        if (std::optional<double> px = app_.cursors().pixel_x(*this, *at))
            draw_cursor_line(p, *px, height(), which);
    }
    if (!dragging_) return;
    // The band inverts what lies under it, as the old raster operation did.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setCosmetic(true);
    p.setPen(pen);
    const QPoint a = anchor_, c = current_;
    const QPoint corners[] = {a, {a.x(), c.y()}, c, {c.x(), a.y()}, a};
    p.drawPolyline(corners, 5);
}

void GraphView::resizeEvent(QResizeEvent*) {
    // The toolbar lies over the top of the main window's view, across its whole width.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->resize(width(), child->height());
    app_.render(*this);
}

bool GraphView::inside(QPoint p) const { return rect().contains(p); }

void GraphView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (&record_ == &app_.main_record()) app_.set_current(record_);
    const PaintFlags& f = record_.graph.flags;
    if (e->button() == Qt::LeftButton) {
        if (!f.run_on_paint) return;
        // A press on a cursor's line drags the cursor instead of a zoom band.
        if ((cursor_drag_ = cursor_near(p.x())) != 0) return;
        paint_suppressed_ = true;
        if (!inside(p)) return;
        setCursor(Qt::CrossCursor);
        dragging_ = true;
        anchor_ = current_ = p;
        update();
        return;
    }
    if ((e->button() == Qt::RightButton || e->button() == Qt::MiddleButton) && f.run_on_paint &&
        !dragging_ && app_.coordinate_box_open())
        app_.read_out(*this, p, true);
}

void GraphView::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    if (record_.graph.flags.error_seen) return;
    if (cursor_drag_) {
        app_.cursors().place(*this, p, cursor_drag_);
        return;
    }
    if (dragging_) {
        p.setX(std::clamp(p.x(), 0, width() - 1));
        p.setY(std::clamp(p.y(), 0, height() - 1));
        if (p != current_) {
            current_ = p;
            update();  // the picture is only blitted; the band moves over it
        }
        return;
    }
    if (app_.coordinate_box_open()) app_.read_out(*this, p, false);
}

void GraphView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (cursor_drag_) {
        cursor_drag_ = 0;
        return;
    }
    paint_suppressed_ = false;
    const QPoint p = e->position().toPoint();
    if (record_.graph.flags.error_seen || !inside(p)) return;
    unsetCursor();
    const bool was_dragging = dragging_;
    dragging_ = false;
    if (!was_dragging || anchor_.x() == current_.x() || anchor_.y() == current_.y()) {
        app_.repaint(record_);
        return;
    }
    app_.zoom(*this, anchor_, current_);
}

void GraphView::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!record_.graph.flags.run_on_paint) return;
    if (e->button() == Qt::LeftButton) {
        // The release that follows repaints at full extent.
        pane_unzoom(record_);
        paint_suppressed_ = true;
        if (dragging_) {
            dragging_ = false;
            update();
        }
        return;
    }
    if (e->button() == Qt::RightButton && inside(p)) {
        pane_unzoom(record_);
        app_.repaint(record_);
    }
}

void GraphView::wheelEvent(QWheelEvent* e) {
    const QPoint delta = e->angleDelta();
    // A notch is 120; some X servers turn Shift+wheel into a sideways turn.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if (turn == 0 || dragging_) return;
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool both = m & Qt::ControlModifier;
    const bool y_only = !both && (m & Qt::ShiftModifier);
    app_.wheel_zoom(*this, e->position().toPoint(), turn / 120.0, !y_only, both || y_only,
                    static_cast<long long>(e->timestamp()));
    e->accept();
}

void GraphView::keyPressEvent(QKeyEvent* e) {
    // a and b put cursor A or B at the mouse.
    if ((e->key() == Qt::Key_A || e->key() == Qt::Key_B) && e->modifiers() == Qt::NoModifier &&
        record_.graph.flags.run_on_paint) {
        app_.cursors().place(*this, mapFromGlobal(QCursor::pos()),
                             e->key() == Qt::Key_A ? 'a' : 'b');
        return;
    }
    if (app_.view_key(*this, e->key(), e->modifiers())) return;
    // A plot window has no menu of its own: F1 and the like go to the main window.
    if (window() != &app_) {
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
        QCoreApplication::sendEvent(&app_, &copy);
        return;
    }
    QWidget::keyPressEvent(e);
}

void GraphView::enterEvent(QEnterEvent* e) {
    // The keys a and b act at the mouse, so the graph under it takes the keyboard: the first
    // press then reaches it. Not while the user types elsewhere in the window (the console, a
    // filter field): those keep their keys.
    const QWidget* f = QApplication::focusWidget();
    const bool typing =
        f && f != this && f->window() == window() && f->testAttribute(Qt::WA_InputMethodEnabled);
    if (!typing && window()->isActiveWindow()) setFocus(Qt::MouseFocusReason);
    QWidget::enterEvent(e);
}

void GraphView::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasFormat(QString::fromLatin1(kSignalMimeType)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void GraphView::dropEvent(QDropEvent* e) {
    const QString type = QString::fromLatin1(kSignalMimeType);
    if (!e->mimeData()->hasFormat(type)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    const std::string expressions = e->mimeData()->data(type).toStdString();
    // Into the pane it was dropped on. The drag's source waits for the drop to end: the line
    // runs after it.
    const int pane = pane_at(e->position().toPoint()).pane;
    QTimer::singleShot(
        0, this, [this, expressions, pane] { app_.add_expressions(record_, expressions, pane); });
}
