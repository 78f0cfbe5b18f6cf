/*
 * Finds the window's one memory object by name among its children, or creates it, and answers from
 * it which database path is in force.
 */
#include "frontend/dialogs/dialog_memory.h"

#include <QWidget>

#include "frontend/windows/app_context.h"

DialogMemory::DialogMemory(QObject* parent) : QObject(parent) {
    // dialog_memory() searches for this same name; if the two differed, each call would create a
    // fresh object and lose the settings.
    setObjectName(QStringLiteral("DialogMemory"));
}

DialogMemory& dialog_memory(AppContext& app) {
    QWidget* owner = app.main_widget();
    auto* memory =
        owner->findChild<DialogMemory*>(QStringLiteral("DialogMemory"), Qt::FindDirectChildrenOnly);
    if (!memory) memory = new DialogMemory(owner);
    return *memory;
}

QString chosen_database(AppContext& app) {
    DialogMemory& m = dialog_memory(app);
    switch (m.database) {
        case DialogMemory::Database::FromStart:
            // Asked of the application at each call, not remembered here.
            return app.database_path();
        case DialogMemory::Database::Chosen:
            return m.database_path;
        case DialogMemory::Database::NotChosen:
            break;
    }
    return QString();
}
