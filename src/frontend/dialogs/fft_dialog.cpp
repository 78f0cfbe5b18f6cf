/*
 * Collects a curve, a window function and a time range, and turns them into a checked request. The
 * constructor fills the controls from a starting request; accept() passes their text to fft_check
 * and either stores the resulting request and closes, or reports the refusal and stays open.
 * Callers read request() after the dialog has closed.
 */
#include "frontend/dialogs/fft_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <charconv>

#include "frontend/dialogs/dialog_layout.h"

namespace {

// Writes the shortest text that reads back as the same double, whatever the locale: 0.001 gives
// "0.001" and 0.000001 gives "1e-06". Shortest form needs far fewer than 64 characters.
QString number(double v) {
    char buf[64];
    // to_chars adds no terminating zero, so the length comes from the end pointer it returns.
    return QString::fromLatin1(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

}  // namespace

FftDialog::FftDialog(QWidget* parent, Session& session, const std::vector<std::string>& curves,
                     const FftRequest& start, std::function<void(const QString&)> error)
    : QDialog(parent),
      session_(session),
      curve_(new QComboBox(this)),
      window_(new QButtonGroup(this)),
      from_(new QLineEdit(number(start.from), this)),
      to_(new QLineEdit(number(start.to), this)),
      error_(std::move(error)) {
    setObjectName(QStringLiteral("FftBox"));
    setWindowTitle(QStringLiteral("FFT"));
    curve_->setObjectName(QStringLiteral("curve"));
    curve_->setEditable(true);
    for (const std::string& c : curves) curve_->addItem(QString::fromStdString(c));
    // Because the box is editable, this text is shown even when it is not among the listed curves,
    // and accept() reads the text, not the index.
    curve_->setCurrentText(QString::fromStdString(start.curve));
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));

    struct Button {
        FftWindow id;
        const char* text;
        const char* name;
    };
    const Button kButtons[] = {{FftWindow::Rectangular, "&Rectangular", "rectangular"},
                               {FftWindow::Hann, "&Hann", "hann"},
                               {FftWindow::BlackmanHarris, "&Blackman-Harris", "bh"}};
    auto* box = new QGroupBox(QStringLiteral("Window function"), this);
    auto* column = new QVBoxLayout(box);
    for (const Button& b : kButtons) {
        auto* button = new QRadioButton(QString::fromLatin1(b.text), box);
        button->setObjectName(QString::fromLatin1(b.name));
        // The enum value serves as the button's id, and accept() casts checkedId() back to
        // FftWindow; the two must stay in step.
        window_->addButton(button, static_cast<int>(b.id));
        column->addWidget(button);
        if (b.id == start.window) button->setChecked(true);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Curve:"), curve_);
    form->addRow(QStringLiteral("&From (s):"), from_);
    form->addRow(QStringLiteral("&To (s):"), to_);
    QDialogButtonBox* buttons = ok_cancel_buttons(this);
    // Goes to the override below, so OK cannot close the dialog without the check.
    connect(buttons, &QDialogButtonBox::accepted, this, &FftDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

void FftDialog::accept() {
    const FftCheck c = fft_check(session_, curve_->currentText().toStdString(),
                                 static_cast<FftWindow>(window_->checkedId()),
                                 from_->text().toStdString(), to_->text().toStdString());
    if (!c.request) {
        if (error_) error_(QString::fromStdString(c.refusal));
        // The casts give the branches one common type, which ?: requires. A refusal about neither
        // the curve nor From puts the focus on To.
        QWidget* field = c.field == FftField::Curve  ? static_cast<QWidget*>(curve_)
                         : c.field == FftField::From ? static_cast<QWidget*>(from_)
                                                     : static_cast<QWidget*>(to_);
        field->setFocus();
        return;
    }
    // Stored before the base class closes the dialog, so whoever is told of the acceptance already
    // finds it; a refused or cancelled dialog that was never accepted leaves it empty.
    request_ = c.request;
    QDialog::accept();
}
