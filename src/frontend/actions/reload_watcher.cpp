#include "frontend/actions/reload_watcher.h"

#include <sys/stat.h>

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

WatchedStamp watched_stamp(const QString& path) {
    WatchedStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.exists = true;
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

ReloadWatcher::ReloadWatcher(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ReloadWatcher::poke);
    // A file renamed over the watched one is a new file: the directory sees it arrive.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ReloadWatcher::poke);
    connect(&settle_, &QTimer::timeout, this, &ReloadWatcher::settle);
}

void ReloadWatcher::watch(const QString& path) {
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!absolute.isEmpty() && absolute == path_) {
        // The same file again (a reload): taking the watch off and putting it back at once
        // can lose it, as the system reports the old watch's end after the new one began.
        rewatch();
        loaded();
        return;
    }
    const QStringList old = watcher_.files() + watcher_.directories();
    if (!old.isEmpty()) watcher_.removePaths(old);
    settle_.stop();
    path_ = absolute;
    if (path_.isEmpty()) return;
    watcher_.addPath(QFileInfo(path_).absolutePath());
    rewatch();
    loaded();
}

void ReloadWatcher::loaded() {
    loaded_ = last_ = watched_stamp(path_);
    settle_.stop();
}

void ReloadWatcher::loaded_as_of(const WatchedStamp& stamp) {
    loaded_ = stamp;
    last_ = watched_stamp(path_);
    if (last_ == loaded_)
        settle_.stop();
    else
        settle_.start();
}

bool ReloadWatcher::pending() const {
    if (path_.isEmpty()) return false;
    const WatchedStamp now = watched_stamp(path_);
    return now.exists && !(now == loaded_);
}

void ReloadWatcher::rewatch() {
    // The watcher drops a file that was removed or renamed away; the new one is added again.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
}

void ReloadWatcher::poke() {
    if (path_.isEmpty()) return;
    rewatch();
    const WatchedStamp now = watched_stamp(path_);
    if (now == loaded_ && !settle_.isActive()) return;  // another file of the directory
    last_ = now;
    settle_.start();  // every change starts the wait afresh
}

void ReloadWatcher::settle() {
    rewatch();
    const WatchedStamp now = watched_stamp(path_);
    if (!(now == last_)) {
        // Still being written: wait on.
        last_ = now;
        settle_.start();
        return;
    }
    if (!now.exists || now == loaded_) return;
    emit changed();
}

ReloadBar::ReloadBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReloadBar"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 244, 200));
    setPalette(p);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    auto* label = new QLabel(QStringLiteral("The database changed on disk:"), this);
    reload_ = new QPushButton(QStringLiteral("Reload"), this);
    reload_->setObjectName(QStringLiteral("ReloadButton"));
    layout->addWidget(label);
    layout->addWidget(reload_);
    layout->addStretch(1);
    connect(reload_, &QPushButton::clicked, this, &ReloadBar::reloadClicked);
    parent->installEventFilter(this);
    place();
}

bool ReloadBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ReloadBar::place() {
    auto* p = parentWidget();
    const int h = sizeHint().height();
    setGeometry(0, p->height() - h, p->width(), h);
}
