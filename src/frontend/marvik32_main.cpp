// marvik32: the window program. Starts the interpreter behind the main window, loads the
// rawfile named on the command line, stores the -c line as the main window's command line and
// opens the session --session names.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/actions/session_actions.h"
#include "frontend/routing/qt_interaction.h"
#include "frontend/windows/main_window.h"
#include "graphics/device.h"
#include "interp/interp.h"
#include "interp/startup.h"
#include "marvik32_usage.h"
#include "session.h"
#include "util/memory.h"

namespace {

constexpr const char* kUsage = kMarvik32Usage;

bool has_arg(int argc, char** argv, const char* a) {
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], a) == 0) return true;
    return false;
}

bool display_available(int argc, char** argv) {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(var);
        if (v && *v) return true;
    }
    return has_arg(argc, argv, "-platform");
}

}  // namespace

int main(int argc, char** argv) {
    mem_install_terminate_handler();
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-c") == 0 || std::strcmp(argv[i], "--session") == 0) {
            i++;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("marvik32 3e2\n", stdout);
            return 0;
        }
    }
    if (!display_available(argc, argv)) {
        std::fputs("marvik32: no display (DISPLAY is not set); use marvik in a terminal\n", stderr);
        return 1;
    }
    // Qt takes -session and --session for the desktop's session manager and hides them from
    // arguments(): ours is taken out before Qt sees it.
    QString session_file;
    std::vector<char*> qt_argv;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && std::strcmp(argv[i], "--session") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "marvik32: option --session needs a file\n%s", kUsage);
                return 2;
            }
            session_file = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        qt_argv.push_back(argv[i]);
    }
    int qt_argc = static_cast<int>(qt_argv.size());
    qt_argv.push_back(nullptr);
    QCoreApplication::setApplicationName(QStringLiteral("MARVIK32"));
    QApplication app(qt_argc, qt_argv.data());
    std::setlocale(LC_NUMERIC, "C");

    std::vector<std::string> lines;
    QString rawfile;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); i++) {
        if (args[i] == QStringLiteral("-c")) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "marvik32: option -c needs an argument\n%s", kUsage);
                return 2;
            }
            lines.push_back(args[++i].toStdString());
        } else if (args[i].startsWith('-')) {
            std::fprintf(stderr, "marvik32: unknown option %s\n%s", qPrintable(args[i]), kUsage);
            return 2;
        } else if (rawfile.isEmpty()) {
            rawfile = args[i];
        } else {
            std::fprintf(stderr, "marvik32: one rawfile at most\n%s", kUsage);
            return 2;
        }
    }

    Session session;
    QtInteraction interaction;
    MainWindow window(session, interaction);
    window.remember_settings();
    window.show();
    window.start_interpreter();
    if (!rawfile.isEmpty()) window.load_database(rawfile);
    // Every line but the last runs once, as typed; the last is the main window's own.
    for (std::size_t i = 0; i + 1 < lines.size(); i++) window.run_line_now(lines[i]);
    if (!lines.empty()) window.store_command(window.main_record(), lines.back());
    if (!session_file.isEmpty()) session_open_from(window, session_file);
    int status = app.exec();
    // The terminal program's goodbye line has no place here: after the last window it would
    // come up as a box of its own.
    DevClose(session);
    return status;
}
