/*
 * Builds a header label over a read-only table of five columns, and refills both from ready-made
 * texts. show_text() replaces the whole content on each call, so nothing from an earlier window or
 * graph is left behind.
 */
#include "frontend/windows/cursor_dock.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/records/cursors.h"

CursorDock::CursorDock(QWidget* parent) : QDockWidget(QStringLiteral("Cursors"), parent) {
    setObjectName(QStringLiteral("CursorDock"));
    // The label and table are children of this widget, which the dock owns, so Qt deletes them all
    // with the dock.
    auto* inside = new QWidget(this);
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(4, 4, 4, 4);
    header_ = new QLabel(inside);
    header_->setObjectName(QStringLiteral("CursorHeader"));
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The five columns are matched by the loop in show_text(); change both together.
    table_ = new QTableWidget(0, 5, inside);
    table_->setObjectName(QStringLiteral("CursorTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Curve"), QStringLiteral("A"),
                                       QStringLiteral("B"), QStringLiteral("\u0394Y"),
                                       QStringLiteral("Slope")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(header_);
    layout->addWidget(table_);
    setWidget(inside);
    // A column of numbers: the graphs keep the room.
    setMaximumWidth(380);
}

void CursorDock::show_text(const CursorText& text) {
    // Two to a line: the cursors, then their differences.
    QString head;
    // Odd entries follow four spaces and even ones start a new line: four entries make two lines
    // of two.
    for (std::size_t i = 0; i < text.header.size(); i++)
        head += (i == 0  ? QString()
                 : i % 2 ? QStringLiteral("    ")
                         : QStringLiteral("\n")) +
                QString::fromStdString(text.header[i]);
    header_->setText(head.isEmpty() ? QStringLiteral("Press a or b over a graph to place a cursor")
                                    : head);
    // Rows beyond the new count are dropped here with their items.
    table_->setRowCount(static_cast<int>(text.rows.size()));
    // Each row must hold at least five texts. The table owns the items and deletes the one a new
    // item replaces.
    for (int r = 0; r < static_cast<int>(text.rows.size()); r++)
        for (int c = 0; c < 5; c++)
            table_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(text.rows[r][c])));
}
