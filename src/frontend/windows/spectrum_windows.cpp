/*
 * Shows the results of spectrum commands in windows held through QPointer, so a window that was
 * destroyed reads as null and the next run makes a new one. A Fourier run gathers the printed
 * tables, parses its last line into run_, then draws the comb from run_ and db_; a change of scale
 * redoes just the comb. The comb and the FFT find their result alike: they take the session's
 * serial number, run a command, and look for the plot of the expected name made after that number.
 * Where no such plot turns up, the windows stay as they are.
 */
#include "frontend/windows/spectrum_windows.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScreen>

#include "frontend/dialogs/fft_dialog.h"
#include "frontend/routing/interaction.h"
#include "frontend/routing/listing_window.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/window_registry.h"
#include "graphics/graph.h"
#include "session.h"
#include "vectors/vectors.h"

SpectrumWindows::SpectrumWindows(MainWindow& app) : QObject(&app), app_(app) {}

ListingWindow* SpectrumWindows::fourier_window() const { return table_; }
PlotWindow* SpectrumWindows::comb_window() const { return comb_; }
PlotWindow* SpectrumWindows::fft_window() const { return fft_; }

void SpectrumWindows::run_fourier(const std::vector<std::string>& lines) {
    WindowSink& sink = app_.lines().sink();
    // What the lines print up to end_gather comes back as one byte array. make_comb runs its own
    // command after that, so its output is not among the tables.
    sink.begin_gather();
    for (const std::string& line : lines) app_.run_line_now(line);
    const QByteArray tables = sink.end_gather();
    // Only the last line is the fourier command, so only it is parsed. The test for an empty list
    // comes first because back() needs at least one element.
    run_ = lines.empty() ? std::nullopt : fourier_run_of(lines.back());
    if (!run_) return;
    // A run that stopped before any table (a bad fundamental) leaves the windows as they were.
    if (tables.isEmpty()) return;
    show_tables(QString::fromStdString(fourier_title(*run_)), tables);
    make_comb();
}

void SpectrumWindows::show_tables(const QString& title, const QByteArray& text) {
    // A window that is still there takes the new title and text and keeps its radio buttons, so
    // they are made and connected once for each window.
    if (table_) {
        table_->replace(title, text);
        table_->raise();
        return;
    }
    table_ = new ListingWindow(&app_, app_.interaction(), title, text);
    table_->setObjectName(QStringLiteral("FourierWindow"));
    // Above the main window as the plot windows are, so that closing the dialog that ran the
    // analysis does not bury its results.
    table_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The buttons are children of the listing window and go with it. db_button_ is a plain
    // pointer, so it may be used only while table_ is not null.
    auto* db = new QRadioButton(QStringLiteral("Harmonics in &dB"), table_);
    auto* linear = new QRadioButton(QStringLiteral("&Linear"), table_);
    db->setObjectName(QStringLiteral("comb_db"));
    linear->setObjectName(QStringLiteral("comb_linear"));
    (db_ ? db : linear)->setChecked(true);
    // Connected after the first setChecked, so setting up the buttons does not call set_db. One
    // connection is enough: the two buttons exclude each other, and choosing linear toggles db
    // off.
    connect(db, &QRadioButton::toggled, this, [this](bool on) { set_db(on); });
    QHBoxLayout* row = table_->button_row();
    // Both go in at index 0, so db, inserted second, ends up left of linear.
    row->insertWidget(0, linear);
    row->insertWidget(0, db);
    db_button_ = db;
    table_->show();
}

void SpectrumWindows::set_db(bool db) {
    if (db == db_) return;
    // Stored before the button is touched: set_db(true) checks the button, whose toggled signal
    // calls set_db(true) again, and that call returns at the comparison above.
    db_ = db;
    if (db_button_ && table_ && db_button_->isChecked() != db) db_button_->setChecked(db);
    // Without a run there is nothing to draw; the choice is kept for the next one.
    if (run_) make_comb();
}

// Needs run_ to be set, since it is dereferenced without a test; both callers check it first.
void SpectrumWindows::make_comb() {
    Session& s = app_.session();
    const std::uint64_t before = spectrum_serial_now(s);
    app_.run_line_now(fourier_harmonics_line(*run_, db_));
    Plot* made = spectrum_plot_after(s, "harm", before);
    // Returning here keeps comb_plot_ and the comb window on the harmonics of the run before.
    if (!made) return;
    // The harmonics of the run before are not wanted any more: memory stays bounded however
    // often Fourier runs.
    const std::string old = std::exchange(comb_plot_, made->short_name);
    const std::string line = spectrum_plot_line(*made) + " combplot";
    if (comb_) {
        app_.store_command(comb_->record(), line);
    } else {
        comb_ = open_window_for(line, nullptr);
        if (table_) place_beside(*table_, *comb_);
    }
    // Destroyed last, when the comb window already has the line for the new plot and no longer
    // names the old one. On the first run old is empty and nothing is destroyed.
    if (!old.empty()) app_.run_line_now("destroy " + old);
}

void SpectrumWindows::place_beside(QWidget& window, const QWidget& anchor) {
    // The new plot window has its tiled place; the other goes to its left, or to its right
    // when the screen has no room there, top edges level.
    const QRect a = anchor.frameGeometry();
    const int width = window.frameGeometry().width();
    QPoint at(a.left() - width, anchor.geometry().top());
    if (const QScreen* screen = anchor.screen()) {
        const QRect room = screen->availableGeometry();
        // With the anchor's frame from 300 to 1099, a window 400 wide and a screen from 0 to 1919,
        // the left place would be -100, so x becomes min(1100, 1519) = 1100. With the frame's
        // right edge at 1799 it becomes 1519, and the window overlaps the anchor instead of
        // leaving the screen.
        if (at.x() < room.left()) at.setX(std::min(a.right() + 1, room.right() - width));
        // A window wider than the screen would get a negative x from the step above; its left edge
        // is kept on the screen.
        at.setX(std::max(at.x(), room.left()));
    }
    window.move(at);
}

PlotWindow* SpectrumWindows::open_window_for(const std::string& line, QWidget* beside) {
    app_.new_plot_window();
    // Relies on the new window being the last in the list, where WindowRegistry::add_plot_window
    // appends it.
    PlotWindow* window = app_.plot_windows().back();
    app_.store_command(window->record(), line);
    if (beside) place_beside(*beside, *window);
    return window;
}

void SpectrumWindows::fft_dialog() {
    WindowRecord& record = app_.current_record();
    // An id of 0 means there is no last graph. The dialog then opens with no curves and an empty
    // start curve.
    const Graph* graph = record.graph.last_graph_id
                             ? graph_find(app_.session(), record.graph.last_graph_id)
                             : nullptr;
    const std::vector<std::string> curves = graph ? fft_curves(*graph) : std::vector<std::string>();
    FftRequest start;
    start.curve = curves.empty() ? std::string() : curves.front();
    start.from = record.graph.xmin;
    start.to = record.graph.xmax;
    FftDialog dialog(&app_, app_.session(), curves, start, [this](const QString& text) {
        app_.interaction().message(&app_, BoxIcon::Error, QStringLiteral("FFT"), text);
    });
    if (app_.interaction().exec(dialog) != QDialog::Accepted || !dialog.request()) return;
    run_fft(record, *dialog.request());
}

bool SpectrumWindows::run_fft(WindowRecord& record, const FftRequest& request) {
    Session& s = app_.session();
    const std::uint64_t before = spectrum_serial_now(s);
    // On the plot the window draws, as its own line would run.
    app_.lines().run_line_on(record, fft_line(request));
    Plot* made = spectrum_plot_after(s, "spect", before);
    if (!made) return false;
    // Each FFT gets its own window and fft_ follows the newest. Earlier ones may still show their
    // plots, so no plot is destroyed here as make_comb does.
    fft_ = open_window_for(spectrum_plot_line(*made), nullptr);
    return true;
}
