// The instruments in the window program (offscreen), on a plot window of 1049 x 787 showing two
// curves of 10,000,000 points: a drag of cursor A, each move timed from the mouse event through
// the cursor table to the view's full repaint (the cached picture blitted, the cursors drawn
// over it); the coordinate box with "Lock to plot" per mouse move; and the signal browser's
// dock filled from a plot of 10,000 vectors and filtered as one types. Worst and median of
// each, in ms.
//
// usage: gui_instruments_bench
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_interaction.h"
#include "bench_timing.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/records/window_record.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/signal_dock.h"
#include "session.h"
#include "vectors/vectors.h"

using bench::now_ms;

namespace {

constexpr int kPoints = 10'000'000;
constexpr int kMoves = 200;
constexpr int kVectors = 10'000;
// Typed letter by letter, then a pattern.
constexpr const char* kFilters[] = {"x", "x1", "x12", "x123", "v(x*7.*)"};

struct Times {
    std::vector<double> ms;
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double median() const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    void print(const char* what) const {
        std::printf("%-40s worst %8.3f ms, median %8.3f ms (%zu)\n", what, worst(), median(),
                    ms.size());
    }
};

void send_mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Cursor A dragged kMoves pixels to the right, one pixel a move, each move painted at once.
Times cursor_drag(MainWindow& main, GraphView* view, long* runs) {
    WindowRecord& r = view->record();
    main.set_current(r);
    main.command(MenuId::Cursors);
    QApplication::processEvents();
    const long before = main.picture_runs();
    Times t;
    const std::optional<double> ax =
        r.cursors.a ? main.cursors().pixel_x(*view, *r.cursors.a) : std::nullopt;
    if (!ax) return t;
    const QPoint from(static_cast<int>(std::lround(*ax)), view->height() / 2);
    send_mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int m = 1; m <= kMoves; m++) {
        const double start = now_ms();
        send_mouse(view, QEvent::MouseMove, from + QPoint(m, 0), Qt::NoButton, Qt::LeftButton);
        view->repaint();
        t.ms.push_back(now_ms() - start);
    }
    send_mouse(view, QEvent::MouseButtonRelease, from + QPoint(kMoves, 0), Qt::LeftButton,
               Qt::NoButton);
    const std::optional<double> now = main.cursors().pixel_x(*view, *r.cursors.a);
    std::printf("  cursor A moved %.1f pixels; view shown %d, picture %d x %d\n",
                now ? *now - *ax : 0.0, view->isVisible() ? 1 : 0, view->picture().width(),
                view->picture().height());
    *runs = main.picture_runs() - before;
    return t;
}

// The mouse across the graph with the coordinate box open and locked, the box painted after
// each move.
Times locked_read_out(MainWindow& main, GraphView* view) {
    main.show_coordinates();
    CoordinatesDialog* box = main.coordinate_box();
    Times t;
    if (!box) return t;
    box->findChild<QCheckBox*>(control_name(ControlId::LockToPlot))->setChecked(true);
    QApplication::processEvents();
    for (int m = 0; m < kMoves; m++) {
        const QPoint at(60 + m * (view->width() - 120) / kMoves, view->height() / 3);
        const double start = now_ms();
        send_mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        box->repaint();
        t.ms.push_back(now_ms() - start);
    }
    box->close();
    return t;
}

// The dock filled from nothing (a new dock each time), and filtered letter by letter and by a
// pattern, the tree painted after each.
void browser(Times* fill, Times (&filter)[5], int* left) {
    Session s;
    plot_register(s, bench::make_wide_plot(kVectors));
    for (int k = 0; k < 5; k++) {
        SignalDock dock(nullptr, [](const SignalDock::Request&) {});
        dock.resize(300, 700);
        dock.show();
        QApplication::processEvents();
        double start = now_ms();
        dock.follow(s);
        dock.tree()->repaint();
        fill->ms.push_back(now_ms() - start);
        for (int f = 0; f < 5; f++) {
            start = now_ms();
            dock.filter()->setText(QString::fromLatin1(kFilters[f]));
            dock.tree()->repaint();
            filter[f].ms.push_back(now_ms() - start);
        }
        *left = dock.tree()->topLevelItemCount()
                    ? dock.tree()->topLevelItem(0)->child(0)->childCount()
                    : 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Session session;
    bench::NullInteraction ui;
    MainWindow main(session, ui);
    main.start_interpreter();
    session.vec.reloading = true;
    plot_register(session, bench::make_noisy_transient(kPoints, 3));
    main.new_plot_window();
    PlotWindow* window = main.plot_windows().back();
    window->resize(1049, 787);
    QApplication::processEvents();
    const double start = now_ms();
    main.store_command(window->record(), "plot v(1) v(2)");
    const double picture = now_ms() - start;
    GraphView* view = window->view();

    std::printf("points %d, curves 2, view %d x %d, first picture %.1f ms\n", kPoints,
                view->width(), view->height(), picture);
    long runs = -1;
    cursor_drag(main, view, &runs).print("cursor drag, move to repainted view:");
    std::printf("  lines run by the drag: %ld\n", runs);
    locked_read_out(main, view).print("lock to plot, move to painted box:");
    Times fill, filter[5];
    int left = 0;
    browser(&fill, filter, &left);
    std::printf("signal browser, %d vectors:\n", kVectors);
    fill.print("  fill the dock:");
    for (int f = 0; f < 5; f++) {
        const std::string what = std::string("  filter \"") + kFilters[f] + "\":";
        filter[f].print(what.c_str());
    }
    std::printf("  left after the pattern: %d; boxes %d\n", left, ui.boxes);
    return 0;
}
