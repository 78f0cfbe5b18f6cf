// The area of a window that shows its record's graph: a cached picture that paint events only
// blit, the rubber band drawn inverted over it, and the mouse turned into zoom and read-out
// calls. The picture is made again only at the explicit repaint points (MainWindow::repaint).
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

#include "frontend/records/panes.h"

class MainWindow;
struct WindowRecord;

class GraphView : public QWidget {
    Q_OBJECT
  public:
    GraphView(MainWindow& app, WindowRecord& record, QWidget* parent);

    WindowRecord& record() { return record_; }
    const QImage& picture() const { return picture_; }
    void set_picture(QImage picture);
    // The left button is held: paints only blit, the line does not run.
    bool paint_suppressed() const { return paint_suppressed_; }
    bool dragging() const { return dragging_; }
    // The band's corners in widget pixels while dragging.
    QPoint anchor() const { return anchor_; }
    QPoint band_end() const { return current_; }
    // The read-out's cursor marks ("Lock to plot"): up to two points in widget pixels, joined
    // by a line labelled with their differences; drawn over the picture until the next one.
    void set_cursor_marks(std::vector<QPointF> points, QString label);
    const std::vector<QPointF>& cursor_marks() const { return marks_; }
    // The pane under a pixel (the whole view for a window of one graph).
    PaneHit pane_at(QPoint p) const { return pane_hit(record_, height(), p.y()); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The cursor whose line lies within a few pixels of x: 'a', 'b' or 0.
    char cursor_near(int x) const;

  private:
    bool inside(QPoint p) const;
    void finish_zoom();
    void read_out(QPoint p, bool with_differences);

    MainWindow& app_;
    WindowRecord& record_;
    QImage picture_;
    bool dragging_ = false;
    bool paint_suppressed_ = false;
    QPoint anchor_, current_;
    std::vector<QPointF> marks_;
    QString marks_label_;
    char cursor_drag_ = 0;  // the cursor the left button drags, or 0
};
