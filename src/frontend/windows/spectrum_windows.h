// The windows of the spectrum tools: Fourier's tables in one listing window titled by the
// vectors analysed, reused by the next run, with the harmonics as a comb plot (dB or linear,
// chosen in the listing window) in a plot window beside it; and the FFT item, which draws the
// spectrum of a curve over the x range its window shows in a new plot window. Every result is
// made by the spectrum command and drawn by a plot line.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "frontend/records/spectrum_view.h"

class ListingWindow;
class MainWindow;
class PlotWindow;
class QRadioButton;

class SpectrumWindows : public QObject {
    Q_OBJECT
  public:
    explicit SpectrumWindows(MainWindow& app);

    // Runs the Fourier dialog's lines (the last one the fourier command): the tables go to the
    // Fourier window, the harmonics to the comb plot window.
    void run_fourier(const std::vector<std::string>& lines);
    // The comb plot in dB (else linear): made again and drawn again.
    void set_db(bool db);
    bool db() const { return db_; }

    // Analysis > FFT: the dialog over the current window's curves, then a new plot window.
    void fft_dialog();
    // Runs the request on record's plot and opens the window; false after a message when the
    // spectrum could not be made.
    bool run_fft(struct WindowRecord& record, const FftRequest& request);

    ListingWindow* fourier_window() const;
    PlotWindow* comb_window() const;
    // The plot window the last FFT opened, while it is open.
    PlotWindow* fft_window() const;

  private:
    void show_tables(const QString& title, const QByteArray& text);
    void make_comb();
    // window moved beside anchor.
    static void place_beside(QWidget& window, const QWidget& anchor);
    // A new plot window drawing line in its tiled place; beside (when given) moved next to it.
    PlotWindow* open_window_for(const std::string& line, QWidget* beside);

    MainWindow& app_;
    QPointer<ListingWindow> table_;
    QPointer<PlotWindow> comb_;
    QPointer<PlotWindow> fft_;
    QRadioButton* db_button_ = nullptr;
    std::optional<FourierRun> run_;
    std::string comb_plot_;  // the harmonics plot the comb window shows
    bool db_ = true;
};
