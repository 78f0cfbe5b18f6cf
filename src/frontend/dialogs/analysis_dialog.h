// The Analysis dialog ("AnalysisBox"): six radio buttons choosing which kind of plot painting
// makes current. A button takes effect at once; Cancel puts back the choice the dialog opened
// with.
#pragma once

#include <QDialog>
#include <functional>

#include "frontend/records/window_record.h"

class QButtonGroup;

class AnalysisDialog : public QDialog {
    Q_OBJECT
  public:
    // chosen is called at each button and, on Cancel, with the choice the dialog opened with.
    AnalysisDialog(QWidget* parent, AnalysisChoice current,
                   std::function<void(AnalysisChoice)> chosen);
    AnalysisChoice choice() const;

    void reject() override;

  private:
    QButtonGroup* group_;
    AnalysisChoice opened_with_;
    std::function<void(AnalysisChoice)> chosen_;
};
