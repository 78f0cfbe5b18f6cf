// A plot window: a window of its own with its own record and graph view, owned by the main
// window; any number may be open.
#pragma once

#include <QWidget>

class GraphView;
class MainWindow;
struct WindowRecord;

class PlotWindow : public QWidget {
    Q_OBJECT
  public:
    PlotWindow(MainWindow& app, WindowRecord& record);
    ~PlotWindow() override;
    WindowRecord& record() { return record_; }
    GraphView* view() const { return view_; }

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    MainWindow& app_;
    WindowRecord& record_;
    GraphView* view_;
    bool closed_ = false;
};
