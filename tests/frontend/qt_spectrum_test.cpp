// The spectrum tools of the main window: Fourier's tables in one reused window with the comb
// plot of the harmonics beside it, and the FFT item over a window's visible x range.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "frontend/dialogs/control_ids.h"
#include "frontend/routing/listing_window.h"
#include "frontend/support/app_fixture.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/spectrum_windows.h"
#include "vectors/vectors.h"

// Drives the Fourier and FFT menu items of a real main window and checks the plots, windows and
// command lines they leave behind. Each test starts from a freshly loaded transient file. Dialogs
// are answered by handlers queued in the fixture's ui before the menu item is chosen, so queue
// first, then call the menu. Results are then read from two places: the session's plot list,
// searched by name prefix, and the window pointers that the main window's spectrum object hands
// out.
class SpectrumTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void fourierTablesShareOneWindowAndTheCombFollows();
    void fourierCombSwitchesBetweenDbAndLinear();
    void fftOfTheVisibleRangeOpensAPlotWindow();
    void fftRefusesABadFieldAndStaysOpen();

  private:
    // Runs the Fourier dialog on vectors at 1 kHz, as Show Tabular Data does.
    void fourier(const char* vectors);
    // The pointers are borrowed from the session's plot list, so they go stale once a later run
    // frees the plot. Fetch them again after every run.
    std::vector<Plot*> plots_named(const char* kind) const;
    QList<ListingWindow*> fourier_windows() const;

    // Declared before app_, so even without cleanup() the program is destroyed before the
    // directory its database was loaded from.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppFixture> app_;
};

void SpectrumTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    const QString tran = dir_->filePath("tran.raw");
    write_tran_rawfile(tran, 401);
    app_ = std::make_unique<AppFixture>();
    QVERIFY(app_->window->load_database(tran));
    AppFixture::settle();
    // Drops whatever loading showed, so the tests' later checks for empty boxes cover only their
    // own steps.
    app_->ui.clear_shown();
}

void SpectrumTest::cleanup() {
    app_.reset();
    dir_.reset();
}

// The handler keeps only the pointer to the text, so the string must live until the menu call has
// run the dialog; the literals passed here do. Show is pressed while the dialog is open, and the
// result of Cancel is what ends it.
void SpectrumTest::fourier(const char* vectors) {
    app_->ui.dialogs.push_back([vectors](QDialog& d) {
        d.findChild<QLineEdit*>(control_name(ControlId::FourierVectors))->setText(vectors);
        d.findChild<QLineEdit*>(control_name(ControlId::FourierFundamental))->setText("1k");
        press(d, ControlId::FourierShow);
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::Fourier);
}

// rfind with position 0 can match only at the start, so "harm" finds a plot named "harm1" but not
// one with "harm" further in.
std::vector<Plot*> SpectrumTest::plots_named(const char* kind) const {
    std::vector<Plot*> found;
    for (const auto& p : app_->session.vec.plot_list)
        if (p->short_name.rfind(kind, 0) == 0) found.push_back(p.get());
    return found;
}

// Goes through the application's top-level windows rather than asking the spectrum object, so a
// second table window opened by mistake would be counted. Hidden ones are skipped.
QList<ListingWindow*> SpectrumTest::fourier_windows() const {
    QList<ListingWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<ListingWindow*>(w); l && l->isVisible()) found.push_back(l);
    return found;
}

void SpectrumTest::fourierTablesShareOneWindowAndTheCombFollows() {
    SpectrumWindows& spectrum = app_->window->spectrum();
    fourier("v(out)");
    QCOMPARE(fourier_windows().size(), 1);
    ListingWindow* table = spectrum.fourier_window();
    QVERIFY(table);
    QCOMPARE(table->windowTitle(), QStringLiteral("Fourier: v(out)"));
    QVERIFY(table->text().contains("Fourier analysis for v(out):"));
    PlotWindow* comb = spectrum.comb_window();
    QVERIFY(comb);
    std::vector<Plot*> harm = plots_named("harm");
    QCOMPARE(harm.size(), std::size_t(1));
    QCOMPARE(comb->record().command, "plot " + harm[0]->short_name + ".v(out) combplot");
    // No box for the results: they are in their windows.
    QVERIFY(app_->ui.boxes.empty());

    // The next run replaces the tables and the comb in the same two windows, and the
    // harmonics of the run before are freed.
    fourier("v(in) v(out)");
    QCOMPARE(fourier_windows().size(), 1);
    QCOMPARE(spectrum.fourier_window(), table);
    QCOMPARE(table->windowTitle(), QStringLiteral("Fourier: v(in) v(out)"));
    QVERIFY(table->text().contains("Fourier analysis for v(in)"));
    QVERIFY(table->text().contains("Fourier analysis for v(out):"));
    QCOMPARE(spectrum.comb_window(), comb);
    // Looked up again because the pointer from the first run belongs to a freed plot.
    harm = plots_named("harm");
    QCOMPARE(harm.size(), std::size_t(1));
    const std::string name = harm[0]->short_name;
    QCOMPARE(comb->record().command, "plot " + name + ".v(in) " + name + ".v(out) combplot");
    QVERIFY(app_->ui.boxes.empty());

    // Closed, the table comes back in a new window at the next run.
    table->close();
    // Polled, as the pointer need not clear before close() returns.
    QTRY_VERIFY(!spectrum.fourier_window());
    fourier("v(out)");
    QVERIFY(spectrum.fourier_window());
    QCOMPARE(fourier_windows().size(), 1);
}

void SpectrumTest::fourierCombSwitchesBetweenDbAndLinear() {
    SpectrumWindows& spectrum = app_->window->spectrum();
    fourier("v(out)");
    QVERIFY(spectrum.db());
    // Finds the plot anew at each call, since switching the scale or running again replaces it.
    // NaN makes every comparison below false, so a missing vector or a second harmonics plot fails
    // the check instead of passing.
    const auto fundamental = [this] {
        std::vector<Plot*> harm = plots_named("harm");
        if (harm.size() != 1) return std::nan("");
        Vector* v = vec_find_in_plot(app_->session, "v(out)", harm[0]);
        return v && v->length() > 1 ? v->real_data[1] : std::nan("");
    };
    // v(out) is a sine of 0.5 V: -6.02 dB.
    QVERIFY(std::fabs(fundamental() - 20 * std::log10(0.5)) < 0.01);
    auto* linear = spectrum.fourier_window()->findChild<QRadioButton*>("comb_linear");
    QVERIFY(linear);
    linear->click();
    QVERIFY(!spectrum.db());
    // The tolerance is in volts now: a value left in dB, about -6.02, would miss 0.5 by more than
    // 6.
    QVERIFY(std::fabs(fundamental() - 0.5) < 1e-3);
    QCOMPARE(plots_named("harm").size(), std::size_t(1));
    // The choice stays for the next run.
    fourier("v(out)");
    QVERIFY(std::fabs(fundamental() - 0.5) < 1e-3);
    QVERIFY(spectrum.fourier_window()->findChild<QRadioButton*>("comb_linear")->isChecked());
}

void SpectrumTest::fftOfTheVisibleRangeOpensAPlotWindow() {
    WindowRecord& main = app_->window->main_record();
    QVERIFY(app_->window->store_command(main, "plot v(out)"));
    AppFixture::settle();
    // The last of the two milliseconds, zoomed into.
    main.graph.zoomed = true;
    main.graph.zoom_xlow = 1e-3;
    main.graph.zoom_xhigh = 2e-3;
    main.graph.zoom_ylow = -1;
    main.graph.zoom_yhigh = 1;
    app_->window->repaint(main);
    AppFixture::settle();
    // Confirms the zoom has reached the drawn axis before the dialog takes its range from the
    // window.
    QVERIFY(std::fabs(main.graph.xmin - 1e-3) < 1e-9);
    QStringList seen;
    // With any other dialog, seen stays empty and the comparison after the menu call fails.
    app_->ui.dialogs.push_back([&seen](QDialog& d) {
        if (d.windowTitle() != "FFT") return -1;
        auto* curve = d.findChild<QComboBox*>("curve");
        for (int i = 0; curve && i < curve->count(); i++) seen << curve->itemText(i);
        seen << d.findChild<QLineEdit*>("from")->text() << d.findChild<QLineEdit*>("to")->text();
        d.findChild<QRadioButton*>("hann")->click();
        return press(d, ControlId::Ok);
    });
    const std::size_t windows = app_->window->plot_windows().size();
    app_->menu(MenuId::Fft);
    QVERIFY(app_->ui.all_used());
    // The zoom limits 1e-3 and 2e-3 arrive as the From and To texts, and the window's single curve
    // is the only choice.
    QCOMPARE(seen, (QStringList{"v(out)", "0.001", "0.002"}));
    QCOMPARE(app_->window->plot_windows().size(), windows + 1);
    PlotWindow* fft = app_->window->spectrum().fft_window();
    QVERIFY(fft);
    std::vector<Plot*> spect = plots_named("spect");
    QCOMPARE(spect.size(), std::size_t(1));
    QCOMPARE(fft->record().command, "plot " + spect[0]->short_name + ".v(out)");
    // Shows that the click on the Hann button reached the transform.
    QVERIFY(spect[0]->title.find("Hann window") != std::string::npos);
    // One period over the range: bin 1 is 1 kHz and holds the sine's 0.5 V.
    Vector* v = vec_find_in_plot(app_->session, "v(out)", spect[0]);
    QVERIFY(v && v->length() > 2);
    QVERIFY(std::fabs(spect[0]->scale->real_data[1] - 1000.0) < 1e-6);
    // 0.05 dB around -6.02 allows roughly 0.497 to 0.503 V.
    QVERIFY(std::fabs(v->real_data[1] - 20 * std::log10(0.5)) < 0.05);
    // The window it came from kept its line and its zoom.
    QCOMPARE(main.command, std::string("plot v(out)"));
    QVERIFY(main.graph.zoomed);
    QVERIFY(app_->ui.boxes.empty());
}

void SpectrumTest::fftRefusesABadFieldAndStaysOpen() {
    WindowRecord& main = app_->window->main_record();
    QVERIFY(app_->window->store_command(main, "plot v(out)"));
    AppFixture::settle();
    bool focused = false;
    app_->ui.dialogs.push_back([&focused](QDialog& d) {
        auto* from = d.findChild<QLineEdit*>("from");
        from->setText("abc");
        // isVisible() is false for a dialog that was never shown, so without this the check after
        // OK could not tell staying open from closing.
        d.show();
        press(d, ControlId::Ok);
        // Read between OK and Cancel, as Cancel closes the dialog. focusWidget() gives the
        // dialog's own focus child, so the check does not depend on the window being active.
        focused = d.focusWidget() == from && d.isVisible();
        return press(d, ControlId::Cancel);
    });
    app_->menu(MenuId::Fft);
    QVERIFY(app_->ui.all_used());
    QVERIFY(focused);
    // Comparing the whole list also proves that only one box appeared.
    QCOMPARE(app_->ui.box_texts(), QStringList{"From: \"abc\" is not a number."});
    QVERIFY(plots_named("spect").empty());
    QVERIFY(!app_->window->spectrum().fft_window());
}

QTEST_MAIN(SpectrumTest)
#include "qt_spectrum_test.moc"
