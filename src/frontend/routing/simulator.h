// Starting the external circuit simulator: its program (KORVA_SIMULATOR, default "korva32",
// found on PATH or beside this program), its arguments "CIRCUIT -r RESULT" as a list (never
// through a shell), and the progress box that waits for a run without blocking the window.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "frontend/records/simulator_report.h"

class QPlainTextEdit;

// path with the extension of its last component (from its last ".") replaced by extension
// (".bin", ".cir"); extension appended when that component has no ".".
QString simulator_replace_extension(const QString& path, const QString& extension);
// The simulator's program as a path to start, or empty when it cannot be found.
QString simulator_program();
// The argument list of one run.
QStringList simulator_arguments(const QString& circuit, const QString& result);

// The progress box of a run the program waits for ("SimulatorBox"): the last lines of the
// simulator's output as it comes and a Cancel button that ends the process. Whatever the
// simulator writes (a line without end, megabytes a second), the box keeps a bounded tail,
// does work linear in what one read brings, and redraws its text at most kRefreshMs apart, so
// Cancel stays at hand. The box closes itself when the process ends; result() is
// QDialog::Accepted then, Rejected after Cancel.
class SimulatorDialog : public QDialog {
    Q_OBJECT
  public:
    SimulatorDialog(QWidget* parent, const QString& program, const QStringList& arguments);
    ~SimulatorDialog() override;

    // Starts the process; false (with nothing started) when it cannot be.
    bool start();
    bool cancelled() const { return cancelled_; }
    bool crashed() const { return exit_status_ == QProcess::CrashExit; }
    int exit_code() const { return exit_code_; }
    // The output kept: its last lines.
    QString output() const;
    // The last lines the simulator wrote, for the report of a failed run.
    const SimulatorTail& tail() const { return tail_; }
    // The lines the box shows, and how often at most it redraws them.
    static constexpr std::size_t kShownLines = 100;
    static constexpr int kRefreshMs = 100;

    void reject() override;

  private:
    void read_output();
    void refresh();
    void finished(int code, QProcess::ExitStatus status);

    QProcess process_;
    QString program_;
    QStringList arguments_;
    QPlainTextEdit* output_;
    QTimer refresh_;
    bool cancelled_ = false;
    bool ended_ = false;
    int exit_code_ = -1;
    QProcess::ExitStatus exit_status_ = QProcess::NormalExit;
    SimulatorTail tail_;
};

// A run the program does not wait for (Create Korva Database): the simulator's output goes to
// output as it comes, and finished is called once with the run's end (ok: exit status 0) and,
// for a failure, its report ("Error: the simulator failed (...)" and its last lines). The run
// deletes itself after finished; it ends the process when its parent goes first.
class SimulatorRun : public QObject {
    Q_OBJECT
  public:
    SimulatorRun(QObject* parent, const QString& program, const QStringList& arguments,
                 std::function<void(const std::string&)> output,
                 std::function<void(bool ok, const std::string& failure)> finished);
    ~SimulatorRun() override;
    // Starts the process; false (and nothing started, nothing called) when it cannot be.
    bool start();

  private:
    void read_output();
    void ended(int code, QProcess::ExitStatus status);

    QProcess process_;
    QString program_;
    QStringList arguments_;
    SimulatorTail tail_;
    std::function<void(const std::string&)> output_;
    std::function<void(bool, const std::string&)> finished_;
};

// What a result file looks like before a run, to tell afterwards whether the run wrote it.
struct FileStamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
};
FileStamp file_stamp(const QString& path);
// True when the file exists now and was not there, or has another time or size, before.
bool file_rewritten(const FileStamp& before, const QString& path);
