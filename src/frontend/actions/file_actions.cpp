// The file commands: choosing and loading a database, running the simulator and reloading
// its results, saving as a text rawfile, printing and copying the current graph.
#include "frontend/actions/file_actions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgGenerator>

#include "frontend/actions/dialog_actions.h"
#include "frontend/dialogs/common_dialog_error.h"
#include "frontend/dialogs/dialog_memory.h"
#include "frontend/routing/interaction.h"
#include "frontend/routing/simulator.h"
#include "frontend/windows/app_context.h"
#include "frontend/windows/main_window.h"
#include "pictures/painter_surface.h"
#include "session.h"
#include "vectors/vector_commands.h"

namespace {

// The wait cursor for as long as the object lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void plain_box(AppContext& app, const QString& text) {
    app.interaction().message(app.main_widget(), BoxIcon::None, QString(), text);
}

void error_box(AppContext& app, const QString& title, const QString& text) {
    app.interaction().message(app.main_widget(), BoxIcon::Error, title, text);
}

void cannot_start_simulator(AppContext& app) {
    error_box(app, QStringLiteral("Couldn't dreate process"), QStringLiteral("Error"));
}

// Opens the file for reading only and reads its first bytes: a rawfile the user may not
// write to (another user's results, a read-only mount) loads all the same.
bool check_database(AppContext& app, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        plain_box(app, QStringLiteral("File open failed."));
        return false;
    }
    char head[80];
    const qint64 n = file.read(head, sizeof head);
    if (n <= 0) {
        plain_box(app, QStringLiteral("Zero bytes read."));
        return false;
    }
    return true;
}

}  // namespace

void reload_database(AppContext& app, const QString& path) {
    Session& s = app.session();
    struct Kept {
        WindowRecord* record;
        GraphWindow graph;
        AnalysisChoice analysis;
    };
    std::vector<Kept> kept;
    for (WindowRecord* r : window_records(app)) {
        r->graph.flags.error_seen = false;
        kept.push_back({r, r->graph, r->analysis_choice});
    }
    {
        WaitCursor wait;
        s.vec.reloading = true;
        app.load_database(path);
        s.vec.reloading = false;
    }
    // The windows that show the file draw again on the new version of the plots they showed,
    // with the zoom they had; a window never drawn takes the newest plot of its analysis. The
    // windows showing other files are left alone.
    const std::string file = path.toStdString();
    for (const Kept& k : kept) {
        WindowRecord& r = *k.record;
        r.analysis_choice = k.analysis;
        r.graph.zoomed = k.graph.zoomed;
        r.graph.zoom_xlow = k.graph.zoom_xlow;
        r.graph.zoom_xhigh = k.graph.zoom_xhigh;
        r.graph.zoom_ylow = k.graph.zoom_ylow;
        r.graph.zoom_yhigh = k.graph.zoom_yhigh;
        const bool unbound = r.binding.serial == 0;
        if (!binding_follow_reload(s, r.binding, file) && !unbound) {
            r.graph.flags = k.graph.flags;
            continue;
        }
        r.graph.flags.run_on_paint = !r.command.empty();
        app.repaint(r);
    }
}

std::vector<WindowRecord*> window_records(AppContext& app) {
    WindowRecord& main = app.main_record();
    std::vector<WindowRecord*> out{&main};
    for (const auto& node : main.added) out.push_back(static_cast<WindowRecord*>(node.get()));
    return out;
}

QStringList load_database_filters() {
    // The first filter shows binary and text rawfiles whatever the case of their extension.
    return {QStringLiteral("Rawfiles (*.raw *.RAW *.bin *.BIN)"), QStringLiteral("All Files (*.*)"),
            QStringLiteral("Binary files (*.BIN *.bin)")};
}

QStringList circuit_filters() {
    return {QStringLiteral("Korva circuit files (*.CIR *.cir)"), QStringLiteral("All Files (*.*)")};
}

QStringList save_as_filters() {
    return {QStringLiteral("Korva ASCII files (*.TXT)"), QStringLiteral("All Files (*.*)"),
            QStringLiteral("Rawfiles (*.raw)")};
}

QString with_default_suffix(const QString& path, const QString& suffix) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.contains(QLatin1Char('.')) || QFileInfo::exists(path)) return path;
    return path + QLatin1Char('.') + suffix;
}

void action_load_database(AppContext& app) {
    FileDialogRequest request;
    request.title = QStringLiteral("Open a File");
    request.filters = load_database_filters();
    request.default_suffix = QStringLiteral("bin");
    std::optional<QString> chosen = app.interaction().open_file(app.main_widget(), request);
    // A cancelled dialog shows nothing and changes nothing: the window keeps its zoom and
    // picture, and the last database loaded stays the one Reload and Create Last use.
    if (!chosen || chosen->isEmpty()) return;
    load_chosen_database(app, with_default_suffix(*chosen, QStringLiteral("bin")));
}

bool load_chosen_database(AppContext& app, const QString& path) {
    WindowRecord& record = app.current_record();
    record.graph.zoomed = false;
    record.graph.flags.run_on_paint = false;
    DialogMemory& memory = dialog_memory(app);
    memory.database = DialogMemory::Database::NotChosen;
    if (!check_database(app, path)) {
        app.set_create_last_enabled(false);
        return false;
    }
    memory.database = DialogMemory::Database::Chosen;
    // Absolute: a later cd must not point Reload and Create Last at another folder's files.
    memory.database_path = QFileInfo(path).absoluteFilePath();
    WaitCursor wait;
    return app.load_database(path);
}

void action_reload_and_reexecute(AppContext& app) {
    const QString path = chosen_database(app);
    if (path.isEmpty()) {
        error_box(app, QStringLiteral("Error"),
                  QStringLiteral("The database file was not previously opened"));
        return;
    }
    reload_database(app, path);
}

void action_create_korva_database(AppContext& app) {
    FileDialogRequest request;
    request.title = QStringLiteral("Create Korva database from circuit");
    request.filters = circuit_filters();
    request.default_suffix = QStringLiteral("cir");
    std::optional<QString> chosen = app.interaction().open_file(app.main_widget(), request);
    if (!chosen || chosen->isEmpty()) return;
    const QString circuit = with_default_suffix(*chosen, QStringLiteral("cir"));
    const QString result = simulator_replace_extension(circuit, QStringLiteral(".bin"));
    // The run goes on beside the windows: its output goes to the message pane, a failure
    // says how it ended with its last lines, and a result written is loaded.
    const FileStamp before = file_stamp(result);
    QWidget* owner = app.main_widget();
    auto* run = new SimulatorRun(
        owner, simulator_program(), simulator_arguments(circuit, result),
        [&app](const std::string& text) { app.pane_message(MessageKind::Output, text); },
        [&app, before, result](bool ok, const std::string& failure) {
            if (!ok) {
                app.pane_message(MessageKind::Error, failure + "\n");
                error_box(app, QStringLiteral("Error"), QString::fromStdString(failure));
                return;
            }
            if (!file_rewritten(before, result)) {
                error_box(
                    app, QStringLiteral("Error"),
                    QStringLiteral("Error: the simulator wrote no new results to %1").arg(result));
                return;
            }
            load_chosen_database(app, result);
        });
    app.pane_message(MessageKind::Output, "Simulating " + circuit.toStdString() + "\n");
    if (!run->start()) {
        delete run;
        cannot_start_simulator(app);
    }
}

void action_create_last_and_reexecute(AppContext& app) {
    const QString database = chosen_database(app);
    if (database.isEmpty()) {
        app.set_create_last_enabled(false);
        error_box(app, QStringLiteral("Error"),
                  QStringLiteral("You must have previously executed the \"Load Database\" "
                                 "menu item"));
        return;
    }
    const QString circuit = simulator_replace_extension(database, QStringLiteral(".cir"));
    SimulatorDialog progress(app.main_widget(), simulator_program(),
                             simulator_arguments(circuit, database));
    const FileStamp before = file_stamp(database);
    if (!progress.start()) {
        cannot_start_simulator(app);
        return;
    }
    // The box runs the event loop while the simulator works: the windows stay live.
    app.interaction().exec(progress);
    if (progress.cancelled()) return;
    if (progress.crashed() || progress.exit_code() != 0) {
        const std::string failure =
            simulator_failure_text(progress.crashed(), progress.exit_code(), progress.tail());
        app.pane_message(MessageKind::Error, failure + "\n");
        error_box(app, QStringLiteral("Error"), QString::fromStdString(failure));
        return;
    }
    if (!file_rewritten(before, database)) {
        error_box(app, QStringLiteral("Error"),
                  QStringLiteral("Error: the simulator wrote no new results to %1").arg(database));
        return;
    }
    reload_database(app, database);
}

void action_save_as(AppContext& app) {
    FileDialogRequest request;
    request.title = QStringLiteral("Save to ASCII Korva database");
    request.filters = save_as_filters();
    request.default_suffix = QStringLiteral("txt");
    std::optional<QString> chosen = app.interaction().save_file(app.main_widget(), request);
    if (!chosen || chosen->isEmpty()) return;
    const QString path = with_default_suffix(*chosen, QStringLiteral("txt"));
    // The path is the write command's one word as it stands: blanks, "$", "!", "*", braces
    // and brackets in it name that very file.
    WaitCursor wait;
    app.run_command_now(cmd_write, WordList{Word(path.toStdString())});
}

void action_print(AppContext& app) {
    WindowRecord& record = app.current_record();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Korva Plot"));
    // The graph is wider than high: across the page unless the user turns it in the dialog.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: a PDF file, named absolutely (the dialog would take a relative name
        // from the home directory).
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(
            QDir::current().absoluteFilePath(QStringLiteral("Korva Plot.pdf")));
    }
    if (!app.interaction().print_dialog(app.main_widget(), printer)) return;
    const QString file = printer.outputFileName();
    const bool existed = !file.isEmpty() && QFileInfo::exists(file);
    if (!file.isEmpty()) {
        // Qt's printer says nothing when its file cannot be made; ask before drawing.
        QFile probe(file);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            plain_box(app, common_dialog_error_text(kPrintCreateIcFailure));
            return;
        }
    }
    WaitCursor wait;
    if (!app.draw_record(record, printer, true) && !file.isEmpty() && !existed) QFile::remove(file);
}

QSize copy_picture_size(AppContext& app) {
    int height = 768;
    if (auto* main = qobject_cast<MainWindow*>(app.main_widget())) height = main->logical_height();
    return {PainterSurface::kLogicalWidth, height + height / 40};
}

CopiedGraph copy_graph_pictures(AppContext& app, WindowRecord& record) {
    CopiedGraph out;
    const QSize size = copy_picture_size(app);
    // One run of the line, recorded, is played onto both pictures.
    QPicture picture;
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
    if (!app.draw_record(record, picture, false)) return out;
    out.drawn = true;

    QBuffer svg_buffer(&out.svg);
    svg_buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&svg_buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Korva Plot"));
    {
        QPainter painter(&svg);
        painter.drawPicture(0, 0, picture);
    }
    out.image = QImage(size, QImage::Format_RGB32);
    out.image.fill(Qt::white);
    {
        QPainter painter(&out.image);
        painter.drawPicture(0, 0, picture);
    }
    return out;
}

void action_copy(AppContext& app) {
    CopiedGraph graph;
    {
        WaitCursor wait;
        graph = copy_graph_pictures(app, app.current_record());
    }
    if (!graph.drawn) return;
    QByteArray png;
    QBuffer png_buffer(&png);
    png_buffer.open(QIODevice::WriteOnly);
    graph.image.save(&png_buffer, "PNG");
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), graph.svg);
    mime->setData(QStringLiteral("image/png"), png);
    mime->setImageData(graph.image);
    QGuiApplication::clipboard()->setMimeData(mime);
}
