// The Plot dialog ("PlotBox"): an editable combo box with the plot-command history, the four
// plot styles (Linear, XLog, YLog, Polar, Bode) and OK / Cancel. The line it builds and the choices
// it makes are handed to callbacks, so the dialog itself holds no program state.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "frontend/records/window_record.h"

class QButtonGroup;
class QComboBox;

// The command line the Plot dialog builds: "plot %s" with the text, then " xlog", " ylog" or
// " polar" for those styles and nothing for Linear; for Bode two panes, "plot db(%s) xlog ;
// plot ph(%s) xlog".
std::string plot_command_line(const std::string& text, PlotStyleChoice style);

class PlotDialog : public QDialog {
    Q_OBJECT
  public:
    struct Callbacks {
        // A radio button was chosen.
        std::function<void(PlotStyleChoice)> style_chosen;
        // OK with the combo box's text; the dialog closes only when it returns true.
        std::function<bool(const QString&)> accept_text;
    };

    // history: the listed entries, most recent first; the edit part shows the first.
    PlotDialog(QWidget* parent, const QStringList& history, PlotStyleChoice style,
               Callbacks callbacks);
    QString text() const;
    PlotStyleChoice style() const;

  private:
    void ok();

    QComboBox* combo_;
    QButtonGroup* styles_;
    Callbacks callbacks_;
};
