/*
 * Keeps a short list of absolute paths, newest first, by taking out and prepending on each add,
 * and opens the INI settings.
 */
#include "frontend/actions/recent_files.h"

#include <QFileInfo>

RecentFiles::RecentFiles(const QStringList& paths) {
    // Walked from the oldest, since add prepends: a, b is added as b, then a, giving a, b again.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        if (!it->isEmpty()) add(*it);
}

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    paths_.removeAll(absolute);
    paths_.prepend(absolute);
    while (paths_.size() > kMax) paths_.removeLast();
}

void RecentFiles::remove(const QString& path) { paths_.removeAll(path); }

std::unique_ptr<QSettings> program_settings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("marvik32"), QStringLiteral("marvik32"));
}
