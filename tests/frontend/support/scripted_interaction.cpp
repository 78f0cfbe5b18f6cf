/*
 * Stands in for the user by answering from queues, one for each kind of interaction. A call that
 * finds its queue empty fails the test and returns a cancelling answer, so the code under test
 * carries on without blocking. Message boxes need no answer and are only recorded. Answers left
 * over at destruction fail the test too, which catches an interaction that never took place.
 */
#include "frontend/support/scripted_interaction.h"

#include <QDialog>
#include <QTest>
#include <cstdio>

namespace {

// Removes and returns the oldest answer. The queue must not be empty, so each caller checks that
// first.
template <class Queue>
auto take(Queue& q) {
    // Moved out before the pop, which destroys the element.
    auto v = std::move(q.front());
    q.pop_front();
    return v;
}

}  // namespace

ScriptedInteraction::~ScriptedInteraction() {
    if (!all_used()) {
        std::fprintf(stderr, "ScriptedInteraction: answers queued but never asked for\n");
        QTest::qFail("scripted answers left unused", __FILE__, __LINE__);
    }
}

// qFail marks the test as failed but does not leave the calling function, so callers still have to
// return a cancelling value themselves.
void ScriptedInteraction::unexpected(const char* what, const QString& detail) {
    QByteArray message = QByteArray("unscripted ") + what + ": " + detail.toUtf8();
    std::fprintf(stderr, "ScriptedInteraction: %s\n", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

void ScriptedInteraction::message(QWidget* parent, BoxIcon icon, const QString& title,
                                  const QString& text) {
    boxes.push_back({icon, title, text, parent});
    if (expect_no_boxes) unexpected("message box", text);
}

bool ScriptedInteraction::question(QWidget*, const QString& title, const QString& text) {
    questions_shown << text;
    if (questions.empty()) {
        unexpected("question", title + " / " + text);
        return false;
    }
    return take(questions);
}

std::optional<QString> ScriptedInteraction::prompt(QWidget*, const QString& question,
                                                   const QString& previous) {
    // Recorded before the queue is checked, so an unscripted prompt shows up in the record as
    // well.
    prompts_shown.push_back({question, previous});
    if (prompts.empty()) {
        unexpected("prompt", question);
        return std::nullopt;
    }
    return take(prompts);
}

std::optional<QString> ScriptedInteraction::open_file(QWidget*, const FileDialogRequest& r) {
    file_requests.push_back(r);
    if (open_files.empty()) {
        unexpected("open-file dialog", r.title);
        return std::nullopt;
    }
    return take(open_files);
}

std::optional<QString> ScriptedInteraction::save_file(QWidget*, const FileDialogRequest& r) {
    file_requests.push_back(r);
    if (save_files.empty()) {
        unexpected("save-file dialog", r.title);
        return std::nullopt;
    }
    return take(save_files);
}

bool ScriptedInteraction::print_dialog(QWidget*, QPrinter& printer) {
    if (prints.empty()) {
        unexpected("print dialog", QString());
        return false;
    }
    return take(prints)(printer);
}

std::optional<QFont> ScriptedInteraction::choose_font(QWidget*, const QFont& initial) {
    fonts_seeded.push_back(initial);
    if (fonts.empty()) {
        unexpected("font dialog", initial.family());
        return std::nullopt;
    }
    return take(fonts);
}

int ScriptedInteraction::exec(QDialog& dialog) {
    dialogs_shown << dialog.objectName();
    if (dialogs.empty()) {
        unexpected("dialog", dialog.objectName());
        return QDialog::Rejected;
    }
    // The answer leaves the queue before it runs, so a dialog opened from within it takes the next
    // entry and not the same one again.
    return take(dialogs)(dialog);
}

void ScriptedInteraction::answer_dialog(int code) {
    // The dialog is not run or touched: exec hands code straight back, and the dialog's own
    // result() stays as it was.
    dialogs.push_back([code](QDialog&) { return code; });
}

QStringList ScriptedInteraction::box_texts() const {
    QStringList texts;
    for (const Box& b : boxes) texts << b.text;
    return texts;
}

void ScriptedInteraction::clear_shown() {
    boxes.clear();
    prompts_shown.clear();
    file_requests.clear();
    dialogs_shown.clear();
    questions_shown.clear();
}

bool ScriptedInteraction::all_used() const {
    return questions.empty() && prompts.empty() && open_files.empty() && save_files.empty() &&
           prints.empty() && fonts.empty() && dialogs.empty();
}
