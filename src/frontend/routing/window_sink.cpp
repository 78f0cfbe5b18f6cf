#include "frontend/routing/window_sink.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "frontend/routing/listing_window.h"

namespace {

const char kTempError[] = "Couldn't find the TEMP directory";
const char kTempErrorTitle[] = "Temp file open error";

// Appends text to the frame's box of the same icon, title and kind, or starts one.
template <class Box>
void gather(std::vector<Box>& boxes, BoxIcon icon, const QString& title, std::string_view text,
            MessageKind kind) {
    for (Box& b : boxes) {
        if (b.icon == icon && b.title == title && b.kind == kind) {
            b.text.append(text);
            return;
        }
    }
    boxes.push_back({icon, title, std::string(text), kind});
}

template <class Box>
std::string signature(const std::vector<Box>& boxes) {
    std::string sig;
    for (const Box& b : boxes) {
        sig += std::to_string(static_cast<int>(b.icon)) + '\x1f' + b.title.toStdString() + '\x1f';
        sig += std::to_string(static_cast<int>(b.kind)) + '\x1f';
        sig += b.text;
        sig += '\x1e';
    }
    return sig;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

namespace {

// A run of lines without a blank one, a repeated line kept once with its count; a blank line
// of the text is a block with no lines.
struct Block {
    struct Line {
        std::string_view text;
        int count;
    };
    std::vector<Line> lines;
    std::map<std::string_view, std::size_t> seen;
    int count = 1;
    bool dropped = false;

    void add(std::string_view line) {
        auto [it, fresh] = seen.emplace(line, lines.size());
        if (fresh)
            lines.push_back({line, 1});
        else
            lines[it->second].count++;
    }
    std::string shown() const {
        std::string out;
        for (const Line& l : lines) {
            out.append(l.text);
            if (l.count > 1) out += " (" + std::to_string(l.count) + " times)";
            out += '\n';
        }
        return out;
    }
};

std::vector<Block> blocks_of(std::string_view text) {
    std::vector<Block> blocks;
    bool in_block = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) {
            blocks.emplace_back();
            in_block = false;
            continue;
        }
        if (!in_block) blocks.emplace_back();
        in_block = true;
        blocks.back().add(line);
    }
    return blocks;
}

// A block said again (the same lines) is kept where it first came, with its count, and the
// blank line that separated the repeat goes with it: the reports of two plots stay apart
// and in order, while a loop's repeated warnings still come once.
void merge_repeated_blocks(std::vector<Block>& blocks) {
    std::map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].lines.empty()) continue;
        auto [it, fresh] = first.emplace(blocks[i].shown(), i);
        if (fresh) continue;
        blocks[it->second].count++;
        blocks[i].dropped = true;
        std::size_t before = i;
        while (before > 0 && blocks[before - 1].dropped) before--;
        if (i + 1 < blocks.size() && blocks[i + 1].lines.empty())
            blocks[i + 1].dropped = true;
        else if (before > 0 && blocks[before - 1].lines.empty())
            blocks[before - 1].dropped = true;
    }
}

}  // namespace

std::string window_sink_box_text(std::string_view text, int max_lines) {
    std::vector<Block> blocks = blocks_of(text);
    merge_repeated_blocks(blocks);
    std::vector<std::string> lines;
    for (const Block& b : blocks) {
        if (b.dropped) continue;
        if (b.lines.empty()) {
            lines.emplace_back();
            continue;
        }
        // A block of one line said again counts on that line; a longer one on a line of its own.
        const bool one_line = b.lines.size() == 1;
        for (const Block::Line& l : b.lines) {
            const int count = one_line ? l.count * b.count : l.count;
            lines.emplace_back(l.text);
            if (count > 1) lines.back() += " (" + std::to_string(count) + " times)";
        }
        if (b.count > 1 && !one_line) lines.push_back("(" + std::to_string(b.count) + " times)");
    }
    std::string out;
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(max_lines));
    for (std::size_t i = 0; i < shown; i++) out += lines[i] + '\n';
    if (lines.size() > shown) out += "(" + std::to_string(lines.size() - shown) + " more lines)\n";
    return out;
}

WindowSink::WindowSink(Interaction& interaction, QWidget* main_window)
    : interaction_(interaction), main_window_(main_window) {}

WindowSink::~WindowSink() = default;

void WindowSink::begin_line(const void* record, LineKind kind, std::string_view line) {
    frames_.push_back({record, kind, std::string(line), {}});
}

void WindowSink::end_line() {
    if (frames_.empty() || frames_.back().kind == LineKind::Batch) return;
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (!frames_.empty()) {
        for (const Box& b : frame.boxes)
            gather(frames_.back().boxes, b.icon, b.title, b.text, b.kind);
        return;
    }
    if (frame.record) {
        // A repaint of an unchanged line that says the same as last time says nothing.
        PaintMemo now{frame.line, signature(frame.boxes)};
        PaintMemo& last = memo_[frame.record];
        bool same = last.line == now.line && last.boxes == now.boxes;
        last = std::move(now);
        if (same && frame.kind == LineKind::Paint) return;
    }
    for (Box& b : frame.boxes)
        if (to_pane(b)) queued_.push_back(std::move(b));
    if (frame.kind == LineKind::Command) {
        show_queued();
    } else if (!queued_.empty() && !flush_posted_) {
        flush_posted_ = true;
        QTimer::singleShot(0, this, [this] {
            flush_posted_ = false;
            show_queued();
        });
    }
}

void WindowSink::show_queued() {
    // Boxes are modal: one opened while a line runs, or while another box is up, would run
    // the event loop inside it. Those wait for the outermost call.
    if (showing_ || !frames_.empty()) return;
    showing_ = true;
    while (!queued_.empty()) {
        Box box = std::move(queued_.front());
        queued_.erase(queued_.begin());
        show(box);
    }
    showing_ = false;
}

void WindowSink::forget(const void* record) { memo_.erase(record); }

std::string WindowSink::first_error() const {
    if (frames_.empty()) return "";
    for (const Box& b : frames_.back().boxes) {
        std::string_view text = b.text;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            if (message_kind_of(line) == MessageKind::Error) return std::string(line);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    return "";
}

void WindowSink::begin_batch() { frames_.push_back({nullptr, LineKind::Batch, {}, {}}); }

bool WindowSink::batching() const {
    return !frames_.empty() && frames_.back().kind == LineKind::Batch;
}

std::vector<WindowSink::Gathered> WindowSink::end_batch() {
    std::vector<Gathered> out;
    if (!batching()) return out;
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    for (const Box& b : frame.boxes)
        out.push_back(
            {b.icon, QString::fromStdString(window_sink_box_text(b.text, kMaxBoxLines)), b.title});
    return out;
}

void WindowSink::show(const std::vector<Gathered>& boxes) {
    for (const Gathered& g : boxes) interaction_.message(main_window_, g.icon, g.title, g.text);
}

void WindowSink::post(BoxIcon icon, const QString& title, std::string_view text, MessageKind kind) {
    if (frames_.empty()) {
        Box box{icon, title, std::string(text), kind};
        if (to_pane(box)) show(box);
        return;
    }
    gather(frames_.back().boxes, icon, title, text, kind);
}

bool WindowSink::to_pane(const Box& box) {
    if (!on_message) return true;
    on_message(box.kind, box.text);
    // A line's errors, and the routing's own boxes (titled: temporary files, Oops, the
    // Fourier listing left on disk), are also a box.
    return box.kind == MessageKind::Error || !box.title.isEmpty() || information_boxes;
}

void WindowSink::show(const Box& box) {
    interaction_.message(main_window_, box.icon, box.title,
                         QString::fromStdString(window_sink_box_text(box.text, kMaxBoxLines)));
}

MessageKind WindowSink::kind_of(std::string_view text) const {
    // Without a pane, or with boxes for everything, every text of a line goes into one box,
    // as it always did.
    return on_message && !information_boxes ? message_kind_of(text) : MessageKind::Output;
}

void WindowSink::report(OutKind, std::string_view text) {
    post(BoxIcon::Warning, QString(), text, kind_of(text));
}

void WindowSink::message_box(std::string_view text) {
    post(BoxIcon::Error, QString(), text, kind_of(text));
}

void WindowSink::oops(std::string_view text) { post(BoxIcon::Error, QStringLiteral("Oops"), text); }

std::optional<std::string> WindowSink::prompt(std::string_view question,
                                              std::string_view previous) {
    // What the command said before it asks explains the question: it is shown first.
    if (!frames_.empty() && frames_.back().kind == LineKind::Command) {
        std::vector<Box> said = std::move(frames_.back().boxes);
        frames_.back().boxes.clear();
        for (const Box& b : said) show(b);
    }
    std::optional<QString> answer =
        interaction_.prompt(main_window_, QString::fromStdString(std::string(question)),
                            QString::fromStdString(std::string(previous)));
    if (!answer) return std::nullopt;
    return answer->toStdString();
}

std::optional<std::pair<int, QString>> WindowSink::create_temp_file() {
    QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        post(BoxIcon::Error, kTempErrorTitle, kTempError);
        return std::nullopt;
    }
    QByteArray name = QFile::encodeName(QDir(dir).filePath(QStringLiteral("mvkXXXXXX")));
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        // The directory is there but takes no file: listings stay off from now on.
        post(BoxIcon::Error, kTempErrorTitle, kTempError);
        pager_off_ = true;
        return std::nullopt;
    }
    return std::pair{fd, QFile::decodeName(name)};
}

void WindowSink::show_listing(std::string_view text, bool leave_file) {
    listing_begin(leave_file);
    listing_part(text);
    listing_end();
}

void WindowSink::begin_gather() {
    gathering_ = true;
    gathered_.clear();
}

QByteArray WindowSink::end_gather() {
    if (gathering_listing_) listing_end();
    gathering_ = false;
    return std::exchange(gathered_, QByteArray());
}

void WindowSink::listing_begin(bool leave_file) {
    if (listing_fd_ >= 0 || listing_to_pane_ || gathering_listing_) listing_end();
    gathering_listing_ = gathering_ && !leave_file;
    if (gathering_listing_) return;
    listing_leave_ = leave_file;
    if (listings_to_pane && on_message && !leave_file) {
        listing_to_pane_ = true;
        pane_listing_.clear();
        return;
    }
    if (pager_off_) return;
    if (std::optional<std::pair<int, QString>> file = create_temp_file()) {
        listing_fd_ = file->first;
        listing_path_ = file->second;
    }
}

void WindowSink::listing_part(std::string_view text) {
    if (gathering_listing_) {
        const qsizetype room = ListingWindow::kShownBytes - gathered_.size();
        gathered_.append(text.data(), std::min<qsizetype>(room, qsizetype(text.size())));
        return;
    }
    if (listing_to_pane_) {
        // Enough for any vector's lines; a longer listing is cut, as the pane's tail is.
        constexpr std::size_t kMaxPaneListing = 64 * 1024;
        if (pane_listing_.size() < kMaxPaneListing)
            pane_listing_.append(text.substr(0, kMaxPaneListing - pane_listing_.size()));
        return;
    }
    if (listing_fd_ < 0 || write_all(listing_fd_, text)) return;
    ::close(listing_fd_);
    listing_fd_ = -1;
    ::unlink(QFile::encodeName(listing_path_).constData());
    post(BoxIcon::Error, kTempErrorTitle, kTempError);
}

void WindowSink::listing_end() {
    if (std::exchange(gathering_listing_, false)) return;
    if (listing_to_pane_) {
        listing_to_pane_ = false;
        post(BoxIcon::Information, QString(), std::exchange(pane_listing_, {}),
             MessageKind::Output);
        return;
    }
    const int fd = std::exchange(listing_fd_, -1);
    if (fd < 0) return;
    if (listing_leave_) {
        ::close(fd);
        // One line per listing left: several vectors leave several files.
        post(BoxIcon::Information, QStringLiteral("Fourier listing"),
             "Left output in temp file: " + listing_path_.toStdString() + "\n",
             MessageKind::Output);
        return;
    }
    // The window reads the file through its descriptor; gone from the folder, the file is
    // freed when the window closes.
    ::unlink(QFile::encodeName(listing_path_).constData());
    auto* window =
        new ListingWindow(main_window_, interaction_, QFileInfo(listing_path_).fileName(), fd);
    last_listing_ = window;
    window->show();
}
