/*
 * Keeps a MessageLog and a text view in step. New text goes into the log first, and the view then
 * appends just the entries that it gained; Copy takes its text from the log, while shown_text
 * reads the view. Both have the same limit, so old lines leave both.
 */
#include "frontend/routing/message_pane.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QVBoxLayout>

namespace {

QColor colour_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QColor(0xc0, 0x00, 0x00);
        case MessageKind::Warning:
            return QColor(0xa0, 0x5a, 0x00);
        case MessageKind::Output:
            break;
    }
    return QColor(Qt::black);
}

}  // namespace

MessagePane::MessagePane(QWidget* parent) : QWidget(parent), view_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("MessagePane"));
    view_->setObjectName(QStringLiteral("messages"));
    view_->setReadOnly(true);
    // One block holds one line, so the view's limit matches the log's as long as an entry shows as
    // a single line.
    view_->setMaximumBlockCount(static_cast<int>(MessageLog::kMaxEntries));
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("clear"));
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    connect(clear, &QPushButton::clicked, this, &MessagePane::clear);
    connect(copy, &QPushButton::clicked, this, &MessagePane::copy);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
}

void MessagePane::add(MessageKind kind, std::string_view text) {
    const std::string now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
    const std::size_t added = log_.add(kind, text, now);
    // Nothing reached the log, so written() is not emitted either.
    if (added == 0) return;
    // Only the lines just added are laid out; the view drops its oldest as the log does.
    const std::deque<MessageEntry>& all = log_.entries();
    // One text can add more lines than the log keeps. Without the min the start index would wrap
    // below 0; with 50 entries, 3 of them new, it is 47.
    const std::size_t n = std::min(added, all.size());
    QTextCursor cursor(view_->document());
    for (std::size_t i = all.size() - n; i < all.size(); i++) {
        cursor.movePosition(QTextCursor::End);
        // An empty document already has one block, so the first line needs no new one and no blank
        // line appears.
        if (!view_->document()->isEmpty()) cursor.insertBlock();
        QTextCharFormat format;
        format.setForeground(colour_of(all[i].kind));
        cursor.insertText(QString::fromStdString(MessageLog::shown(all[i])), format);
    }
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    emit written();
}

void MessagePane::clear() {
    // Both must be emptied, or Copy would still give the old lines.
    log_.clear();
    view_->clear();
}

void MessagePane::copy() const {
    QGuiApplication::clipboard()->setText(QString::fromStdString(log_.text()));
}

QString MessagePane::shown_text() const { return view_->toPlainText(); }
