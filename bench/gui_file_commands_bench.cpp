// The window program's file commands under load: Print of a 1,000,000-point graph to a PDF
// file (time and size), Copy of the same graph (size on the clipboard), and Create Last &
// Re-execute with a slow fake simulator (the longest stall of the event loop while it runs).
//
// usage: gui_file_commands_bench [DIR]   (DIR for the files; default a fresh folder in /tmp)
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "bench_timing.h"
#include "frontend/actions/dialog_actions.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "session.h"

namespace {

// Answers every dialog at once: files from a queue, the print dialog accepted, the program's
// own dialogs run for real (the simulator's progress box closes itself).
class BenchInteraction : public Interaction {
  public:
    void message(QWidget*, BoxIcon, const QString&, const QString& text) override {
        std::printf("  box: %s\n", qPrintable(text.left(120)));
    }
    bool question(QWidget*, const QString&, const QString&) override { return true; }
    std::optional<QString> prompt(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> open_file(QWidget*, const FileDialogRequest&) override {
        if (files.empty()) return std::nullopt;
        QString f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<QString> save_file(QWidget* w, const FileDialogRequest& r) override {
        return open_file(w, r);
    }
    bool print_dialog(QWidget*, QPrinter&) override { return true; }
    std::optional<QFont> choose_font(QWidget*, const QFont&) override { return std::nullopt; }
    int exec(QDialog& dialog) override { return dialog.exec(); }

    std::deque<QString> files;
};

void write_file(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

QByteArray tran_rawfile(int n, double freq) {
    QByteArray t =
        "Title: bench\nDate: Sat Aug 16 10:55:15  1986\nPlotname: Transient Analysis\n"
        "Flags: real\nNo. Variables: 2\nNo. Points: " +
        QByteArray::number(n) + "\nVariables:\n\t0\ttime\ttime\n\t1\tv(out)\tvoltage\nValues:\n";
    char buf[120];
    for (int i = 0; i < n; i++) {
        double x = 2.0 / freq * i / (n - 1);
        std::snprintf(buf, sizeof buf, "%d\t%.9e\n\t%.9e\n", i, x, std::sin(2 * M_PI * freq * x));
        t += buf;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir =
        argc > 1
            ? QString::fromLocal8Bit(argv[1])
            : QDir::temp().filePath(
                  QStringLiteral("marvik-gui-bench-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(dir);
    QDir::setCurrent(dir);

    Session session;
    BenchInteraction ui;
    MainWindow window(session, ui);
    window.resize(1049, 787);
    window.show();
    window.start_interpreter();
    const QString db = QDir(dir).filePath("run.raw");
    write_file(db, tran_rawfile(2001, 1000));
    ui.files.push_back(db);
    action_load_database(window);

    // Print and Copy of a million points.
    window.run_line_now("let t = vector(1000000)");
    window.store_command(window.main_record(), "plot sin(t/1000) vs t");
    QCoreApplication::processEvents();
    const QString pdf = QDir(dir).filePath("Korva Plot.pdf");
    const double print_ms = bench::best_of(3, [&] { action_print(window); });
    std::printf("Print of 1,000,000 points to PDF (best of 3)\n");
    std::printf("  time %8.1f ms   (target under 1000 ms)\n", print_ms);
    std::printf("  file %8.1f KB   (target under 2048 KB)\n", QFileInfo(pdf).size() / 1024.0);
    const double copy_ms = bench::best_of(3, [&] { action_copy(window); });
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    std::printf("Copy of 1,000,000 points (best of 3)\n");
    std::printf("  time %8.1f ms\n", copy_ms);
    std::printf("  SVG  %8.1f KB, PNG %8.1f KB\n", mime->data("image/svg+xml").size() / 1024.0,
                mime->data("image/png").size() / 1024.0);

    // Create Last with a simulator that talks for about 1.5 s before writing its results.
    const QString sim = QDir(dir).filePath("slow-korva");
    write_file(QDir(dir).filePath("known.raw"), tran_rawfile(2001, 2000));
    write_file(sim,
               "#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do\n"
               "  echo \"step $i of the slow simulator\"; sleep 0.1\ndone\n"
               "cp \"$(dirname \"$0\")/known.raw\" \"$3\"\n");
    QFile::setPermissions(sim,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("KORVA_SIMULATOR", sim.toLocal8Bit());
    window.store_command(window.main_record(), "plot v(out)");
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    qint64 last = -1, longest = 0, ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
        ticks++;
        window.main_view()->update();  // a paint asked for during the run is served
    });
    const size_t plots_before = session.vec.plot_list.size();
    clock.start();
    tick.start();
    action_create_last_and_reexecute(window);
    tick.stop();
    const double total = clock.elapsed();
    std::printf("Create Last & Re-execute with a 1.5 s simulator\n");
    std::printf("  run and reload  %8.1f ms, %lld timer ticks served\n", total,
                static_cast<long long>(ticks));
    std::printf("  longest stall   %8lld ms   (target under 100 ms)\n",
                static_cast<long long>(longest));
    std::printf("  reloaded        %s\n",
                session.vec.plot_list.size() == plots_before + 1 ? "yes" : "NO");
    std::printf("files in %s\n", qPrintable(dir));
    return 0;
}
