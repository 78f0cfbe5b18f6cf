/*
 * Offers the analysis kinds as radio buttons and reports each click through chosen_ while the
 * dialog is still open. OK therefore only closes, and reject() undoes by reporting the opening
 * choice once more. The enum value doubles as the button's id in the group, so a cast converts
 * either way.
 */
#include "frontend/dialogs/analysis_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/dialog_layout.h"

AnalysisDialog::AnalysisDialog(QWidget* parent, AnalysisChoice current,
                               std::function<void(AnalysisChoice)> chosen)
    : QDialog(parent),
      group_(new QButtonGroup(this)),
      opened_with_(current),
      chosen_(std::move(chosen)) {
    setObjectName(QStringLiteral("AnalysisBox"));
    setWindowTitle(QStringLiteral("Analysis"));
    struct Button {
        AnalysisChoice id;
        const char* text;
    };
    const Button kButtons[] = {{AnalysisChoice::Transient, "Transient"},
                               {AnalysisChoice::Ac, "AC Small-signal"},
                               {AnalysisChoice::Dc, "DC"},
                               {AnalysisChoice::PoleZero, "Pole-Zero"},
                               {AnalysisChoice::Noise, "Noise"},
                               {AnalysisChoice::Distortion, "Small Signal Distortion"}};
    auto* box = new QGroupBox(QStringLiteral("Analysis"), this);
    auto* column = new QVBoxLayout(box);
    for (const Button& b : kButtons) {
        auto* button = new QRadioButton(QString::fromLatin1(b.text), box);
        button->setObjectName(control_name(b.id));
        // The ids must not be negative, as the group uses -1 for "none checked", which choice()
        // tests.
        group_->addButton(button, static_cast<int>(b.id));
        column->addWidget(button);
        // setChecked does not send idClicked, so showing the present choice does not call chosen_.
        if (b.id == current) button->setChecked(true);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (chosen_) chosen_(static_cast<AnalysisChoice>(id));
    });

    QDialogButtonBox* buttons = ok_cancel_buttons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
    // The arrow keys move the choice from the one in force.
    if (QAbstractButton* checked = group_->checkedButton()) checked->setFocus();
}

AnalysisChoice AnalysisDialog::choice() const {
    // Nothing is checked when the opening choice matched no button and none was clicked; the
    // opening choice is then returned.
    int id = group_->checkedId();
    return id < 0 ? opened_with_ : static_cast<AnalysisChoice>(id);
}

void AnalysisDialog::reject() {
    // Called even when no button was clicked, so the callback has to bear getting the value
    // already in force.
    if (chosen_) chosen_(opened_with_);
    QDialog::reject();
}
