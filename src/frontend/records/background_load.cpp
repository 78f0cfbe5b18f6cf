/*
 * Reads plots on a second thread while the session's output sink and progress hook point at this
 * object. The reading thread leaves its plots under lock_ and signals over_; progress and
 * cancellation pass through atomics. finish() then joins, restores the session, replays the
 * gathered output and enters the plots, in that order.
 */
#include "frontend/records/background_load.h"

#include <system_error>
#include <utility>

#include "session.h"

BackgroundLoad::BackgroundLoad(Session& s, std::string path)
    : s_(s), path_(std::move(path)), sink_(s.out.sink), progress_(s.vec.load_progress) {
    // Both hooks are switched before the thread starts, since the read uses the session from then
    // on.
    s_.out.sink = &gathered_;
    s_.vec.load_progress = this;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Here the read is over, and done_ set, before the constructor returns.
        run();
    }
}

BackgroundLoad::~BackgroundLoad() {
    // Destroying a joinable std::thread ends the program, and the hooks may go back only once the
    // reader has stopped.
    if (thread_.joinable()) thread_.join();
    restore();
}

void BackgroundLoad::run() {
    // Read without the lock, so done() and wait_for() are not held up meanwhile.
    std::vector<std::unique_ptr<Plot>> plots = db_read_file(s_, path_);
    std::lock_guard<std::mutex> hold(lock_);
    plots_ = std::move(plots);
    done_ = true;
    over_.notify_all();
}

void BackgroundLoad::restore() {
    // A second pass could overwrite a sink set since the first.
    if (restored_) return;
    restored_ = true;
    s_.out.sink = sink_;
    s_.vec.load_progress = progress_;
}

bool BackgroundLoad::wait_for(std::chrono::milliseconds time) {
    std::unique_lock<std::mutex> hold(lock_);
    return over_.wait_for(hold, time, [this] { return done_; });
}

bool BackgroundLoad::done() const {
    std::lock_guard<std::mutex> hold(lock_);
    return done_;
}

std::optional<double> BackgroundLoad::fraction() const {
    const std::uint64_t total = total_.load();
    if (total == 0) return std::nullopt;
    const std::uint64_t read = read_.load();
    // 30 of 120 bytes gives 0.25; a count past the total is held at 1.
    return read >= total ? 1.0 : static_cast<double>(read) / static_cast<double>(total);
}

void BackgroundLoad::finish() {
    if (finished_) return;
    finished_ = true;
    // After the join, plots_ needs no lock.
    if (thread_.joinable()) thread_.join();
    restore();
    if (sink_) gathered_.replay(*sink_);
    db_enter_plots(s_, path_, std::move(plots_));
}

void BackgroundLoad::begin(const std::string&, std::uint64_t total) {
    // Zeroed first, so fraction() cannot set an old count against the new total.
    read_.store(0);
    total_.store(total);
}

bool BackgroundLoad::advance(std::uint64_t done) {
    read_.store(done);
    return !cancel_.load();
}

void BackgroundLoad::Gathered::report(OutKind kind, std::string_view text) {
    // Any kind other than Report is kept as Output.
    items_.push_back({kind == OutKind::Report ? Kind::Report : Kind::Output, std::string(text)});
}

void BackgroundLoad::Gathered::message_box(std::string_view text) {
    items_.push_back({Kind::Box, std::string(text)});
}

void BackgroundLoad::Gathered::show_listing(std::string_view text, bool leave_file) {
    items_.push_back({Kind::Listing, std::string(text), leave_file});
}

void BackgroundLoad::Gathered::plain_stdout(std::string_view text) {
    items_.push_back({Kind::Plain, std::string(text)});
}

void BackgroundLoad::Gathered::replay(OutputSink& sink) const {
    for (const Item& i : items_) {
        switch (i.kind) {
            case Kind::Report:
                sink.report(OutKind::Report, i.text);
                break;
            case Kind::Output:
                sink.report(OutKind::Output, i.text);
                break;
            case Kind::Box:
                sink.message_box(i.text);
                break;
            case Kind::Listing:
                sink.show_listing(i.text, i.leave_file);
                break;
            case Kind::Plain:
                sink.plain_stdout(i.text);
                break;
        }
    }
}
