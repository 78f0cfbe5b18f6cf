/*
 * Builds one row of buttons around numeric identifiers: an identifier names the widget, picks the
 * icon files and is what send_ receives. Image buttons report through their button group and the
 * others through their own clicked signal, and both ways end in press, the one place that calls
 * send_. The pressed state lives in the two groups, not in fields of the bar.
 */
#include "frontend/windows/tool_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "frontend/windows/action_table.h"

namespace {

// A button whose icon shows the up image, or the down image while it is its group's pressed one.
QToolButton* image_button(int id, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("button-%1").arg(id));
    // Needed for the icon's On image and for the group to remember the button.
    b->setCheckable(true);
    b->setAutoRaise(false);
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/button-%1.svg").arg(id), QSize(), QIcon::Normal,
                 QIcon::Off);
    // The down image has the identifier plus 1000: button 1011 shows button-1011.svg when up and
    // button-2011.svg when down.
    icon.addFile(QStringLiteral(":/images/button-%1.svg").arg(id + 1000), QSize(), QIcon::Normal,
                 QIcon::On);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    if (const char* tip = toolbar_tip(id)) b->setToolTip(QString::fromLatin1(tip));
    b->setFixedSize(32, 32);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    return b;
}

}  // namespace

ToolBar::ToolBar(std::function<void(int)> send, QWidget* parent)
    : QWidget(parent), send_(std::move(send)) {
    setObjectName(QStringLiteral("ToolBar"));
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    files_ = new QButtonGroup(this);
    views_ = new QButtonGroup(this);
    // Within a group a press releases the button pressed before, while the other group is not
    // affected. No button starts checked, so pressed() gives 0 until one is.
    files_->setExclusive(true);
    views_->setExclusive(true);
    for (int id = 1011; id <= 1015; id++) {
        QToolButton* b = image_button(id, this);
        files_->addButton(b, id);
        row->addWidget(b);
    }
    row->addSpacing(10);
    // The label is the identifier less 1000: 1003 shows 3, and 1010 shows 10+ on a wider button.
    for (int id = 1000; id <= 1010; id++) {
        auto* b =
            new QPushButton(id == 1010 ? QStringLiteral("10+") : QString::number(id - 1000), this);
        b->setObjectName(QStringLiteral("button-%1").arg(id));
        b->setFixedSize(id == 1010 ? 30 : 22, 26);
        connect(b, &QPushButton::clicked, this, [this, id] { press(id); });
        row->addWidget(b);
    }
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("edit-1017"));
    number_->setFixedWidth(36);
    // The user cannot type here; press fills in the number.
    number_->setReadOnly(true);
    row->addWidget(number_);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("button-1016"));
    clear->setFixedHeight(26);
    connect(clear, &QPushButton::clicked, this, [this] { press(1016); });
    row->addWidget(clear);
    row->addSpacing(10);
    for (int id = 3001; id <= 3010; id++) {
        QToolButton* b = image_button(id, this);
        views_->addButton(b, id);
        row->addWidget(b);
    }
    row->addStretch(1);
    // idClicked follows clicks, not setChecked, so code that changes the pressed button sends
    // nothing.
    connect(files_, &QButtonGroup::idClicked, this, &ToolBar::press);
    connect(views_, &QButtonGroup::idClicked, this, &ToolBar::press);
    setFixedHeight(kHeight);
}

QAbstractButton* ToolBar::button(int id) const {
    // Looks the button up by object name, so a new button must be named in the same pattern. The
    // field is named edit-1017, so 1017 gives null.
    return findChild<QAbstractButton*>(QStringLiteral("button-%1").arg(id));
}

int ToolBar::pressed(int group_first_id) const {
    // Any value but 1011 selects the second group. Qt reports -1 for no checked button, which
    // becomes 0.
    const QButtonGroup* g = group_first_id == 1011 ? files_ : views_;
    return g->checkedId() < 0 ? 0 : g->checkedId();
}

void ToolBar::press(int id) {
    // The field is set before send_, so a receiver that reads it finds the new number. Button 1010
    // writes 10, without the plus of its label.
    if (id >= 1000 && id <= 1010) number_->setText(QString::number(id - 1000));
    send_(id);
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(192, 192, 192));
    p.setPen(Qt::white);
    p.drawLine(0, 0, width() - 1, 0);
    // A style may report a frame width of 0; the bottom border is at least one pixel.
    const int border = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    p.fillRect(0, height() - border, width(), border, palette().color(QPalette::WindowText));
}
