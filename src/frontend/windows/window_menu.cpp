// The Window menu's windows: the list of them, Tile, Close All, where a new plot window opens,
// and which window the dialogs work on after a press on a title bar.
#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QScreen>

#include "frontend/records/window_tiling.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/window_registry.h"

namespace {

// The smallest client a plot window opens with beside the main window before every window is
// tiled instead.
constexpr QSize kLeastPlotClient(320, 240);
constexpr int kLongestListedLine = 60;
constexpr int kCascadeStep = 24;  // pixels between windows laid over one another

TileRect tile_rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The decoration the window manager puts round a window, taken from the main window's.
QMargins frame_margins(const QWidget& w) {
    const QRect frame = w.frameGeometry(), inner = w.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void put(QWidget& w, const TileRect& frame, const QMargins& m) {
    w.resize(std::max(1, frame.width - m.left() - m.right()),
             std::max(1, frame.height - m.top() - m.bottom()));
    w.move(frame.x, frame.y);
}

QString menu_text(int k, const std::string& caption) {
    QString text = QString::fromStdString(caption);
    if (text.size() > kLongestListedLine) text = text.left(kLongestListedLine - 1) + QChar(0x2026);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return k < 10 ? QStringLiteral("&%1 %2").arg(k).arg(text) : text;
}

}  // namespace

QList<QAction*> MainWindow::window_list() {
    for (QAction* a : window_items_) {
        if (window_menu_) window_menu_->removeAction(a);
        a->deleteLater();
    }
    window_items_.clear();
    if (!window_menu_) return {};
    std::vector<WindowRecord*> records{&main_record()};
    for (PlotWindow* w : plot_windows()) records.push_back(&w->record());
    window_items_.push_back(window_menu_->addSeparator());
    QList<QAction*> out;
    int k = 1;
    for (WindowRecord* r : records) {
        const std::string caption = r == &main_record() ? window_name(*r) : plot_window_caption(*r);
        QAction* a = window_menu_->addAction(menu_text(k++, caption));
        a->setObjectName(QStringLiteral("window-%1").arg(r->number));
        a->setCheckable(true);
        a->setChecked(r == &current_record());
        const int number = r->number;
        connect(a, &QAction::triggered, this, [this, number] {
            if (number == main_record().number) return activate_window(main_record());
            for (PlotWindow* w : plot_windows())
                if (w->record().number == number) return activate_window(w->record());
        });
        window_items_.push_back(a);
        out << a;
    }
    return out;
}

void MainWindow::activate_window(WindowRecord& record) {
    QWidget* w = this;
    for (PlotWindow* p : plot_windows())
        if (&p->record() == &record) w = p;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
    set_current(record);
}

void MainWindow::tile_all_windows() {
    QScreen* s = screen();
    if (!s) return;
    if (isMaximized() || isFullScreen()) showNormal();
    std::vector<QWidget*> windows{this};
    for (PlotWindow* w : plot_windows()) windows.push_back(w);
    const QMargins margins = frame_margins(*this);
    const std::vector<TileRect> frames =
        tile_windows(tile_rect(s->availableGeometry()), static_cast<int>(windows.size()));
    for (std::size_t i = 0; i < windows.size() && i < frames.size(); i++) {
        if (windows[i]->isMinimized()) windows[i]->showNormal();
        put(*windows[i], frames[i], margins);
    }
}

void MainWindow::close_plot_windows() {
    for (PlotWindow* w : plot_windows()) w->close();
}

void MainWindow::place_plot_window(PlotWindow& window) {
    QScreen* s = screen();
    if (!s) return;
    const QMargins m = frame_margins(*this);
    std::vector<TileRect> others;
    for (PlotWindow* w : plot_windows())
        if (w != &window && w->isVisible() && !w->isMinimized())
            others.push_back(tile_rect(w->frameGeometry()));
    const int dw = m.left() + m.right(), dh = m.top() + m.bottom();
    const TileSize want{window.width() + dw, window.height() + dh};
    const TileSize least{kLeastPlotClient.width() + dw, kLeastPlotClient.height() + dh};
    // A main window that fills the screen leaves no room beside it: every window is tiled.
    std::optional<TileRect> spot;
    const TileRect screen_rect = tile_rect(s->availableGeometry());
    const TileRect main_rect = tile_rect(frameGeometry());
    if (!isMaximized() && !isFullScreen()) {
        spot = tile_new_window(screen_rect, main_rect, others, want, least);
        // No free place: beside the main window still, over the plot windows, each new one
        // a little further down and right.
        const bool free = spot.has_value();
        if (!free) spot = tile_new_window(screen_rect, main_rect, {}, want, least);
        if (spot && !free && !others.empty()) {
            const int step = kCascadeStep * static_cast<int>(others.size() % 8);
            TileRect moved{spot->x + step, spot->y + step, spot->width, spot->height};
            moved.width = std::min(moved.width, screen_rect.right() - moved.x);
            moved.height = std::min(moved.height, screen_rect.bottom() - moved.y);
            if (moved.width >= least.width && moved.height >= least.height) spot = moved;
        }
    }
    if (spot) {
        put(window, *spot, m);
        return;
    }
    tile_all_windows();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        main_activated(QCursor::pos());
    QMainWindow::changeEvent(event);
}

void MainWindow::main_activated(QPoint cursor) {
    if (frameGeometry().contains(cursor) && !geometry().contains(cursor))
        set_current(main_record());
}
