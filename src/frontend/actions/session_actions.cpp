/*
 * Turns the open windows into a SessionFile and back. Saving gathers the loaded databases in load
 * order, the style, the main window and then the plot windows, and writes the text session_write
 * makes of them. Opening parses the text, loads the databases, closes the plot windows and only
 * then restores each window, because a window's binding is looked up among the loaded plots. A
 * plot is known across save and open by its source file and index; serials only settle order and
 * which of two equal matches is newer.
 */
#include "frontend/actions/session_actions.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <vector>

#include "frontend/records/panes.h"
#include "frontend/records/plot_binding.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

const QString kTitle = QStringLiteral("Session");

// True when the line names a plot made in the program (a spectrum, a run of let lines): no
// file brings it back, so a session does not keep the line.
bool names_made_plot(Session& s, const std::string& line) {
    // A made plot has an empty source_file. The match is on plain text: with a made plot named
    // sp1, a line holding "sp1." is not kept.
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
        if (p->source_file.empty() && line.find(p->short_name + ".") != std::string::npos)
            return true;
    return false;
}

SessionWindow capture_window(Session& s, WindowRecord& r, const QWidget& window, bool main) {
    SessionWindow w;
    w.main = main;
    const QRect g = window.geometry();
    w.geometry = SessionGeometry{g.x(), g.y(), g.width(), g.height()};
    w.analysis = r.analysis_choice;
    // A line that fails either test is left out: w.line stays empty, and restore_window then stops
    // after the cursors.
    if (line_is_plot_only(r.command) && !names_made_plot(s, r.command)) w.line = r.command;
    if (r.graph.zoomed)
        w.zoom = SessionZoom{r.graph.zoom_xlow, r.graph.zoom_xhigh, r.graph.zoom_ylow,
                             r.graph.zoom_yhigh};
    // Pane 0 is the window's own graph, whose zoom went into w.zoom, so extra_panes[0] is written
    // as pane 1. Panes without a zoom are left out.
    for (std::size_t i = 0; i < r.extra_panes.size(); i++) {
        const GraphWindow& p = r.extra_panes[i];
        if (p.zoomed)
            w.pane_zooms.push_back(
                {static_cast<int>(i) + 1, {p.zoom_xlow, p.zoom_xhigh, p.zoom_ylow, p.zoom_yhigh}});
    }
    w.cursors = r.cursors;
    // File and index are saved together or not at all, as plot_of_file needs both to find the plot
    // again.
    if (!r.binding.file.empty() && r.binding.index >= 0) {
        w.bound_file = r.binding.file;
        w.bound_index = r.binding.index;
    }
    return w;
}

// The plot of file at index, newest first: the one a reload made last.
Plot* plot_of_file(Session& s, const std::string& file, int index) {
    // With serials 3 and 7 for the same file and index, 7 wins. Null when nothing matches; the
    // plot stays owned by plot_list.
    Plot* found = nullptr;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
        if (p->source_file == file && p->source_index == index &&
            (!found || p->serial > found->serial))
            found = p.get();
    return found;
}

// Applies one saved window to a live one. The order counts: the binding is set before the line is
// stored, and the zooms come after it.
void restore_window(MainWindow& w, WindowRecord& r, QWidget& window, const SessionWindow& sw) {
    if (sw.geometry) {
        const SessionGeometry& g = *sw.geometry;
        window.setGeometry(g.x, g.y, g.width, g.height);
    }
    r.analysis_choice = sw.analysis;
    // The main window is reused, so its old binding is dropped first; otherwise it would stay tied
    // to the earlier plot when the session names none.
    r.binding = PlotBinding();
    Plot* bound =
        sw.bound_file.empty() ? nullptr : plot_of_file(w.session(), sw.bound_file, sw.bound_index);
    if (bound) r.binding = binding_to(*bound);
    r.cursors = sw.cursors;
    if (sw.line.empty()) return;
    if (!sw.bound_file.empty() && !bound) {
        // Its data is missing: the window keeps its line (a session saved again keeps it too)
        // but draws nothing rather than the same names of another file.
        r.command = sw.line;
        r.graph.flags.run_on_paint = false;
        return;
    }
    // The line first (a new line clears the zoom), then the zoom it was shown with.
    r.command.clear();
    w.store_command(r, sw.line);
    if (sw.zoom) {
        r.graph.zoomed = true;
        r.graph.zoom_xlow = sw.zoom->xlow;
        r.graph.zoom_xhigh = sw.zoom->xhigh;
        r.graph.zoom_ylow = sw.zoom->ylow;
        r.graph.zoom_yhigh = sw.zoom->yhigh;
    }
    for (const SessionPaneZoom& pz : sw.pane_zooms) {
        // The pane number comes from the file, so it is checked against the panes the window has
        // now that its line is stored: with a count of 2, only pane 1 passes.
        if (pz.pane < 1 || pz.pane >= pane_count(r)) continue;
        GraphWindow& g = pane_graph(r, pz.pane);
        g.zoomed = true;
        g.zoom_xlow = pz.zoom.xlow;
        g.zoom_xhigh = pz.zoom.xhigh;
        g.zoom_ylow = pz.zoom.ylow;
        g.zoom_yhigh = pz.zoom.yhigh;
    }
    // The zooms were set behind store_command's back, so the window is painted again with them.
    w.repaint(r);
}

// Loads the session's databases; yields the ones that are missing or did not load.
QStringList load_files(MainWindow& w, const std::vector<std::string>& files) {
    QStringList missing;
    for (const std::string& f : files) {
        const QString path = QString::fromStdString(f);
        // isFile also turns down a directory. One missing file does not stop the others from
        // loading.
        if (!QFileInfo(path).isFile()) {
            w.pane_message(MessageKind::Error,
                           "Error: session: " + f + " is missing; its windows stay empty\n");
            missing << path;
            continue;
        }
        if (!w.load_database(path)) missing << path;
    }
    return missing;
}

}  // namespace

SessionFile session_capture(MainWindow& w) {
    SessionFile s;
    // The databases in the order they were first loaded, each once.
    std::vector<const Plot*> plots;
    for (const std::unique_ptr<Plot>& p : w.session().vec.plot_list)
        if (!p->source_file.empty()) plots.push_back(p.get());
    std::sort(plots.begin(), plots.end(),
              [](const Plot* a, const Plot* b) { return a->serial < b->serial; });
    // A database can give several plots, and its first one decides its place: serials 1 from a, 2
    // from b and 3 from a yield a, b. New files beyond kMaxSessionFiles are left out.
    for (const Plot* p : plots)
        if (std::find(s.files.begin(), s.files.end(), p->source_file) == s.files.end() &&
            s.files.size() < kMaxSessionFiles)
            s.files.push_back(p->source_file);
    s.modern = w.modern_style();
    // Pushed before the loop and counted in kMaxSessionWindows, so the cut falls on plot windows.
    s.windows.push_back(capture_window(w.session(), w.main_record(), w, true));
    for (PlotWindow* p : w.plot_windows())
        if (s.windows.size() < kMaxSessionWindows)
            s.windows.push_back(capture_window(w.session(), p->record(), *p, false));
    return s;
}

bool session_save_to(MainWindow& w, const QString& path) {
    const std::string text = session_write(session_capture(w));
    QFile file(path);
    // The flush belongs to the test because QFile buffers: a full disk may show only when the
    // buffer is written out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.flush()) {
        w.interaction().message(
            &w, BoxIcon::Error, kTitle,
            QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString()));
        return false;
    }
    w.pane_message(MessageKind::Output, "Session saved in " + path.toStdString() + "\n");
    return true;
}

bool session_open_from(MainWindow& w, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        w.interaction().message(
            &w, BoxIcon::Error, kTitle,
            QStringLiteral("Couldn't open %1: %2").arg(path, file.errorString()));
        return false;
    }
    // One byte more than a session may hold tells a file that is too large.
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxSessionBytes) + 1);
    // The view carries its own length and points into bytes, which has to live until the read is
    // done.
    const SessionRead read = session_read(std::string_view(bytes.constData(), bytes.size()));
    const std::string name = path.toStdString();
    // Errors do not end the opening: they are shown, and what read.session holds is still used.
    for (const std::string& e : read.errors)
        w.pane_message(MessageKind::Error, "Error: session " + name + ": " + e + "\n");
    const SessionFile& s = read.session;
    // Tested before anything is changed, so a file without a session leaves the style, databases
    // and windows as they were.
    if (s.windows.empty() && s.files.empty()) {
        w.interaction().message(&w, BoxIcon::Error, kTitle,
                                QStringLiteral("%1 holds no session").arg(path));
        return false;
    }
    // A session that names no style leaves the present one.
    if (s.modern && *s.modern != w.modern_style()) w.set_modern_style(*s.modern);
    const QStringList missing = load_files(w, s.files);
    // The session's windows take the place of the ones open.
    for (PlotWindow* p : w.plot_windows()) p->close();
    for (const SessionWindow& sw : s.windows) {
        if (sw.main) {
            restore_window(w, w.main_record(), w, sw);
            continue;
        }
        // The new window is fetched with back(), so new_plot_window has to put it at the end of
        // plot_windows().
        w.new_plot_window();
        PlotWindow* p = w.plot_windows().back();
        restore_window(w, p->record(), *p, sw);
    }
    w.set_current(w.main_record());
    if (!missing.isEmpty())
        w.interaction().message(
            &w, BoxIcon::Error, kTitle,
            QStringLiteral("Not found or not loaded, its windows stay empty:\n%1")
                .arg(missing.join('\n')));
    // Still true with databases missing: the session itself was read and its windows were set up.
    return true;
}

void action_save_session(MainWindow& w) {
    FileDialogRequest request;
    request.title = QStringLiteral("Save Session");
    request.filters =
        QStringList{QStringLiteral("Sessions (*.mvks)"), QStringLiteral("All files (*)")};
    request.default_suffix = QStringLiteral("mvks");
    // No path means nothing is written. session_save_to shows its own errors, so its result is not
    // needed here.
    if (std::optional<QString> path = w.interaction().save_file(&w, request))
        session_save_to(w, *path);
}

void action_open_session(MainWindow& w) {
    FileDialogRequest request;
    request.title = QStringLiteral("Open Session");
    request.filters =
        QStringList{QStringLiteral("Sessions (*.mvks)"), QStringLiteral("All files (*)")};
    if (std::optional<QString> path = w.interaction().open_file(&w, request))
        session_open_from(w, *path);
}
