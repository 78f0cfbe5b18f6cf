// Watches the loaded database file for rewrites from outside the program (a simulator run in
// a terminal): in place or by renaming a new file over it. Says so once the file has stopped
// changing for the settle time: a writer that pauses between parts is not read half-way.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

// What tells one version of a file from another: its inode, size and modification time.
struct WatchedStamp {
    bool exists = false;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const WatchedStamp& o) const = default;
};
WatchedStamp watched_stamp(const QString& path);

class ReloadWatcher : public QObject {
    Q_OBJECT
  public:
    // The file must keep the same stamp this long before it counts as written.
    static constexpr int kSettleMs = 1000;

    explicit ReloadWatcher(QObject* parent = nullptr);
    // Watches path from now on (empty: nothing); the file as it is now counts as loaded.
    void watch(const QString& path);
    // The file as it is now counts as loaded (after a reload).
    void loaded();
    // The file as it was when a load began counts as loaded: when it has changed since, the
    // wait for it to settle begins again.
    void loaded_as_of(const WatchedStamp& stamp);
    int settle_ms() const { return settle_.interval(); }
    void set_settle_ms(int ms) { settle_.setInterval(ms); }
    QString path() const { return path_; }
    // True when the file on disk is not the one loaded.
    bool pending() const;

  signals:
    // The file differs from the one loaded and has stopped changing.
    void changed();

  private:
    void poke();
    void settle();
    void rewatch();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
    WatchedStamp loaded_, last_;
};

class QPushButton;

// The bar across the bottom of the main window's graph: "The database changed on disk:" and
// a "Reload" button. It lies over the graph, so the picture keeps its size.
class ReloadBar : public QWidget {
    Q_OBJECT
  public:
    explicit ReloadBar(QWidget* parent);
    QPushButton* reload_button() const { return reload_; }

  signals:
    void reloadClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();
    QPushButton* reload_;
};
