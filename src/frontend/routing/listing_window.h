// The listing window: a finished listing shown read-only in a monospaced font, with Save As
// and Close. It does not block the rest of the program and deletes itself when closed.
#pragma once

#include <QByteArray>
#include <QWidget>

class Interaction;
class QPlainTextEdit;

class ListingWindow : public QWidget {
    Q_OBJECT
  public:
    // Shows text (the listing's bytes, lines ending in "\r\n") titled title.
    ListingWindow(QWidget* parent, Interaction& interaction, const QString& title,
                  const QByteArray& text);

    // The text as shown.
    QString text() const;

  private:
    void save_as();

    Interaction& interaction_;
    QByteArray bytes_;
    QPlainTextEdit* view_;
};
