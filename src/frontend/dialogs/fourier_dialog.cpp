/*
 * Edits the settings of a Fourier analysis and turns them into command lines. Text from the fields
 * goes through fourier_check, which stops at the first error or builds the lines; run() then shows
 * the error or hands the lines to the caller's callback. Scroll bar actions are mapped to
 * requests, and the resulting count is written to both the bar and its field. The counts kept in
 * harmonics_value_ and degree_value_ are where the next step starts; they change on a scroll or a
 * passed check, not while typing.
 */
#include "frontend/dialogs/fourier_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "frontend/dialogs/control_ids.h"
#include "frontend/records/number_field.h"

namespace {

// home and end are separate from low and high because each caller decides where those requests
// lead; whatever results is clamped at the end.
int scroll(int value, ScrollRequest request, int thumb, int low, int high, int home, int end) {
    switch (request) {
        case ScrollRequest::LineLeft:
            value -= 1;
            break;
        case ScrollRequest::LineRight:
            value += 1;
            break;
        case ScrollRequest::PageLeft:
            // A page is two steps, the same as the page step given to the bars in the constructor.
            value -= 2;
            break;
        case ScrollRequest::PageRight:
            value += 2;
            break;
        case ScrollRequest::Thumb:
            value = thumb;
            break;
        case ScrollRequest::Home:
            value = home;
            break;
        case ScrollRequest::End:
            value = end;
            break;
    }
    // Also pulls in a start value beyond the bar: with 60 harmonics, LineLeft makes 59, which
    // becomes 40. At the low end, 2 minus 1 goes back to 2.
    return std::clamp(value, low, high);
}

// A count field as the command language reads it; nothing when it is not a whole number.
std::optional<int> read_count(Session& s, const char* name, const QString& text) {
    FieldValue v = field_number(s, {name, std::nullopt, true}, text.toStdString());
    // The limit keeps the cast below within int, whose maximum is about 2.1e9; converting a double
    // outside that range is undefined.
    if (!v.value || std::fabs(*v.value) > 1e9) return std::nullopt;
    return static_cast<int>(*v.value);
}

// The format must contain exactly one conversion that takes a double, since it is passed on as a
// variable.
QString format_real(const char* format, double value) {
    // QString::asprintf formats in the C locale whatever the user's locale says.
    return QString::asprintf(format, value);
}

}  // namespace

// Home asks for 100, which the clamp brings down to 40, and End gives 2.
int fourier_scroll_harmonics(int value, ScrollRequest request, int thumb) {
    return scroll(value, request, thumb, kHarmonicsLow, kHarmonicsHigh, kMaxHarmonics,
                  kHarmonicsLow);
}

// Home gives 10 and End gives 1.
int fourier_scroll_degree(int value, ScrollRequest request, int thumb) {
    return scroll(value, request, thumb, kDegreeLow, kDegreeHigh, kDegreeHigh, kDegreeLow);
}

// Checks run in a fixed order and the first failure returns, so lines stays empty on every error.
// Both counts are read before the harmonics' range is tested: 200 harmonics with an unreadable
// degree is reported as a Polydegree error.
FourierCheck fourier_check(Session& s, const QString& harmonics, const QString& degree,
                           const QString& vectors, const QString& fundamental) {
    FourierCheck c;
    std::optional<int> n = read_count(s, "Harmonics", harmonics);
    if (!n) {
        c.error = QStringLiteral("Can't make sense of Harmonics entry");
        c.field = FourierField::Harmonics;
        return c;
    }
    c.harmonics = *n;
    std::optional<int> d = read_count(s, "Polydegree", degree);
    if (!d) {
        c.error = QStringLiteral("Can't make sense of Polydegree entry");
        c.field = FourierField::Degree;
        return c;
    }
    c.degree = *d;
    // Too large a count is both corrected and refused: 150 returns 100 with capped set and an
    // error. run() writes 100 into the field and stops, so pressing the button again gets past
    // this test.
    if (c.harmonics > kMaxHarmonics) {
        c.error = QStringLiteral("Too many harmonics, 100 is max");
        c.field = FourierField::Harmonics;
        c.harmonics = kMaxHarmonics;
        c.capped = true;
        return c;
    }
    if (c.harmonics < 1) {
        // The count was readable, so there is no refusal text yet; the field is read again with
        // 1.0 as its second setting, and only the wording of that refusal is used.
        c.error = QString::fromStdString(
            field_number(s, {"Harmonics", 1.0, true}, harmonics.toStdString()).refusal);
        c.field = FourierField::Harmonics;
        return c;
    }
    // The dialog's field has the same length limit; cutting here applies it to direct callers too.
    c.vectors = vectors.left(kMaxVectorList).toStdString();
    if (c.vectors.empty()) {
        c.error = QStringLiteral("Enter your vector(s)");
        c.field = FourierField::Vectors;
        return c;
    }
    FieldValue f =
        field_number(s, {"Fundamental Frequency", std::nullopt, false}, fundamental.toStdString());
    // An unreadable entry becomes 0, so it and a typed zero share one error.
    c.fundamental = f.value.value_or(0);
    if (c.fundamental == 0) {
        c.error = QStringLiteral("Can't make sense of Fundamental entry");
        c.field = FourierField::Fundamental;
        return c;
    }
    // The two settings come before the command that is to use them. With 10 harmonics, degree 1,
    // fundamental 20000 and vectors "v(1)" the lines are "set nfreqs = 10", "set polydegree = 1"
    // and "fourier 2.0000e+04 v(1)"; the space at the end of the format separates the vectors.
    c.lines.push_back(QString::asprintf("set nfreqs = %d", c.harmonics).toStdString());
    c.lines.push_back(QString::asprintf("set polydegree = %d", c.degree).toStdString());
    c.lines.push_back(format_real("fourier %.4e ", c.fundamental).toStdString() + c.vectors);
    return c;
}

FourierDialog::FourierDialog(QWidget* parent, Session& session, const FourierSettings& settings,
                             Callbacks callbacks)
    : QDialog(parent),
      session_(session),
      fundamental_(new QLineEdit(this)),
      harmonics_(new QLineEdit(this)),
      degree_(new QLineEdit(this)),
      vectors_(new QLineEdit(this)),
      harmonics_bar_(new QScrollBar(Qt::Horizontal, this)),
      degree_bar_(new QScrollBar(Qt::Horizontal, this)),
      harmonics_value_(settings.harmonics),
      degree_value_(settings.degree),
      opened_with_(settings),
      callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("FourierBox"));
    setWindowTitle(QStringLiteral("Fourier Analysis"));
    fundamental_->setObjectName(control_name(ControlId::FourierFundamental));
    harmonics_bar_->setObjectName(control_name(ControlId::FourierHarmonicsBar));
    harmonics_->setObjectName(control_name(ControlId::FourierHarmonics));
    degree_bar_->setObjectName(control_name(ControlId::FourierDegreeBar));
    degree_->setObjectName(control_name(ControlId::FourierDegree));
    vectors_->setObjectName(control_name(ControlId::FourierVectors));
    vectors_->setMaxLength(kMaxVectorList);

    fundamental_->setText(format_real("%.3e", settings.fundamental));
    harmonics_->setText(QString::number(settings.harmonics));
    degree_->setText(QString::number(settings.degree));
    vectors_->setText(QString::fromStdString(settings.vectors));
    harmonics_bar_->setRange(kHarmonicsLow, kHarmonicsHigh);
    degree_bar_->setRange(kDegreeLow, kDegreeHigh);
    for (QScrollBar* bar : {harmonics_bar_, degree_bar_}) {
        bar->setSingleStep(1);
        bar->setPageStep(2);
        bar->setMinimumWidth(120);
        // actionTriggered is emitted after the slider position has moved but before the value
        // follows, which lets scrolled() substitute its own position. It is not emitted by
        // setValue, so the calls below leave the fields alone.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { scrolled(bar, action); });
    }
    // The bar limits itself to its range: a setting of 60 leaves it at 40 while the field and
    // harmonics_value_ hold 60.
    harmonics_bar_->setValue(settings.harmonics);
    degree_bar_->setValue(settings.degree);
    harmonics_->setMaximumWidth(60);
    degree_->setMaximumWidth(60);

    auto* grid = new QGridLayout;
    auto add_label = [this, grid](const char* text, int row, QWidget* buddy) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(buddy);
        grid->addWidget(label, row, 0);
    };
    add_label("Fundamental Frequency:", 0, fundamental_);
    grid->addWidget(fundamental_, 0, 1, 1, 2);
    add_label("Harmonics:", 1, harmonics_);
    grid->addWidget(harmonics_bar_, 1, 1);
    grid->addWidget(harmonics_, 1, 2);
    add_label("Polydegree:", 2, degree_);
    grid->addWidget(degree_bar_, 2, 1);
    grid->addWidget(degree_, 2, 2);
    add_label("Vector List:", 3, vectors_);
    grid->addWidget(vectors_, 3, 1, 1, 2);

    auto* show = new QPushButton(QStringLiteral("Show Tabular Data"), this);
    auto* create = new QPushButton(QStringLiteral("Create File"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    show->setObjectName(control_name(ControlId::FourierShow));
    create->setObjectName(control_name(ControlId::FourierCreateFile));
    cancel->setObjectName(control_name(ControlId::Cancel));
    // Enter in a field presses this button. The other two give up autoDefault, or they would take
    // over as default when focused.
    show->setDefault(true);
    create->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Both buttons take the same path and differ only in the flag. run() does not close the
    // dialog, so another analysis can follow.
    connect(show, &QPushButton::clicked, this, [this] { run(false); });
    connect(create, &QPushButton::clicked, this, [this] { run(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(show);
    row->addWidget(create);
    row->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    vectors_->setFocus();
}

void FourierDialog::scrolled(QScrollBar* bar, int action) {
    ScrollRequest request;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            request = ScrollRequest::LineLeft;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            request = ScrollRequest::LineRight;
            break;
        case QAbstractSlider::SliderPageStepSub:
            request = ScrollRequest::PageLeft;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            request = ScrollRequest::PageRight;
            break;
        case QAbstractSlider::SliderMove:
            request = ScrollRequest::Thumb;
            break;
        case QAbstractSlider::SliderToMinimum:
            request = ScrollRequest::Home;
            break;
        case QAbstractSlider::SliderToMaximum:
            request = ScrollRequest::End;
            break;
        default:
            // Other actions change nothing; returning here also ensures that request is set
            // whenever the code below uses it.
            return;
    }
    // Qt has already moved the slider by its own rule; the table's value replaces it.
    const int thumb = bar->sliderPosition();
    if (bar == harmonics_bar_) {
        // Steps start from the kept count, not from the text: if 25 is typed but not run while the
        // count is 10, LineRight gives 11.
        harmonics_value_ = fourier_scroll_harmonics(harmonics_value_, request, thumb);
        // Qt takes the slider position as the bar's value once this handler returns, so setting
        // the position is enough.
        bar->setSliderPosition(harmonics_value_);
        harmonics_->setText(QString::number(harmonics_value_));
    } else {
        degree_value_ = fourier_scroll_degree(degree_value_, request, thumb);
        bar->setSliderPosition(degree_value_);
        degree_->setText(QString::number(degree_value_));
    }
}

void FourierDialog::run(bool leave_file) {
    FourierCheck c = fourier_check(session_, harmonics_->text(), degree_->text(), vectors_->text(),
                                   fundamental_->text());
    // Must come before the error branch, because a capped count also carries an error and returns
    // there.
    if (c.capped) harmonics_->setText(QString::number(c.harmonics));
    if (!c.error.isEmpty()) {
        if (callbacks_.error) callbacks_.error(c.error);
        // The field the box was about keeps the focus, its text chosen for typing over.
        if (QLineEdit* e = field(c.field)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    // Taken over only after the check has passed, so a refused entry does not become the start of
    // the next scroll step.
    harmonics_value_ = c.harmonics;
    degree_value_ = c.degree;
    // Override cursors form a stack, so this call and the restore below must stay paired. The wait
    // cursor covers the whole callback.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (callbacks_.run) callbacks_.run(c.lines, leave_file);
    QApplication::restoreOverrideCursor();
}

QLineEdit* FourierDialog::field(FourierField f) const {
    switch (f) {
        case FourierField::Fundamental:
            return fundamental_;
        case FourierField::Harmonics:
            return harmonics_;
        case FourierField::Degree:
            return degree_;
        case FourierField::Vectors:
            return vectors_;
        case FourierField::None:
            break;
    }
    // None has no field, and run() then leaves the focus where it is.
    return nullptr;
}

// Starts from the settings the dialog opened with, so a number that cannot be read keeps its
// earlier value instead of raising an error. The vector list is taken as it stands, even when
// empty.
FourierSettings FourierDialog::settings() const {
    FourierSettings s = opened_with_;
    // An entry of 150 is stored as 100, while 0 or unreadable text keeps the opening count.
    if (std::optional<int> n = read_count(session_, "Harmonics", harmonics_->text()); n && *n >= 1)
        s.harmonics = std::min(*n, kMaxHarmonics);
    if (std::optional<int> n = read_count(session_, "Polydegree", degree_->text())) s.degree = *n;
    FieldValue f = field_number(session_, {"Fundamental Frequency", std::nullopt, false},
                                fundamental_->text().toStdString());
    // Zero is left out because fourier_check would refuse it at the next run.
    if (f.value && *f.value != 0) s.fundamental = *f.value;
    s.vectors = vectors_->text().toStdString();
    return s;
}
