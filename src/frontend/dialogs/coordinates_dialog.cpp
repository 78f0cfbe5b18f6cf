/*
 * Builds a modeless box of read-only fields and fills it from read-outs worked out by readout_move
 * and readout_press. Moves and presses both end in show_fields, which writes just the texts that
 * are not empty, so a move and a press can share the same fields. The history of presses belongs
 * to the caller and is passed in with each press. open_coordinates_box keeps to one box per
 * QPointer, relying on the box deleting itself when it closes.
 */
#include "frontend/dialogs/coordinates_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"
#include "frontend/routing/interaction.h"

CoordinatesDialog::CoordinatesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ShowCoordinatesBox"));
    setWindowTitle(QStringLiteral("Show Coordinates"));
    setModal(false);
    // Cancel and the window's close button both lead to deletion, after which the caller's
    // QPointer becomes null; open_coordinates_box depends on that to make a new box.
    setAttribute(Qt::WA_DeleteOnClose);

    struct Row {
        const char* label;
        ControlId id;
        // Address of the member to set: the loop stores each new field through it, so a row left
        // out of the table would leave its member uninitialised.
        QLineEdit** field;
    };
    const Row rows[] = {
        {"X", ControlId::CoordinateX, &x_},
        {"Y", ControlId::CoordinateY, &y_},
        {"dX", ControlId::CoordinateDx, &dx_},
        {"dY", ControlId::CoordinateDy, &dy_},
        {"Slope", ControlId::CoordinateSlope, &slope_},
        {"Freq", ControlId::CoordinateFreq, &freq_},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Row& r : rows) {
        auto* field = new QLineEdit(this);
        field->setObjectName(control_name(r.id));
        field->setReadOnly(true);
        // Room for a sign, six decimals and a three-digit exponent, so that long values are not
        // cut off.
        field->setMinimumWidth(
            field->fontMetrics().horizontalAdvance(QStringLiteral("-0.000000e+000")) + 12);
        auto* label = new QLabel(QString::fromLatin1(r.label), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        *r.field = field;
        row++;
    }
    lock_ = new QCheckBox(QStringLiteral("Lock to plot"), this);
    lock_->setObjectName(control_name(ControlId::LockToPlot));
    curve_ = new QLabel(this);
    curve_->setObjectName(QStringLiteral("LockedCurve"));
    // Plain text stops Qt from taking a name with characters such as < for rich text.
    curve_->setTextFormat(Qt::PlainText);
    chart_ = new QLabel(this);
    chart_->setObjectName(QStringLiteral("ChartReadout"));
    chart_->setTextFormat(Qt::PlainText);
    chart_->hide();
    // Unticking drops the curve's name at once; otherwise the old name would stay until the next
    // show_curve.
    connect(lock_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) curve_->clear();
    });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(control_name(ControlId::Cancel));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Wide enough for the caption, which window managers otherwise cut in the middle.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    layout->addWidget(lock_);
    layout->addWidget(curve_);
    layout->addWidget(chart_);
    layout->addWidget(cancel);
}

void CoordinatesDialog::show_fields(const ReadoutFields& f) {
    // The pairs point into f and are used only during this call, so no string is copied before it
    // is known to be needed.
    const std::pair<const std::string*, QLineEdit*> pairs[] = {
        {&f.x, x_}, {&f.y, y_}, {&f.dx, dx_}, {&f.dy, dy_}, {&f.slope, slope_}, {&f.freq, freq_},
    };
    for (const auto& [text, field] : pairs)
        if (!text->empty()) field->setText(QString::fromStdString(*text));
}

// Takes no ReadoutState, so moving the mouse cannot disturb the presses from which the differences
// are formed.
void CoordinatesDialog::show_move(DataPoint p, const ReadoutUnits& units) {
    show_fields(readout_move(p, units));
}

// The state is handed on by reference: successive presses must pass the same object for their
// differences to come out.
void CoordinatesDialog::show_press(ReadoutState& state, DataPoint p, const ReadoutUnits& units) {
    show_fields(readout_press(state, p, units));
}

bool CoordinatesDialog::locked() const { return lock_->isChecked(); }

void CoordinatesDialog::show_curve(const QString& name) { curve_->setText(name); }

void CoordinatesDialog::show_chart(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& l : lines) text << QString::fromStdString(l);
    // Lines "a" and "b" become one two-line text. An empty list gives an empty text and hides the
    // label, so chart_text() is then empty too.
    chart_->setText(text.join('\n'));
    chart_->setVisible(!lines.empty());
}

QString CoordinatesDialog::chart_text() const { return chart_->text(); }

CoordinatesDialog* open_coordinates_box(QWidget* parent, Interaction& interaction,
                                        QPointer<CoordinatesDialog>& box) {
    // Null both before the first opening and after an earlier box was deleted; in either case a
    // new one is made.
    if (box) {
        interaction.message(parent, BoxIcon::Warning, QString(),
                            QStringLiteral("The X/Y Cursor Dialog Box Exists."));
        return box;
    }
    box = new CoordinatesDialog(parent);
    box->show();
    return box;
}
