/*
 * Builds the running main window that widget tests work on, writes small rawfiles with known
 * curves, and presses dialog buttons. Menu commands are followed by a short run of the event loop,
 * so their queued effects are over before a test looks at the result. The rawfile writers compute
 * their samples from closed formulas, which lets tests predict the values.
 */
#include "frontend/support/app_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "interp/startup.h"
#include "support/constants.h"

AppFixture::AppFixture() : window(std::make_unique<MainWindow>(session, ui)) {
    window->resize(800, 600);
    window->show();
    window->start_interpreter();
    settle();
}

// Queued work runs while the window still exists, and the window goes before the session and the
// interaction it was built on.
AppFixture::~AppFixture() {
    settle();
    window.reset();
}

void AppFixture::menu(MenuId id) {
    window->command(id);
    settle();
}

void AppFixture::settle() {
    // Handling an event may queue another, so one pass is not enough; the 1 ms wait lets short
    // timers expire between passes.
    for (int i = 0; i < 3; i++) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

namespace {

void write_text(const QString& path, const std::string& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(text.data(), static_cast<qint64>(text.size()));
}

}  // namespace

// Needs n of at least 2, as the step divides by n - 1. With n = 201 and 1000 Hz the points are 10
// µs apart and the last falls on 2 ms.
void write_tran_rawfile(const QString& path, int n, double freq) {
    std::string t =
        "Title: test circuit\nDate: Sat Aug 16 10:55:15  1986\nPlotname: Transient Analysis\n"
        "Flags: real\nNo. Variables: 3\nNo. Points: " +
        std::to_string(n) +
        "\nVariables:\n\t0\ttime\ttime\n\t1\tv(in)\tvoltage\n\t2\tv(out)\tvoltage\nValues:\n";
    char buf[160];
    const double span = 2.0 / freq;
    for (int i = 0; i < n; i++) {
        double x = span * i / (n - 1);
        double v = std::sin(2 * kPi * freq * x);
        std::snprintf(buf, sizeof buf, "%d\t%.15e\n\t%.15e\n\t%.15e\n", i, x, v, 0.5 * v);
        t += buf;
    }
    write_text(path, t);
}

void write_ac_rawfile(const QString& path, int n) {
    std::string t =
        "Title: ac circuit\nDate: Sat Aug 16 10:55:15  1986\nPlotname: AC Analysis\n"
        "Flags: complex\nNo. Variables: 2\nNo. Points: " +
        std::to_string(n) +
        "\nVariables:\n\t0\tfrequency\tfrequency\n\t1\tv(out)\tvoltage\nValues:\n";
    char buf[200];
    for (int i = 0; i < n; i++) {
        // Logarithmic spacing from 10 to 1e6, again for n of at least 2; n = 6 gives one point per
        // decade.
        double f = std::pow(10.0, 1 + 5.0 * i / (n - 1));
        double w = f / 1e3;
        // The response 1 / (1 + jw) of a low-pass with its corner at 1e3: there w = 1, giving 0.5
        // - 0.5j.
        double re = 1 / (1 + w * w), im = -w / (1 + w * w);
        std::snprintf(buf, sizeof buf, "%d\t%.15e,0.0\n\t%.15e,%.15e\n", i, f, re, im);
        t += buf;
    }
    write_text(path, t);
}

int press(QDialog& dialog, ControlId button) {
    return press(dialog, control_name(button).toLatin1().constData());
}

// Yields -1 when the dialog has no such button. A button that does not close the dialog leaves the
// result code as it was.
int press(QDialog& dialog, const char* button) {
    auto* b = dialog.findChild<QAbstractButton*>(QString::fromLatin1(button));
    if (!b) return -1;
    b->click();
    return dialog.result();
}

PlotWindow* plot_window_with(MainWindow& m, const std::string& line,
                             std::optional<AnalysisChoice> analysis) {
    m.new_plot_window();
    PlotWindow* w = m.plot_windows().back();
    w->resize(1049, 787);
    // Lets the resize take effect before the line is stored.
    QApplication::processEvents();
    if (analysis) w->record().analysis_choice = *analysis;
    m.store_command(w->record(), line);
    return w;
}
