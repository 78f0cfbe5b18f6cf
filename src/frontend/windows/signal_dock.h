// The signal browser: a dock with the loaded files, their plots and vectors (window-record data
// from signal_tree.h) and a filter field. A double click adds a vector to the current window's
// plot line, and so does dragging it onto a window's graph; the context menu adds it through a
// function, in a new window, takes it out, or lists it with display.
#pragma once

#include <QDockWidget>
#include <QList>
#include <functional>
#include <string>

#include "frontend/records/signal_tree.h"

class QLineEdit;
class QMenu;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

// The drag's data: the expressions of the vectors dragged, separated by blanks.
inline constexpr const char* kSignalMimeType = "application/x-marvik-expressions";

class SignalDock : public QDockWidget {
    Q_OBJECT
  public:
    // What the dock asks the window for: expression added to (or, remove, taken from) the
    // current window's line, drawn in a new window, or (display) the vector listed.
    struct Request {
        std::string expression;
        bool new_window = false;
        bool remove = false;
        bool display = false;
    };
    SignalDock(QWidget* parent, std::function<void(const Request&)> on_request);

    // Builds the tree again from the database when it changed since the last time.
    void follow(Session& s);
    QTreeWidget* tree() const { return tree_; }
    QLineEdit* filter() const { return filter_; }
    // Called with a vector item's context menu before it shows, its plot's short name and the
    // vector's name: other parts of the window add their entries.
    std::function<void(QMenu&, const std::string& plot, const std::string& vector)> extend_menu;
    // The expression of a vector item for a view; "" for a file or plot item.
    std::string expression_of(const QTreeWidgetItem* item, SignalView view) const;
    // The context menu's items for item into menu; false (menu left empty) for a file or plot.
    bool fill_menu(QMenu& menu, const QTreeWidgetItem* item);
    // The drag's data for the items (null when none is a vector), as the tree makes it.
    QMimeData* drag_data(const QList<QTreeWidgetItem*>& items) const;

  private:
    void fill();
    void context_menu(const QPoint& at);

    std::function<void(const Request&)> on_request_;
    QLineEdit* filter_;
    QTreeWidget* tree_;
    SignalTree data_;
    std::string shown_state_;  // the database's plots when the tree was built
};
