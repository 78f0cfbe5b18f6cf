#include "frontend/routing/listing_window.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/routing/interaction.h"

namespace {

// Listings line their columns up with blanks: the font must give every character one width.
QFont listing_font() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    QFontMetrics m(font);
    if (m.horizontalAdvance(QLatin1Char('i')) != m.horizontalAdvance(QLatin1Char('M'))) {
        font = QFont(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

}  // namespace

ListingWindow::ListingWindow(QWidget* parent, Interaction& interaction, const QString& title,
                             const QByteArray& text)
    : QWidget(parent, Qt::Window),
      interaction_(interaction),
      bytes_(text),
      view_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("ListingWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    view_->setObjectName(QStringLiteral("text"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(listing_font());
    QByteArray shown = text;
    shown.replace("\r\n", "\n");
    view_->setPlainText(QString::fromUtf8(shown));

    auto* save = new QPushButton(QStringLiteral("Save As"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    save->setObjectName(QStringLiteral("save_as"));
    close->setObjectName(QStringLiteral("close"));
    connect(save, &QPushButton::clicked, this, &ListingWindow::save_as);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(640, 480);
}

QString ListingWindow::text() const { return view_->toPlainText(); }

void ListingWindow::save_as() {
    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filters =
        QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")};
    request.default_suffix = QStringLiteral("txt");
    std::optional<QString> path = interaction_.save_file(this, request);
    if (!path) return;
    QFile file(*path);
    // The listing is saved as it was written, line ends included.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes_) != bytes_.size() || !file.flush()) {
        interaction_.message(
            this, BoxIcon::Error, QStringLiteral("Save As"),
            QStringLiteral("Couldn't write %1: %2").arg(*path, file.errorString()));
    }
}
