#include "frontend/windows/plot_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"

PlotWindow::PlotWindow(MainWindow& app, WindowRecord& record)
    // Owned by the main window, as a dialog is: it stays above it when the main window is
    // activated (its menu is where a plot window's commands come from), and keeps its own
    // minimise and maximise boxes.
    : QWidget(&app, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      app_(app),
      record_(record) {
    setObjectName(QStringLiteral("PlotWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new GraphView(app, record, this);
    layout->addWidget(view_);
    // The size of the old template: 327 by 251 dialog units of an 8 point font.
    resize(490, 408);
}

PlotWindow::~PlotWindow() {
    if (!closed_) app_.plot_window_closed(*this);
}

void PlotWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized())
        app_.plot_window_activated(*this);
    QWidget::changeEvent(event);
}

void PlotWindow::closeEvent(QCloseEvent* event) {
    closed_ = true;
    app_.plot_window_closed(*this);
    event->accept();
}

void PlotWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (MainWindow::drop_acceptable(event->mimeData())) event->acceptProposedAction();
}

void PlotWindow::dropEvent(QDropEvent* event) {
    if (!MainWindow::drop_acceptable(event->mimeData())) return;
    event->acceptProposedAction();
    app_.drop_files(event->mimeData()->urls(), &record());
}
