/*
 * Edits the zoom of a GraphWindow in place. The constructor saves the limits and the zoom flag and
 * fills the fields; OK gives the four texts to zoom_axis_limits, and its outcome decides whether
 * the dialog closes. reject() writes the saved values back, while Normal Zoom clears the flag and
 * closes with its own result. The session, interaction and graph are held by reference, so they
 * must outlive the dialog.
 */
#include "frontend/dialogs/axis_limits_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <charconv>

#include "frontend/dialogs/control_ids.h"
#include "frontend/records/zoom_math.h"
#include "frontend/routing/interaction.h"

namespace {

// A limit as the fields show it: "%.3e" in any locale.
QString limit_text(double value) {
    // to_chars writes no closing zero, so the length is taken from end. 1500 gives 1.500e+03, and
    // a long one such as -1.798e+308 takes 11 characters.
    char text[64];
    auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 3);
    if (ec != std::errc()) return QString();
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

// One row of the dialog. Row i goes with values[i], fields_[i] and texts[i], so all of them must
// keep the same order.
struct FieldSpec {
    const char* label;
    ControlId id;
};
// In the order the dialog reads them.
constexpr FieldSpec kFields[4] = {
    {"X Minimum:", ControlId::XMinimum},
    {"X Maximum:", ControlId::XMaximum},
    {"Y Minimum:", ControlId::YMinimum},
    {"Y Maxmum:", ControlId::YMaximum},
};

}  // namespace

AxisLimitsDialog::AxisLimitsDialog(QWidget* parent, Session& session, Interaction& interaction,
                                   GraphWindow& graph, GridType grid)
    : QDialog(parent), session_(session), interaction_(interaction), graph_(graph), grid_(grid) {
    setObjectName(QStringLiteral("AxisLimitsBox"));
    setWindowTitle(QStringLiteral("Axis Limits"));
    const double values[4] = {graph.zoom_xlow, graph.zoom_xhigh, graph.zoom_ylow, graph.zoom_yhigh};
    // Kept as numbers because the fields round: 1.23456 is shown as 1.235e+00, yet Cancel brings
    // back 1.23456.
    std::copy(values, values + 4, opened_limits_);
    opened_zoomed_ = graph.zoomed;
    auto* grid_layout = new QGridLayout;
    for (int i = 0; i < 4; i++) {
        auto* label = new QLabel(QString::fromLatin1(kFields[i].label), this);
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(control_name(kFields[i].id));
        fields_[i]->setMaxLength(kMaxField);
        fields_[i]->setText(limit_text(values[i]));
        label->setBuddy(fields_[i]);
        grid_layout->addWidget(label, i, 0);
        grid_layout->addWidget(fields_[i], i, 1);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* normal = new QPushButton(QStringLiteral("Normal Zoom"), this);
    ok->setObjectName(control_name(ControlId::Ok));
    cancel->setObjectName(control_name(ControlId::Cancel));
    normal->setObjectName(control_name(ControlId::NormalZoom));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AxisLimitsDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(normal, &QPushButton::clicked, this, &AxisLimitsDialog::normal_zoom);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(normal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_layout);
    layout->addLayout(buttons);
}

void AxisLimitsDialog::ok() {
    std::array<std::string, 4> texts;
    for (int i = 0; i < 4; i++) texts[i] = fields_[i]->text().toStdString();
    const AxisLimitsResult r = zoom_axis_limits(session_, graph_, grid_, texts);
    switch (r.outcome) {
        case AxisLimitsOutcome::Refused:
            // The box names the field, which keeps the focus for the correction.
            interaction_.message(this, BoxIcon::Error, QStringLiteral("Axis Limit Error"),
                                 QString::fromStdString(r.refusal));
            // r.field counts in the order of kFields. With the text selected, the next key
            // replaces it.
            fields_[r.field]->setFocus();
            fields_[r.field]->selectAll();
            return;
        // No single field is named here, so the focus is not moved; the box stays open with the
        // texts as typed.
        case AxisLimitsOutcome::Invalid:
            interaction_.message(this, BoxIcon::Error, QStringLiteral("Axis Limit Error"),
                                 QStringLiteral("Invalid Parameters"));
            return;
        case AxisLimitsOutcome::Accepted:
            // Sent once the graph holds the new limits, so a repaint already uses them.
            emit zoomChanged();
            accept();
            return;
    }
}

void AxisLimitsDialog::reject() {
    // A refused OK has already cleared the flag and read some fields into the limits.
    graph_.zoom_xlow = opened_limits_[0];
    graph_.zoom_xhigh = opened_limits_[1];
    graph_.zoom_ylow = opened_limits_[2];
    graph_.zoom_yhigh = opened_limits_[3];
    graph_.zoomed = opened_zoomed_;
    QDialog::reject();
}

void AxisLimitsDialog::normal_zoom() {
    // Only the flag is cleared; the limits stay in the graph.
    graph_.zoomed = false;
    emit zoomChanged();
    // done() does not pass through reject(), which would put the old flag back. The separate
    // result lets the caller tell this from OK and Cancel.
    done(kNormalZoom);
}
