// The cursor table: a dock beside the graphs listing, for the current window, the cursors'
// abscissas and differences and every curve's values at A and B (window-record code makes the
// texts; this only shows them).
#pragma once

#include <QDockWidget>

class QLabel;
class QTableWidget;
struct CursorText;

class CursorDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit CursorDock(QWidget* parent);
    void show_text(const CursorText& text);
    QTableWidget* table() const { return table_; }
    QLabel* header() const { return header_; }

  private:
    QLabel* header_;
    QTableWidget* table_;
};
