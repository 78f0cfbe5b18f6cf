// The database the main window works on: the path loaded last (what Reload, Create Last and
// the caption use), the watcher that notices when the file is rewritten and the bar or the
// automatic reload that follows, and the Recent Databases list and menu.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include "frontend/actions/recent_files.h"
#include "frontend/actions/reload_watcher.h"

class MainWindow;

class DatabaseController : public QObject {
    Q_OBJECT
  public:
    // recent_menu: the File menu's Recent Databases, filled from the list.
    DatabaseController(MainWindow& window, QMenu* recent_menu);

    // Loads path as Load Database does; false when nothing new was loaded.
    bool load(const QString& path);
    QString path() const { return path_; }
    ReloadWatcher* watcher() const { return watcher_; }
    ReloadBar* reload_bar() const { return reload_bar_; }

    const RecentFiles& recent_files() const { return recent_; }
    void set_recent_files(RecentFiles recent);
    QMenu* recent_menu() const { return recent_menu_; }
    // Loads a database of the list; a file that is gone leaves the list with a box.
    void open_recent(const QString& path);

    // The file was rewritten: the bar, or a reload when "Reload automatically" is on.
    void changed();
    // Loads the database again as Reload & Re-execute does; waits while a line runs, a modal
    // box is up or a graph is being dragged.
    void reload_changed();

    // While a line runs (or a box is up) a reload waits this long before it tries again.
    static constexpr int kBusyRetryMs = 100;

  private:
    void fill_recent_menu();

    MainWindow& window_;
    QString path_;
    ReloadWatcher* watcher_;
    QPointer<ReloadBar> reload_bar_;
    RecentFiles recent_;
    QMenu* recent_menu_;
    // A reload the watcher asked for: a load that the file's writer overtook says nothing and
    // is tried again once the file has settled.
    bool automatic_ = false;
    bool overtaken_ = false;
};
