// Output routing of the window program: reports and out_printf texts become message boxes,
// finished listings go through a temporary file into a listing window, and the prompt box
// answers commands (and `$<`). Owns the boxes gathered for the command line in hand, the boxes
// queued by painting, and the pager's on/off state.
//
// The caller brackets every command line it runs with begin_line/end_line. The texts of one
// line are gathered into one box per kind (a block of lines said again, and a line said again
// within its block, once with its count) shown at end_line; a line run for a paint (or print, or
// copy) queues its boxes until show_queued, so no modal box opens inside painting, and it shows
// nothing when the record's line and its boxes are the same as at the record's last paint. Which
// record's paint flags a line may change is the caller's business; the sink only uses the record as
// a key.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/records/message_log.h"
#include "frontend/routing/interaction.h"
#include "frontend/routing/listing_window.h"
#include "util/output.h"

class QWidget;

enum class LineKind {
    Command,  // a line run outside painting: its boxes show when it ends
    Paint,    // a line run to paint, print or copy: its boxes wait for show_queued
    Batch,    // begin_batch/end_batch: the boxes are handed to the caller
};

class WindowSink : public QObject, public OutputSink {
    Q_OBJECT
  public:
    // Boxes are owned by main_window (may be null in tests).
    WindowSink(Interaction& interaction, QWidget* main_window);
    ~WindowSink() override;

    // A command line is about to run for record (null: a line from a menu item or dialog that
    // belongs to no window). Lines may nest; texts go to the innermost.
    void begin_line(const void* record, LineKind kind, std::string_view line);
    // The line has ended: a command line's boxes are shown now, a paint line's are queued
    // (and shown from the event loop unless show_queued comes first).
    void end_line();
    // Shows the boxes queued by painting, in order.
    void show_queued();
    // The record's line was stored anew (a dialog's OK) or the record is going away: its next
    // paint shows its boxes even when they are the same as before.
    void forget(const void* record);

    // The first error line said so far by the line in hand ("" for none).
    std::string first_error() const;
    // Boxes waiting for show_queued.
    std::size_t queued() const { return queued_.size(); }
    // The listing window opened last, while it is open.
    ListingWindow* last_listing() const { return last_listing_; }
    // True once creating a temporary file has failed: listings are dropped from then on.
    bool pager_off() const { return pager_off_; }
    // From begin_gather to end_gather, listings that are not to be left on disk are kept
    // together in memory (up to ListingWindow::kShownBytes) instead of each opening a window;
    // end_gather hands them over, in order.
    void begin_gather();
    QByteArray end_gather();

    void report(OutKind kind, std::string_view text) override;
    void message_box(std::string_view text) override;
    void show_listing(std::string_view text, bool leave_file) override;
    // A listing goes to its temporary file as it is made, never whole into memory.
    void listing_begin(bool leave_file) override;
    void listing_part(std::string_view text) override;
    void listing_end() override;
    std::optional<std::string> prompt(std::string_view question,
                                      std::string_view previous) override;
    void oops(std::string_view text) override;
    // The quit and help commands: answered by the main window when it has set these.
    bool quit_requested() override { return on_quit && on_quit(); }
    bool help_requested(std::string_view topic) override { return on_help && on_help(topic); }
    std::function<bool()> on_quit;
    std::function<bool(std::string_view)> on_help;
    // Between the commands of a running line: the window's Stop.
    void poll() override {
        if (on_poll) on_poll();
    }
    std::function<void()> on_poll;

    // The message pane: when set, every report, output and out_printf text of a line goes
    // there (as one text per kind when the line ends), and only a line's errors, and the boxes
    // of the output routing's own failures, still open a box.
    std::function<void(MessageKind, std::string_view)> on_message;
    // Report in Message Boxes: with the pane set, information opens its box as well.
    bool information_boxes = false;
    // While set (and the pane is), a listing goes to the pane as output instead of a listing
    // window: the short listings the window asks for itself (the browser's Display).
    bool listings_to_pane = false;

    // For a caller that shows the boxes itself: from begin_batch to end_batch the texts are
    // gathered like a line's, and end_batch hands them over instead of showing them.
    struct Gathered {
        BoxIcon icon;
        QString text;  // as the box shows it
        QString title;
    };
    void begin_batch();
    std::vector<Gathered> end_batch();
    bool batching() const;
    // Shows boxes handed over by end_batch.
    void show(const std::vector<Gathered>& boxes);

    // At most this many lines are shown in one gathered box; the rest are counted.
    static constexpr int kMaxBoxLines = 50;

  private:
    struct Box {
        BoxIcon icon;
        QString title;
        std::string text;  // every text given, in order
        MessageKind kind = MessageKind::Output;
    };
    struct Frame {
        const void* record;
        LineKind kind;
        std::string line;
        std::vector<Box> boxes;
    };
    struct PaintMemo {
        std::string line;
        std::string boxes;  // the boxes of the last paint, as one signature
    };

    // Shows a box now, or gathers it into the line in hand.
    void post(BoxIcon icon, const QString& title, std::string_view text,
              MessageKind kind = MessageKind::Error);
    MessageKind kind_of(std::string_view text) const;
    // Hands a line's gathered texts to the pane; true when the box is to be shown as well.
    bool to_pane(const Box& box);
    void show(const Box& box);
    // A new temporary file for a listing, open for writing: its descriptor and path, or
    // nothing (after saying why).
    std::optional<std::pair<int, QString>> create_temp_file();
    // The listing being written: its file (-1: none, or dropped), its path, and whether it is
    // to be left on disk.
    int listing_fd_ = -1;
    QString listing_path_;
    bool listing_leave_ = false;
    // A listing on its way to the pane, kept to a bound.
    bool listing_to_pane_ = false;
    std::string pane_listing_;

    Interaction& interaction_;
    QPointer<QWidget> main_window_;
    std::vector<Frame> frames_;
    std::vector<Box> queued_;
    std::map<const void*, PaintMemo> memo_;
    bool showing_ = false;
    bool flush_posted_ = false;
    bool pager_off_ = false;
    QPointer<ListingWindow> last_listing_;
    bool gathering_ = false;
    bool gathering_listing_ = false;  // the listing in hand goes to gathered_
    QByteArray gathered_;
};

// The text of a gathered box: the lines of text in order; a block (lines between blank ones)
// given again, and a line given again within its block, shown once with "(N times)"; no more
// than max_lines lines.
std::string window_sink_box_text(std::string_view text, int max_lines);
