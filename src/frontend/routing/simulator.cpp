/*
 * Finds an external program and runs it through QProcess in two ways: behind a modal box that can
 * cancel it, or beside the window with callbacks. In both, output goes from the process into a
 * bounded tail; the box redraws from it on a timer, while the background run also passes each
 * piece on. Both end in the process's finished signal, which drains the remaining output first and
 * leaves the last step to the event loop. A file stamp taken before a run is compared with the
 * file afterwards to tell whether it was written.
 */
#include "frontend/routing/simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "frontend/dialogs/control_ids.h"

QString simulator_replace_extension(const QString& path, const QString& extension) {
    // Only the last component's dot counts: "run.v2/results" has no extension.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // With ".bin", "out/run.cir" has its slash at 3 and its dot at 7 and gives "out/run.bin";
    // "run" has neither (both -1), so the extension is appended.
    if (dot > slash) return path.left(dot) + extension;
    return path + extension;
}

QString simulator_program() {
    QString name = qEnvironmentVariable("KORVA_SIMULATOR");
    if (name.isEmpty()) name = QStringLiteral("korva32");
    // A name with a slash is taken as a path, relative to the working directory, and PATH is not
    // searched. An empty result makes start() return false.
    if (name.contains(QLatin1Char('/'))) {
        QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return found;
    if (QCoreApplication::instance())
        return QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
    return QString();
}

QStringList simulator_arguments(const QString& circuit, const QString& result) {
    return {circuit, QStringLiteral("-r"), result};
}

SimulatorDialog::SimulatorDialog(QWidget* parent, const QString& program,
                                 const QStringList& arguments)
    : QDialog(parent), program_(program), arguments_(arguments), output_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("SimulatorBox"));
    setWindowTitle(QStringLiteral("Creating korva database"));
    auto* label = new QLabel(
        QStringLiteral("%1 %2").arg(QFileInfo(program).fileName(), arguments.join(' ')), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    output_->setObjectName(QStringLiteral("output"));
    output_->setReadOnly(true);
    output_->setMinimumSize(480, 160);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(control_name(ControlId::Cancel));
    connect(cancel, &QPushButton::clicked, this, &SimulatorDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(output_);
    layout->addWidget(cancel, 0, Qt::AlignRight);

    // Error output arrives through the standard output channel too, so read_output() sees both in
    // one stream.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &SimulatorDialog::read_output);
    connect(&process_, &QProcess::finished, this, &SimulatorDialog::finished);
    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &SimulatorDialog::refresh);
}

SimulatorDialog::~SimulatorDialog() {
    // Waiting here can still deliver finished(), which uses the tail and the text widget, so it
    // happens while both exist. The accept it posts is dropped with the dialog.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool SimulatorDialog::start() {
    if (program_.isEmpty()) return false;
    process_.start(program_, arguments_, QIODevice::ReadOnly);
    return process_.waitForStarted(5000);
}

QString SimulatorDialog::output() const { return QString::fromLocal8Bit(tail_.text()); }

void SimulatorDialog::read_output() {
    // What one read brings is what the pipe held: the tail takes it in linear time and the
    // text is redrawn later, once for many reads.
    const QByteArray bytes = process_.readAllStandardOutput();
    if (bytes.isEmpty()) return;
    tail_.add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // A running timer is not restarted, or steady output would keep putting the redraw off: reads
    // at 0, 30 and 60 ms share the one at 100 ms.
    if (!refresh_.isActive()) refresh_.start();
}

void SimulatorDialog::refresh() {
    // finished() calls this directly, so a redraw still pending is cancelled.
    refresh_.stop();
    output_->setPlainText(QString::fromLocal8Bit(tail_.last_lines(kShownLines)));
    output_->moveCursor(QTextCursor::End);
}

void SimulatorDialog::finished(int code, QProcess::ExitStatus status) {
    read_output();
    refresh();
    ended_ = true;
    exit_code_ = code;
    exit_status_ = status;
    // reject() is waiting for the process at this point and closes the box itself; an accept
    // posted here would come after it.
    if (cancelled_) return;
    // Closing from inside the signal would end the modal loop before Qt has finished with
    // the process's notifier; the next turn of the loop does it.
    QTimer::singleShot(0, this, &QDialog::accept);
}

void SimulatorDialog::reject() {
    if (!ended_) {
        // Set before the wait, because waitForFinished() can run finished() from inside it. The
        // process gets one second to end by itself, then is killed, so Cancel can block for about
        // three seconds.
        cancelled_ = true;
        process_.terminate();
        if (!process_.waitForFinished(1000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    QDialog::reject();
}

FileStamp file_stamp(const QString& path) {
    FileStamp s;
    // With an error code the file queries report failure instead of throwing; a path that cannot
    // be examined, or is a directory, counts as not existing.
    std::error_code ec;
    const std::filesystem::path p(path.toStdString());
    s.exists = std::filesystem::is_regular_file(p, ec);
    if (!s.exists) return s;
    s.time = std::filesystem::last_write_time(p, ec);
    s.size = std::filesystem::file_size(p, ec);
    return s;
}

bool file_rewritten(const FileStamp& before, const QString& path) {
    FileStamp now = file_stamp(path);
    if (!now.exists) return false;
    // Times are compared for difference, not order, so a file replaced by an older one counts as
    // rewritten, as does one of equal size with a new time.
    return !before.exists || now.time != before.time || now.size != before.size;
}

SimulatorRun::SimulatorRun(QObject* parent, const QString& program, const QStringList& arguments,
                           std::function<void(const std::string&)> output,
                           std::function<void(bool, const std::string&)> finished)
    : QObject(parent),
      program_(program),
      arguments_(arguments),
      output_(std::move(output)),
      finished_(std::move(finished)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &SimulatorRun::read_output);
    connect(&process_, &QProcess::finished, this, &SimulatorRun::ended);
}

SimulatorRun::~SimulatorRun() {
    // The wait can deliver ended(), and so a last call of output_, but the finished_ call posted
    // there is dropped with this object.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

// After a failed start QProcess emits no finished signal, so ended() does not run and the object
// stays until its parent or the caller deletes it.
bool SimulatorRun::start() {
    if (program_.isEmpty()) return false;
    process_.start(program_, arguments_, QIODevice::ReadOnly);
    // Waiting for the start only: the run itself goes on beside the window.
    return process_.waitForStarted(5000);
}

void SimulatorRun::read_output() {
    const QByteArray bytes = process_.readAllStandardOutput();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    tail_.add(text);
    if (output_ && !text.empty()) output_(std::string(text));
}

void SimulatorRun::ended(int code, QProcess::ExitStatus status) {
    // The last output must be in the tail before the failure text is built from it.
    read_output();
    const bool crashed = status == QProcess::CrashExit;
    const bool ok = !crashed && code == 0;
    const std::string failure = ok ? std::string() : simulator_failure_text(crashed, code, tail_);
    // The report may load a file or open a box: after the process's signal has returned.
    QTimer::singleShot(0, this, [this, ok, failure] {
        if (finished_) finished_(ok, failure);
        // The run goes away soon after the callback, so a pointer to it must not be kept beyond
        // that.
        deleteLater();
    });
}
