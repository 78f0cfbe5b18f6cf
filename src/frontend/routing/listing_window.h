// The listing window: a finished listing shown read-only in a monospaced font, with Save As
// and Close. It does not block the rest of the program and deletes itself when closed. A
// listing longer than kShownBytes is shown up to the last line end within them, with a line
// saying how much more there is; Save As writes the whole listing, read from its file.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <memory>

class Interaction;
class QHBoxLayout;
class QIODevice;
class QPlainTextEdit;

class ListingWindow : public QWidget {
    Q_OBJECT
  public:
    // The most of a listing the window shows.
    static constexpr qint64 kShownBytes = 4 * 1024 * 1024;

    // Shows text (the listing's bytes, lines ending in "\r\n") titled title.
    ListingWindow(QWidget* parent, Interaction& interaction, const QString& title,
                  const QByteArray& text);
    // Shows the listing in the open file fd (removed from its folder already: the window
    // keeps it while it is open and closes it, which frees it).
    ListingWindow(QWidget* parent, Interaction& interaction, const QString& title, int fd);
    ~ListingWindow() override;

    // Shows another listing (text, lines ending in "\r\n") under another title, in place.
    void replace(const QString& title, const QByteArray& text);
    // The row of the buttons, for a window that adds controls of its own beside them.
    QHBoxLayout* button_row() const { return buttons_; }

    // The text as shown.
    QString text() const;
    // The listing's length in bytes, and whether all of it is shown.
    qint64 size() const { return size_; }
    bool complete() const { return size_ <= kShownBytes; }

  private:
    void build(const QString& title);
    void show_source();
    void save_as();

    Interaction& interaction_;
    std::unique_ptr<QIODevice> source_;
    qint64 size_ = 0;
    QPlainTextEdit* view_;
    QHBoxLayout* buttons_ = nullptr;
};
