// Window program speed (offscreen): the repaint after a rubber-band zoom of a 1,000,000- and a
// 10,000,000-point transient in a 1049 x 787 window; an expose and a band move, which only
// blit the cached picture (the command runs are counted: none); from loading a 1,000,000-point
// rawfile with a plot line to the first picture, in the window and as a whole program; and
// the resident memory after 1,000 repaints of one window against after the first.
//
// usage: window_bench [DIR]   (DIR for the rawfile; default a fresh folder in /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_interaction.h"
#include "bench_timing.h"
#include "big_rawfile.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

extern char** environ;

using bench::best_of;
using bench::now_ms;
using bench::NullInteraction;

namespace {

constexpr int kRepeat = 5;

long resident_kb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    long pages = 0, resident = 0;
    if (std::sscanf(f.readAll().constData(), "%ld %ld", &pages, &resident) != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One plot window of 1049 x 787 showing a line on v(1) of a fresh transient of `points`
// points; first_ms: from the line stored to its first picture.
struct Bench {
    Session session;
    NullInteraction ui;
    MainWindow main{session, ui};
    PlotWindow* window = nullptr;
    GraphView* view = nullptr;

    double first_ms = 0;

    explicit Bench(int points, const char* line = "plot v(1)") {
        main.start_interpreter();
        session.vec.reloading = true;
        plot_register(session, bench::make_noisy_transient(points, 2));
        main.new_plot_window();
        window = main.plot_windows().back();
        window->resize(1049, 787);
        QApplication::processEvents();
        first_ms = now_ms();
        main.store_command(window->record(), line);
        first_ms = now_ms() - first_ms;
        view = window->view();
    }
};

void send_key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A wheel notch at the view's middle, a second after the one before (a step of its own).
void send_wheel(GraphView* v, int delta, quint64* ms) {
    const QPoint at(v->width() / 2, v->height() / 2);
    QWheelEvent e(QPointF(at), QPointF(v->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    *ms += 1000;
    e.setTimestamp(*ms);
    QApplication::sendEvent(v, &e);
}

// The repaints of one window as the view changes: a band zoom from the whole graph, a pan
// of the zoomed view and a wheel notch, each the best of kRepeat, and the line runs they took.
void view_repaints(int points, const char* line) {
    Bench b(points, line);
    WindowRecord& r = b.window->record();
    GraphWindow& g = r.graph;
    const long runs = r.line_runs;
    const double zoom = best_of(
        kRepeat,
        [&] {
            g.zoomed = false;
            b.main.repaint(r);
        },
        [&] { b.main.zoom(*b.view, QPoint(300, 200), QPoint(700, 600)); });
    int side = 0;
    const double pan =
        best_of(kRepeat, [&] { send_key(b.view, ++side % 2 ? Qt::Key_Right : Qt::Key_Left); });
    quint64 ms = 0;
    int notch = 0;
    const double wheel =
        best_of(kRepeat, [&] { send_wheel(b.view, ++notch % 2 ? 120 : -120, &ms); });
    std::printf(
        "  %11d points %-16s first picture %8.1f ms, zoom %7.2f ms, pan %7.2f ms, "
        "wheel %7.2f ms, line runs after the first %ld%s\n",
        points, line, b.first_ms, zoom, pan, wheel, r.line_runs - runs,
        g.zoomed ? "" : "  (not zoomed)");
}

// The repaint a band from (300, 200) to (700, 600) starts, from the whole graph each time.
double zoom_repaint(int points) {
    Bench b(points);
    GraphWindow& g = b.window->record().graph;
    const double best = best_of(
        kRepeat,
        [&] {
            g.zoomed = false;
            b.main.repaint(b.window->record());
        },
        [&] { b.main.zoom(*b.view, QPoint(300, 200), QPoint(700, 600)); });
    if (!g.zoomed) std::printf("  (the band did not zoom)\n");
    return best;
}

void send_mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// An expose and a band move (each a synchronous paint of the view), and the line runs they
// caused.
void blits(int points, double* expose, double* band, long* runs) {
    Bench b(points);
    const long before = b.main.picture_runs();
    *expose = best_of(20, [&] { b.view->repaint(); });
    send_mouse(b.view, QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    *band = best_of(20, [&] {
        step++;
        send_mouse(b.view, QEvent::MouseMove, QPoint(300 + step, 300 + step), Qt::NoButton,
                   Qt::LeftButton);
        b.view->repaint();
    });
    *runs = b.main.picture_runs() - before;
    send_mouse(b.view, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton, Qt::NoButton);
}

// Load Database of the rawfile and the Command dialog's OK with a plot line, to the picture.
double load_to_picture(const std::string& raw) {
    return best_of(3, [&] {
        Session session;
        NullInteraction ui;
        MainWindow main(session, ui);
        main.show();
        main.start_interpreter();
        main.load_database(QString::fromStdString(raw));
        main.store_command(main.main_record(), "plot v(1)");
        if (main.main_view()->picture().isNull()) std::printf("  (no picture)\n");
    });
}

// The program's own start-up: started offscreen with a plot line and no rawfile, until its
// first picture has been made (it writes the shown limits then). With a rawfile the load's
// report box comes first and waits for its OK, so the load itself is timed in the window above.
double program_to_picture(const std::string& prog, const std::string& dir) {
    const std::string trace = dir + "/limits";
    return best_of(3, [&] {
        std::remove(trace.c_str());
        std::vector<std::string> args = {prog, "-platform", "offscreen", "-c", "plot v(1)"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("MARVIK32_SHOWN_LIMITS", trace.c_str(), 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return;
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("MARVIK32_SHOWN_LIMITS");
        const double start = now_ms();
        while (!QFile::exists(QString::fromStdString(trace)) && now_ms() - start < 20000)
            usleep(1000);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    });
}

// The limits the program's first picture was drawn with ("" when none was made).
std::string traced_limits(const std::string& dir) {
    QFile f(QString::fromStdString(dir + "/limits"));
    if (!f.open(QIODevice::ReadOnly)) return "";
    return f.readLine().trimmed().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = bench::work_dir(argc, argv, "window_bench");
    if (dir.empty()) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", dir.c_str());
    int qt_argc = 1;
    QApplication app(qt_argc, argv);

    std::printf("repaint after a zoom, 1049 x 787 plot window (best of %d)\n", kRepeat);
    std::printf("  1,000,000 points   %8.1f ms   (target under 30 ms)\n", zoom_repaint(1000000));
    std::printf("  10,000,000 points  %8.1f ms   (target under 300 ms)\n", zoom_repaint(10000000));
    std::printf(
        "repaints as the view changes (best of %d; target under 16 ms at 100,000,000 "
        "points on linear axes)\n",
        kRepeat);
    view_repaints(10000000, "plot v(1)");
    if (!std::getenv("WINDOW_BENCH_NO_100M")) view_repaints(100000000, "plot v(1)");
    // Log axes and charts keep the walk over every point (time starts at 0: its log axis
    // begins at the first positive time).
    view_repaints(10000000, "plot v(1) xlog");
    view_repaints(10000000, "plot v(1) polar");
    view_repaints(10000000, "plot v(1) smith");

    std::printf("expose and band move (best of 20; target under 5 ms, no line runs)\n");
    for (int points : {1000000, 10000000}) {
        double expose = 0, band = 0;
        long runs = 0;
        blits(points, &expose, &band, &runs);
        std::printf("  %8d points: expose %6.2f ms, band move %6.2f ms, line runs %ld\n", points,
                    expose, band, runs);
    }

    std::string raw = dir + "/big.raw";
    {
        Session s;
        std::unique_ptr<Plot> p = bench::make_noisy_transient(1000000, 10);
        raw_write(s, raw, p.get(), false, true);
    }
    std::printf("1,000,000-point rawfile of 10 vectors (80 MB), plot v(1), to the first picture\n");
    const double load = load_to_picture(raw);
    std::printf("  main window made, Load Database, plot line, picture   %8.1f ms\n", load);
    const double startup = program_to_picture(bench::own_folder(argv[0]) + "/marvik32", dir);
    std::printf("  marvik32 process start to its first picture, no data  %8.1f ms%s\n", startup,
                traced_limits(dir).empty() ? "  (no picture made)" : "");
    std::printf(
        "  the two together                                      %8.1f ms   (target under "
        "400 ms)\n",
        load + startup);
    std::remove(raw.c_str());

    // The 1.6 GB file of 100,000,000 points (time and v(1)), written here and removed after.
    struct statvfs disk {};
    const bool room =
        statvfs(dir.c_str(), &disk) == 0 &&
        static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize) > 12e9;
    if (!std::getenv("WINDOW_BENCH_NO_100M") && room &&
        bench::write_big_rawfile(raw, 100000000, 2)) {
        std::printf(
            "100,000,000-point rawfile of 2 vectors (1.6 GB), plot v(1), to the first picture\n");
        const double big = load_to_picture(raw);
        std::printf("  main window made, Load Database, plot line, picture   %8.1f ms\n", big);
        std::printf(
            "  with the process start above                          %8.1f ms   (target under "
            "1500 ms)\n",
            big + startup);
        std::remove(raw.c_str());
    }

    {
        Bench b(1000000);
        b.main.repaint(b.window->record());
        const long first = resident_kb();
        for (int i = 0; i < 1000; i++) b.main.repaint(b.window->record());
        const long after = resident_kb();
        for (int i = 0; i < 1000; i++) b.main.repaint(b.window->record());
        const long later = resident_kb();
        std::printf(
            "resident memory, 1,000,000-point window: after the first repaint %ld KiB, "
            "after 1,000 more %ld KiB (%+ld KiB), after 2,000 more %ld KiB (%+ld KiB)\n",
            first, after, after - first, later, later - first);
    }
    std::printf("files in %s\n", dir.c_str());
    return 0;
}
