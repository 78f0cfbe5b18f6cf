// The databases loaded lately, newest first, as the File menu's "Recent Databases" lists them,
// and the settings file the program keeps between runs (that list, the window's geometry, the
// toolbar, the chosen font, Reload automatically).
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

class RecentFiles {
  public:
    static constexpr int kMax = 8;

    // The list as kept, cut to kMax, duplicates and empty names dropped.
    explicit RecentFiles(const QStringList& paths = {});
    // Puts path (made absolute) first; the oldest goes beyond kMax.
    void add(const QString& path);
    void remove(const QString& path);
    const QStringList& paths() const { return paths_; }

  private:
    QStringList paths_;
};

// The program's settings: an INI file in the user's configuration directory (tests move it
// with QSettings::setPath).
std::unique_ptr<QSettings> program_settings();
