// The FFT dialog ("FftBox", "FFT"): the curve of the window, the window function (rectangular,
// Hann, Blackman-Harris) and the time range, From and To, which open on the x range the window
// shows. OK checks the fields (fft_check) and keeps the dialog open with the focus on a field
// it refuses.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/records/spectrum_view.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
struct Session;

class FftDialog : public QDialog {
    Q_OBJECT
  public:
    // error shows a refusal's box.
    FftDialog(QWidget* parent, Session& session, const std::vector<std::string>& curves,
              const FftRequest& start, std::function<void(const QString&)> error);
    // The request OK accepted; nothing before.
    const std::optional<FftRequest>& request() const { return request_; }

    void accept() override;

  private:
    Session& session_;
    QComboBox* curve_;
    QButtonGroup* window_;
    QLineEdit* from_;
    QLineEdit* to_;
    std::function<void(const QString&)> error_;
    std::optional<FftRequest> request_;
};
