/*
 * Builds the whole box in its constructor: two centred labels above an OK button. It keeps no
 * state, and the child widgets are deleted with the dialog.
 */
#include "frontend/dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Marvik32"));
    auto* name = new QLabel(QStringLiteral("Marvik32"), this);
    auto* version = new QLabel(QStringLiteral("Version 2.03.2"), this);
    name->setObjectName(QStringLiteral("name"));
    version->setObjectName(QStringLiteral("version"));
    QFont big = name->font();
    big.setBold(true);
    // Scaled from the label's own size, so 10 points become 14. big is a copy, and the label
    // changes only at setFont.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    version->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(control_name(ControlId::Ok));
    // Enter presses OK; Escape closes the box through QDialog's own reject.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->setCenterButtons(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(buttons);
    setMinimumWidth(240);
}
