/*
 * Collects the settings of one measurement and turns them into command lines for a callback to
 * run. The kind and span lists are filled in enum order, because their indexes are cast straight
 * back to enum values. refresh() reloads both curve lists through the sources callback, at
 * construction and when the window becomes active again. measure() takes its commands from
 * lines(); a refused field or request gives an empty list and a message in the status label, and
 * nothing is run.
 */
#include "frontend/dialogs/measure_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/records/number_field.h"

namespace {

constexpr MeasureKind kFirstKind = MeasureKind::RiseTime;
constexpr MeasureKind kLastKind = MeasureKind::Rms;

// Entry 0 stands for kFirstKind and the rest follow by position, so the combo must stay in enum
// order. An index of -1, no selection, is raised to 0 and gives RiseTime.
MeasureKind kind_at(int index) {
    return static_cast<MeasureKind>(static_cast<int>(kFirstKind) + std::max(index, 0));
}

bool has_levels(MeasureKind k) { return k == MeasureKind::RiseTime || k == MeasureKind::FallTime; }

// The combo's entries again, the current text kept when it is still among them.
void fill_curves(QComboBox* box, const std::vector<std::string>& curves) {
    // Read before clear(), which empties the edit field along with the list.
    const QString was = box->currentText();
    box->clear();
    for (const std::string& c : curves) box->addItem(QString::fromStdString(c));
    const int at = box->findText(was);
    // findText gives -1 for a text no longer listed; the combo then stays on the entry it took
    // while being filled.
    if (at >= 0) box->setCurrentIndex(at);
}

}  // namespace

MeasureDialog::MeasureDialog(QWidget* parent, Session& session, Callbacks callbacks)
    : QDialog(parent), session_(session), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("MeasureBox"));
    setWindowTitle(QStringLiteral("Measure"));
    setModal(false);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("MeasureKind"));
    for (int k = static_cast<int>(kFirstKind); k <= static_cast<int>(kLastKind); k++)
        kind_->addItem(QString::fromLatin1(measure_label(static_cast<MeasureKind>(k))));
    // Curves are the window's, but any expression may be typed.
    curve_ = new QComboBox(this);
    curve_->setObjectName(QStringLiteral("MeasureCurve"));
    curve_->setEditable(true);
    target_ = new QComboBox(this);
    target_->setObjectName(QStringLiteral("MeasureTarget"));
    target_->setEditable(true);
    low_ = new QLineEdit(QStringLiteral("10"), this);
    low_->setObjectName(QStringLiteral("MeasureLow"));
    high_ = new QLineEdit(QStringLiteral("90"), this);
    high_->setObjectName(QStringLiteral("MeasureHigh"));
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("MeasureSpan"));
    // lines() casts the index to MeasureSpan, so these texts must keep the enum's order.
    span_->addItems({QStringLiteral("Between the cursors"), QStringLiteral("Over the view"),
                     QStringLiteral("Whole curve")});
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("MeasureName"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("MeasureStatus"));
    // Messages are shown literally, so a '<' in one is not read as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Measure"), kind_);
    form->addRow(QStringLiteral("&Curve"), curve_);
    form->addRow(QStringLiteral("&Second curve"), target_);
    form->addRow(QStringLiteral("&Low level (%)"), low_);
    form->addRow(QStringLiteral("&High level (%)"), high_);
    form->addRow(QStringLiteral("&Where"), span_);
    form->addRow(QStringLiteral("Result &name"), name_);
    measure_ = new QPushButton(QStringLiteral("Measure"), this);
    measure_->setObjectName(QStringLiteral("MeasureButton"));
    measure_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(measure_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    connect(kind_, &QComboBox::currentIndexChanged, this, &MeasureDialog::kind_changed);
    connect(measure_, &QPushButton::clicked, this, &MeasureDialog::measure);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The signal was connected after the list was filled, so the first kind has to be applied by
    // hand. The fields this touches all exist by now.
    kind_changed();
    refresh();
}

void MeasureDialog::kind_changed() {
    const MeasureKind k = kind_at(kind_->currentIndex());
    low_->setEnabled(has_levels(k));
    high_->setEnabled(has_levels(k));
    target_->setEnabled(k == MeasureKind::Delay);
    // A placeholder is not part of text(), so a name left blank reaches the request as an empty
    // string.
    name_->setPlaceholderText(QString::fromLatin1(measure_default_name(k)));
    // A refusal shown for the former kind no longer applies.
    status_->clear();
}

// With curves a and b, the first fill leaves both combos on entry 0, and the last test then moves
// the second one to b. Without a sources callback the lists stay as they are.
void MeasureDialog::refresh() {
    if (!callbacks_.sources) return;
    const MeasureSources src = callbacks_.sources();
    fill_curves(curve_, src.curves);
    fill_curves(target_, src.curves);
    // A delay runs from the first curve to the second one, when the window has two.
    if (target_->currentIndex() == 0 && target_->count() > 1 && curve_->currentIndex() == 0)
        target_->setCurrentIndex(1);
}

std::vector<std::string> MeasureDialog::lines() {
    MeasureRequest r;
    r.kind = kind_at(kind_->currentIndex());
    r.name = name_->text().trimmed().toStdString();
    r.expr = curve_->currentText().toStdString();
    r.target = target_->currentText().toStdString();
    std::string error;
    auto refuse = [this](const std::string& why) {
        status_->setText(QString::fromStdString(why));
        return std::vector<std::string>{};
    };
    // Levels are read for rise and fall times alone, so bad text left in the disabled fields
    // cannot block another kind.
    if (has_levels(r.kind)) {
        const FieldValue lo =
            field_number(session_, {"Low level", 0.0}, low_->text().toStdString());
        if (!lo.value) return refuse(lo.refusal);
        const FieldValue hi =
            field_number(session_, {"High level", 0.0}, high_->text().toStdString());
        if (!hi.value) return refuse(hi.refusal);
        r.low_percent = *lo.value;
        r.high_percent = *hi.value;
    }
    const MeasureSources src = callbacks_.sources ? callbacks_.sources() : MeasureSources{};
    const auto span = static_cast<MeasureSpan>(std::max(span_->currentIndex(), 0));
    if (!measure_complete(r, span, src, &error)) return refuse(error);
    std::vector<std::string> out = measure_lines(r, &error);
    if (out.empty()) return refuse(error);
    status_->clear();
    return out;
}

// An empty list means lines() has already put up the reason.
void MeasureDialog::measure() {
    const std::vector<std::string> l = lines();
    if (!l.empty() && callbacks_.run) callbacks_.run(l);
}

// ActivationChange also arrives when the window loses activation; isActiveWindow() picks out the
// gain.
void MeasureDialog::changeEvent(QEvent* event) {
    // Back from the graph (new curves, cursors moved): the lists follow the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refresh();
    QDialog::changeEvent(event);
}
