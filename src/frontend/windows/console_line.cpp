/*
 * Edits one command line, recalls earlier ones with Up and Down, and completes on Tab. Entered
 * text leaves through the lineEntered signal; completion comes from the complete and
 * show_candidates callbacks, which may be unset.
 */
#include "frontend/windows/console_line.h"

#include <QEvent>
#include <QKeyEvent>

ConsoleLine::ConsoleLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("console"));
    setPlaceholderText(QStringLiteral("Command (Ctrl+L)"));
    setMaxLength(4096);
}

bool ConsoleLine::event(QEvent* e) {
    // Tab completes here instead of moving the focus on.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift+Tab reaches Qt as Key_Backtab, so it still moves the focus back.
        if (k->key() == Qt::Key_Tab &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            tab();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void ConsoleLine::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Up:
            setText(QString::fromStdString(history_.up(text().toStdString())));
            return;
        case Qt::Key_Down:
            setText(QString::fromStdString(history_.down(text().toStdString())));
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Copied before clear empties the field; the signal goes last, so its receivers find
            // the field ready for new text.
            const QString line = text();
            history_.add(line.toStdString());
            clear();
            emit lineEntered(line);
            return;
        }
        default:
            QLineEdit::keyPressEvent(e);
    }
}

void ConsoleLine::tab() {
    if (!complete) return;
    const QString all = text();
    // Only the text left of the cursor is completed.
    const QString before = all.left(cursorPosition());
    Completion c = complete(before.toStdString());
    if (!c.insert.empty()) {
        insert(QString::fromStdString(c.insert));
        return;
    }
    if (!c.listed.empty() && show_candidates) show_candidates(c.listed);
}
