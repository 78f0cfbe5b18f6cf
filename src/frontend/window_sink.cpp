/*
 * Turns the core's byte strings into QStrings and hands them to the user. Reports and error boxes
 * meet in add, which shows them at once or gathers them, depending on batching_. A caller brackets
 * a command line with begin_batch and end_batch and then passes the result to show, because
 * end_batch itself displays nothing. Prompts, listings and oops bypass the batch.
 */
#include "frontend/window_sink.h"

#include <QFont>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QWidget>

// The Interaction is held by reference and must outlive the sink.
WindowSink::WindowSink(Interaction& interaction, QWidget* owner)
    : interaction_(interaction), owner_(owner) {}

void WindowSink::add(BoxIcon icon, std::string_view text) {
    if (!batching_) {
        interaction_.message(owner_, icon, QString(),
                             QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
        return;
    }
    // Only the newest entry is compared, which keeps the order: A, A, B, A becomes A twice, B, A.
    if (!entries_.empty() && entries_.back().icon == icon && entries_.back().text == text) {
        entries_.back().count++;
        return;
    }
    entries_.push_back({icon, std::string(text), 1});
}

void WindowSink::report(OutKind, std::string_view text) { add(BoxIcon::Warning, text); }

void WindowSink::message_box(std::string_view text) { add(BoxIcon::Error, text); }

void WindowSink::oops(std::string_view text) {
    interaction_.message(owner_, BoxIcon::Error, QStringLiteral("Oops"),
                         QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

// No value means the prompt gave no answer, which differs from an empty one.
std::optional<std::string> WindowSink::prompt(std::string_view question,
                                              std::string_view previous) {
    std::optional<QString> answer = interaction_.prompt(
        owner_, QString::fromLocal8Bit(question.data(), static_cast<qsizetype>(question.size())),
        QString::fromLocal8Bit(previous.data(), static_cast<qsizetype>(previous.size())));
    if (!answer) return std::nullopt;
    return answer->toStdString();
}

void WindowSink::show_listing(std::string_view text, bool) {
    // A window of its own that does not block the rest of the program.
    auto* view = new QPlainTextEdit(owner_);
    // The flag makes this child of owner_ a top-level window; it is deleted on closing, or with
    // its owner.
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setObjectName(QStringLiteral("ListingWindow"));
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QString plain = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    view->setPlainText(plain);
    view->resize(640, 480);
    view->show();
}

void WindowSink::begin_batch() {
    batching_ = true;
    entries_.clear();
}

std::vector<WindowSink::Gathered> WindowSink::end_batch() {
    // From here on, a new report is shown at once again.
    batching_ = false;
    std::vector<Gathered> out;
    for (const Entry& e : entries_) {
        QString text = QString::fromLocal8Bit(e.text.data(), static_cast<qsizetype>(e.text.size()));
        // A text "a\n" that came three times becomes "a\n(3 times)\n".
        if (e.count > 1) {
            if (!text.endsWith('\n')) text += '\n';
            text += QStringLiteral("(%1 times)\n").arg(e.count);
        }
        // Only neighbours with the same icon are joined: warning, error, warning gives three
        // boxes.
        if (!out.empty() && out.back().icon == e.icon)
            out.back().text += text;
        else
            out.push_back({e.icon, text});
    }
    entries_.clear();
    return out;
}

void WindowSink::show(const std::vector<Gathered>& boxes) {
    for (const Gathered& g : boxes) interaction_.message(owner_, g.icon, QString(), g.text);
}
