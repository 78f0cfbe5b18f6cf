// Runs under automatic reload (offscreen): an 80 MB binary rawfile (time and three signals of
// 2,500,000 points) shown whole in the main window with "Reload automatically" on is rewritten
// ten times; each reload is a run of the file and at most the cap (5 by default) are kept.
// Prints the resident memory after each reload in runs' worth (what the first load and its
// picture added); the target is at most 6. The file is deleted at the end.
//
// usage: gui_runs_memory_bench [DIR] [CAP]   (DIR for the rawfile; default a folder in /tmp)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_interaction.h"
#include "bench_timing.h"
#include "big_rawfile.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/runs_dock.h"
#include "session.h"
#include "vectors/vectors.h"

using bench::now_ms;
using bench::NullInteraction;

namespace {

constexpr std::uint64_t kPoints = 2500000;
constexpr int kVectors = 4;
constexpr int kReloads = 10;

// Resident memory of this process in MB, from /proc.
double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const std::string path = QDir(dir).filePath(QStringLiteral("runs.raw")).toStdString();
    if (!bench::write_big_rawfile(path, kPoints, kVectors)) {
        std::printf("could not write %s\n", path.c_str());
        return 1;
    }
    Session session;
    NullInteraction ui;
    MainWindow main(session, ui);
    main.resize(1049, 820);
    main.show();
    main.start_interpreter();
    if (argc > 2) main.set_runs_kept(std::atoi(argv[2]));
    QApplication::processEvents();
    const double before = resident_mb();
    const QString file = QString::fromStdString(path);
    if (!main.load_database(file)) {
        std::printf("the rawfile did not load\n");
        return 1;
    }
    main.store_command(main.main_record(), "plot v(1) v(2) v(3)");
    QApplication::processEvents();
    const double one_run = resident_mb() - before;
    std::printf("%llu points x %d vectors (%.0f MB file), runs kept per file: %d\n",
                static_cast<unsigned long long>(kPoints), kVectors, kPoints * kVectors * 8 / 1e6,
                main.runs_kept());
    std::printf("resident before the load %.0f MB; one run (load and picture) %.0f MB\n", before,
                one_run);
    main.action(MenuId::ReloadAutomatically)->setChecked(true);
    double worst = 0;
    for (int i = 1; i <= kReloads; i++) {
        const std::uint64_t serial = session.vec.plot_serials;
        const long runs = main.picture_runs();
        bench::write_big_rawfile(path, kPoints, kVectors);
        const double written = now_ms();
        while ((session.vec.plot_serials == serial || main.picture_runs() <= runs) &&
               now_ms() - written < 20000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double grown = resident_mb() - before;
        worst = std::max(worst, grown);
        std::printf("reload %2d: %5.0f ms, %zu plots, resident +%.0f MB = %.2f runs\n", i,
                    now_ms() - written, session.vec.plot_list.size(), grown,
                    one_run > 0 ? grown / one_run : 0.0);
    }
    std::printf("worst %.2f runs' worth (target at most 6)\n", one_run > 0 ? worst / one_run : 0.0);
    std::remove(path.c_str());
    return ui.boxes == 0 ? 0 : 1;
}
