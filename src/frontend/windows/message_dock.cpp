/*
 * Stacks the message pane over the console line in one dock, which may sit only at the bottom or
 * the top of the main window.
 */
#include "frontend/windows/message_dock.h"

#include <QVBoxLayout>

#include "frontend/routing/message_pane.h"
#include "frontend/windows/console_line.h"

MessageDock::MessageDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Messages"), parent),
      pane_(new MessagePane(this)),
      console_(new ConsoleLine(this)) {
    setObjectName(QStringLiteral("MessagesDock"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pane_, 1);
    layout->addWidget(console_);
    setWidget(body);
}

void MessageDock::focus_console() {
    // The dock may be hidden or behind another tab, so it's shown and raised before the console
    // takes the focus.
    show();
    raise();
    console_->setFocus(Qt::ShortcutFocusReason);
}
