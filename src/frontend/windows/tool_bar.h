// The toolbar: two groups of image buttons (1011-1015 and 3001-3010) that remember their last
// pressed button, the number buttons 0 to 10+ with the edit field 1017, and "Clear". Every
// button sends its identifier to the main window.
#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLineEdit;

class ToolBar : public QWidget {
    Q_OBJECT
  public:
    explicit ToolBar(std::function<void(int)> send, QWidget* parent);
    // The button of an identifier, or null.
    QAbstractButton* button(int id) const;
    QLineEdit* number_field() const { return number_; }
    // The pressed button of the group of 1011 (first) or 3001 (second); 0 for none.
    int pressed(int group_first_id) const;
    static constexpr int kHeight = 40;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void press(int id);

    std::function<void(int)> send_;
    QButtonGroup* files_;
    QButtonGroup* views_;
    QLineEdit* number_;
};
