// Window program speed (offscreen): the repaint after a rubber-band zoom of a 1,000,000- and a
// 10,000,000-point transient in a 1049 x 787 window; an expose and a band move, which only
// blit the cached picture (the command runs are counted: none); from loading a 1,000,000-point
// rawfile with a plot line to the first picture, in the window and as a whole program; and
// the resident memory after 1,000 repaints of one window against after the first.
//
// usage: window_bench [DIR]   (DIR for the rawfile; default a fresh folder in /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "frontend/graph_view.h"
#include "frontend/interaction.h"
#include "frontend/main_window.h"
#include "frontend/plot_window.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

extern char** environ;

using bench::best_of;
using bench::now_ms;

namespace {

constexpr int kRepeat = 5;

// Answers every box at once; counts them, so a run that reported something shows it.
class NullInteraction : public Interaction {
  public:
    int boxes = 0;
    void message(QWidget*, BoxIcon, const QString&, const QString& text) override {
        if (boxes++ < 3) std::fprintf(stderr, "box: %s\n", qPrintable(text.left(200)));
    }
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> prompt(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> open_file(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    bool print_dialog(QWidget*, QPrinter&) override { return false; }
    std::optional<QFont> choose_font(QWidget*, const QFont&) override { return std::nullopt; }
    int exec(QDialog&) override { return 0; }
};

// A transient of `points` points: time and noisy sines v(1), v(2), ...
std::unique_ptr<Plot> make_transient(int points, int vectors) {
    auto p = std::make_unique<Plot>();
    p->title = "benchmark";
    p->date = "Sat Aug 16 10:55:15  1986";
    p->analysis_name = "Transient Analysis";
    for (int k = vectors - 1; k >= 0; k--) {  // list order is the reverse of storage
        auto v = std::make_unique<Vector>();
        v->name = k == 0 ? "time" : "v(" + std::to_string(k) + ")";
        v->type = k == 0 ? 1 : 3;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->length = points;
        v->real_data.resize(static_cast<std::size_t>(points));
        for (int i = 0; i < points; i++)
            v->real_data[i] =
                k == 0 ? i * 1e-9 : std::sin(i * 1e-5 * k) * k + 0.05 * std::sin(i * 0.9);
        v->plot = p.get();
        p->vectors.push_back(std::move(v));
    }
    p->scale = p->vectors.back().get();
    return p;
}

long resident_kb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    long pages = 0, resident = 0;
    if (std::sscanf(f.readAll().constData(), "%ld %ld", &pages, &resident) != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One plot window of 1049 x 787 showing v(1) of a fresh transient of `points` points.
struct Bench {
    Session session;
    NullInteraction ui;
    MainWindow main{session, ui};
    PlotWindow* window = nullptr;
    GraphView* view = nullptr;

    explicit Bench(int points) {
        main.start_interpreter();
        session.vec.reloading = true;
        plot_register(session, make_transient(points, 2));
        main.new_plot_window();
        window = main.plot_windows().back();
        window->resize(1049, 787);
        QApplication::processEvents();
        main.store_command(window->record(), "plot v(1)");
        view = window->view();
    }
};

// The repaint a band from (300, 200) to (700, 600) starts, from the whole graph each time.
double zoom_repaint(int points) {
    Bench b(points);
    GraphWindow& g = b.window->record().graph;
    double best = 1e300;
    for (int i = 0; i < kRepeat; i++) {
        g.zoomed = false;
        b.main.repaint(b.window->record());
        const double t = now_ms();
        b.main.zoom(*b.view, QPoint(300, 200), QPoint(700, 600));
        best = std::min(best, now_ms() - t);
    }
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

std::string own_folder(const char* argv0) {
    std::string self = argv0;
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    if (argc > 1) {
        dir = argv[1];
    } else {
        char pattern[] = "/tmp/window_bench.XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        dir = pattern;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", dir.c_str());
    int qt_argc = 1;
    QApplication app(qt_argc, argv);

    std::printf("repaint after a zoom, 1049 x 787 plot window (best of %d)\n", kRepeat);
    std::printf("  1,000,000 points   %8.1f ms   (target under 30 ms)\n", zoom_repaint(1000000));
    std::printf("  10,000,000 points  %8.1f ms   (target under 300 ms)\n", zoom_repaint(10000000));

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
        std::unique_ptr<Plot> p = make_transient(1000000, 10);
        raw_write(s, raw, p.get(), false, true);
    }
    std::printf("1,000,000-point rawfile of 10 vectors (80 MB), plot v(1), to the first picture\n");
    const double load = load_to_picture(raw);
    std::printf("  main window made, Load Database, plot line, picture   %8.1f ms\n", load);
    const double startup = program_to_picture(own_folder(argv[0]) + "/marvik32", dir);
    std::printf("  marvik32 process start to its first picture, no data  %8.1f ms%s\n", startup,
                traced_limits(dir).empty() ? "  (no picture made)" : "");
    std::printf(
        "  the two together                                      %8.1f ms   (target under "
        "400 ms)\n",
        load + startup);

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
