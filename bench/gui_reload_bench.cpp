// Reload on change (offscreen): a 1,000,000-point binary rawfile is rewritten on disk while the
// main window and two plot windows show it with "Reload automatically" on; the time from the
// writer closing the file (in place) or renaming it over the old one until all three windows
// have drawn the new data.
//
// usage: gui_reload_bench [DIR]   (DIR for the rawfile; default a fresh folder in /tmp)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_interaction.h"
#include "bench_timing.h"
#include "frontend/actions/file_actions.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "vectors/vectors.h"

using bench::now_ms;
using bench::NullInteraction;

namespace {

constexpr int kPoints = 1000000;
constexpr int kRepeat = 5;

// Writes a transient of kPoints points (time, v(1), v(2)) with the given phase as a binary
// rawfile, through a session of its own (the writer is another program).
void write_rawfile(const std::string& path, double phase) {
    Session s;
    s.vec.reloading = true;
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "Transient Analysis";
    for (int k = 2; k >= 0; k--) {
        auto v = std::make_unique<Vector>();
        v->name = k == 0 ? "time" : "v(" + std::to_string(k) + ")";
        v->type = k == 0 ? 1 : 3;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data.resize(kPoints);
        for (int i = 0; i < kPoints; i++)
            v->real_data.edit()[i] = k == 0 ? i * 1e-9 : std::sin(i * 1e-5 * k + phase) * k;
        v->plot = p.get();
        p->vectors.push_back(std::move(v));
    }
    p->scale = p->vectors.back().get();
    Plot* plot = plot_register(s, std::move(p));
    raw_write(s, path, plot, false, true);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString path = QDir(dir).filePath(QStringLiteral("reload.raw"));
    write_rawfile(path.toStdString(), 0);

    Session session;
    NullInteraction ui;
    MainWindow main(session, ui);
    main.resize(1049, 820);
    main.show();
    main.start_interpreter();
    if (!main.load_database(path)) {
        std::printf("the rawfile did not load\n");
        return 1;
    }
    main.store_command(main.main_record(), "plot v(1)");
    for (const char* line : {"plot v(2)", "plot v(1) v(2)"}) {
        main.new_plot_window();
        PlotWindow* w = main.plot_windows().back();
        w->resize(1049, 787);
        QApplication::processEvents();
        main.store_command(w->record(), line);
    }
    main.action(MenuId::ReloadAutomatically)->setChecked(true);
    QApplication::processEvents();

    // The reload alone, as Reload & Re-execute does it, for comparison.
    const double reload_alone = bench::best_of(3, [&] { reload_database(main, path); });
    std::printf("reload and three repaints alone: %.1f ms\n", reload_alone);
    session.vec.reloading = true;
    const double load_alone = bench::best_of(3, [&] { main.load_database(path); });
    session.vec.reloading = false;
    const double paints = bench::best_of(3, [&] {
        for (WindowRecord* r : window_records(main)) main.repaint(*r);
    });
    std::printf("  of which the load %.1f ms, the three repaints %.1f ms\n", load_alone, paints);
    std::printf("reload on change, %d points, three windows (settle %d ms)\n", kPoints,
                ReloadWatcher::kSettleMs);
    for (bool by_rename : {false, true}) {
        std::vector<double> times;
        for (int i = 0; i < kRepeat; i++) {
            const long runs = main.picture_runs();
            const std::size_t plots = session.vec.plot_list.size();
            double closed = 0;
            if (by_rename) {
                const std::string next = path.toStdString() + ".new";
                write_rawfile(next, i + 1);
                std::rename(next.c_str(), path.toStdString().c_str());
                closed = now_ms();
            } else {
                write_rawfile(path.toStdString(), i + 1);
                closed = now_ms();
            }
            // Until the new plot is in and every window has drawn it.
            while ((session.vec.plot_list.size() == plots || main.picture_runs() < runs + 3) &&
                   now_ms() - closed < 5000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const double t = now_ms() - closed;
            if (main.picture_runs() < runs + 3) std::printf("  (not reloaded within 5 s)\n");
            times.push_back(t);
            // The old plots go, as a user would clear them; the bench measures one reload each.
            QApplication::processEvents();
        }
        std::printf("  %-8s median %7.1f ms  worst %7.1f ms  (target 300 ms)\n",
                    by_rename ? "rename" : "in place", median(times),
                    *std::max_element(times.begin(), times.end()));
    }
    return ui.boxes == 0 ? 0 : 1;
}
