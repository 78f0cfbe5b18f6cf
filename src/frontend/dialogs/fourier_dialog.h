// The Fourier dialog ("FourierBox", "Fourier Analysis"): fundamental, number of harmonics and
// polynomial degree (each count with a scroll bar), the vector list, and the buttons that run
// the analysis with its listing shown or left in its file. The checks and the command lines
// are plain functions so they can be tried without a dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QScrollBar;
struct Session;

// What the dialog shows when it opens; kept by the caller between openings.
struct FourierSettings {
    double fundamental = 20000;
    int harmonics = 10;
    int degree = 1;
    std::string vectors;
};

// The requests a scroll bar can make.
enum class ScrollRequest { LineLeft, LineRight, PageLeft, PageRight, Thumb, Home, End };

constexpr int kHarmonicsLow = 2, kHarmonicsHigh = 40;
constexpr int kDegreeLow = 1, kDegreeHigh = 10;
constexpr int kMaxHarmonics = 100;
constexpr int kMaxVectorList = 127;

// The value of the harmonics or the degree bar after a request, clamped to the bar's range.
int fourier_scroll_harmonics(int value, ScrollRequest request, int thumb);
int fourier_scroll_degree(int value, ScrollRequest request, int thumb);

// The fields the check may refuse, for the focus to go back to.
enum class FourierField { None, Fundamental, Harmonics, Degree, Vectors };

// The fields read as the buttons read them, in their order; numbers as the command language
// reads them ("20k", "1meg"), counts whole.
struct FourierCheck {
    QString error;                            // the box to show; empty when the analysis can run
    FourierField field = FourierField::None;  // the field the box is about
    bool capped = false;                      // the harmonics field is to show kMaxHarmonics
    int harmonics = 0;
    int degree = 0;
    double fundamental = 0;
    std::string vectors;
    std::vector<std::string> lines;  // the command lines to run, in order (none on an error)
};
FourierCheck fourier_check(Session& s, const QString& harmonics, const QString& degree,
                           const QString& vectors, const QString& fundamental);

class FourierDialog : public QDialog {
    Q_OBJECT
  public:
    struct Callbacks {
        // Runs the checked lines; leave_file for Create File.
        std::function<void(const std::vector<std::string>& lines, bool leave_file)> run;
        // Shows a check's error box.
        std::function<void(const QString& text)> error;
    };

    FourierDialog(QWidget* parent, Session& session, const FourierSettings& settings,
                  Callbacks callbacks);
    // The fields as they stand, read leniently (what the next opening shows).
    FourierSettings settings() const;

  private:
    void scrolled(QScrollBar* bar, int action);
    void run(bool leave_file);

    QLineEdit* field(FourierField f) const;

    Session& session_;
    QLineEdit* fundamental_;
    QLineEdit* harmonics_;
    QLineEdit* degree_;
    QLineEdit* vectors_;
    QScrollBar* harmonics_bar_;
    QScrollBar* degree_bar_;
    int harmonics_value_;
    int degree_value_;
    FourierSettings opened_with_;
    Callbacks callbacks_;
};
