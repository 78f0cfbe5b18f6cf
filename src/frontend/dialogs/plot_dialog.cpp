/*
 * Asks for a plot text and a style, and separately builds the command line for such a pair. The
 * radio buttons carry the PlotStyleChoice values as their group ids, so a click and style() both
 * get the enum back by a cast. A click is reported at once through style_chosen, while the text
 * goes out on OK through accept_text, which can keep the dialog open by returning false.
 */
#include "frontend/dialogs/plot_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_layout.h"

// For "v(1)", XLog gives "plot v(1) xlog" and Linear leaves "plot v(1)".
std::string plot_command_line(const std::string& text, PlotStyleChoice style) {
    std::string line = "plot " + text;
    switch (style) {
        case PlotStyleChoice::XLog:
            line += " xlog";
            break;
        case PlotStyleChoice::YLog:
            line += " ylog";
            break;
        case PlotStyleChoice::Polar:
            line += " polar";
            break;
        // Assigns where the other styles append: the text goes inside db() and ph(), so the line
        // begun above is dropped.
        case PlotStyleChoice::Bode:
            // Two panes over one log frequency axis: magnitude above, phase below.
            line = "plot db(" + text + ") xlog ; plot ph(" + text + ") xlog";
            break;
        case PlotStyleChoice::Linear:
            break;
    }
    return line;
}

PlotDialog::PlotDialog(QWidget* parent, const QStringList& history, PlotStyleChoice style,
                       Callbacks callbacks)
    : QDialog(parent),
      combo_(new QComboBox(this)),
      styles_(new QButtonGroup(this)),
      callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("PlotBox"));
    setWindowTitle(QStringLiteral("Plot"));
    QLabel* label = edit_label(QStringLiteral("Plot?"), combo_, this);
    combo_->setObjectName(control_name(ControlId::CommandLine));
    combo_->setEditable(true);
    // The list is the history; typing a new text must not add it there behind our back.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // Set before the entries go in: a longer history is cut to its first 64, which are the most
    // recent.
    combo_->setMaxCount(64);
    combo_->addItems(history);
    combo_->setEditText(history.isEmpty() ? QString() : history.first());
    // With the text selected, typing replaces the last command and OK repeats it.
    combo_->lineEdit()->selectAll();
    combo_->setMinimumWidth(360);

    struct Style {
        PlotStyleChoice id;
        const char* text;
    };
    const Style kStyles[] = {{PlotStyleChoice::Linear, "Linear"},
                             {PlotStyleChoice::XLog, "XLog"},
                             {PlotStyleChoice::YLog, "YLog"},
                             {PlotStyleChoice::Polar, "Polar"},
                             {PlotStyleChoice::Bode, "Bode"}};
    auto* row = new QHBoxLayout;
    for (const Style& s : kStyles) {
        auto* button = new QRadioButton(QString::fromLatin1(s.text), this);
        button->setObjectName(control_name(s.id));
        // checkedId() returns -1 when no button is checked, so the enum values used as ids must
        // not be negative.
        styles_->addButton(button, static_cast<int>(s.id));
        row->addWidget(button);
        if (s.id == style) button->setChecked(true);
    }
    // idClicked follows the user's clicks, not setChecked(), so showing the opening style does not
    // call style_chosen.
    connect(styles_, &QButtonGroup::idClicked, this, [this](int id) {
        if (callbacks_.style_chosen) callbacks_.style_chosen(static_cast<PlotStyleChoice>(id));
    });

    QDialogButtonBox* buttons = ok_cancel_buttons(this);
    // Goes to ok() instead of accept(), so that the callback can refuse the text.
    connect(buttons, &QDialogButtonBox::accepted, this, &PlotDialog::ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(combo_);
    layout->addLayout(row);
    layout->addWidget(buttons);
    combo_->setFocus();
}

QString PlotDialog::text() const { return combo_->currentText(); }

PlotStyleChoice PlotDialog::style() const {
    int id = styles_->checkedId();
    return id < 0 ? PlotStyleChoice::Linear : static_cast<PlotStyleChoice>(id);
}

// With no accept_text callback, OK simply closes the dialog.
void PlotDialog::ok() {
    if (!callbacks_.accept_text || callbacks_.accept_text(combo_->currentText())) accept();
}
