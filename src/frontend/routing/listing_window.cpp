/*
 * Shows a listing from a QIODevice, either a buffer in memory or an open file, so that display and
 * saving share one path. source_ stays open for the window's life: show_source reads its beginning
 * into the view, and save_as later reads it again from the start to the end. Both move the same
 * read position, so each seeks to 0 first. source_ must be set before build or show_source runs.
 */
#include "frontend/routing/listing_window.h"

#include <QBuffer>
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
    // A system font reported as fixed may still be proportional; a narrow and a wide letter of
    // equal advance tell the two apart.
    if (m.horizontalAdvance(QLatin1Char('i')) != m.horizontalAdvance(QLatin1Char('M'))) {
        font = QFont(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

// Save As copies this much at a time.
constexpr qint64 kCopyBytes = 1024 * 1024;

}  // namespace

ListingWindow::ListingWindow(QWidget* parent, Interaction& interaction, const QString& title,
                             const QByteArray& text)
    : QWidget(parent, Qt::Window), interaction_(interaction), view_(new QPlainTextEdit(this)) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(text);
    buffer->open(QIODevice::ReadOnly);
    source_ = std::move(buffer);
    build(title);
}

ListingWindow::ListingWindow(QWidget* parent, Interaction& interaction, const QString& title,
                             int fd)
    : QWidget(parent, Qt::Window), interaction_(interaction), view_(new QPlainTextEdit(this)) {
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle hands fd over to the QFile, so it is closed when source_ is destroyed or
    // replaced; the caller must not close it as well.
    file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    source_ = std::move(file);
    build(title);
}

// Defined here, where QIODevice is a complete type: the header only declares it, and the
// unique_ptr has to delete one.
ListingWindow::~ListingWindow() = default;

void ListingWindow::build(const QString& title) {
    setObjectName(QStringLiteral("ListingWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    view_->setObjectName(QStringLiteral("text"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setFont(listing_font());
    show_source();

    auto* save = new QPushButton(QStringLiteral("Save As"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    save->setObjectName(QStringLiteral("save_as"));
    close->setObjectName(QStringLiteral("close"));
    connect(save, &QPushButton::clicked, this, &ListingWindow::save_as);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    buttons_ = new QHBoxLayout;
    // The stretch comes first and pushes the buttons to the right; widgets appended through
    // button_row() land after Close.
    buttons_->addStretch();
    buttons_->addWidget(save);
    buttons_->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons_);
    resize(640, 480);
}

void ListingWindow::show_source() {
    // Set before anything else, since complete() compares it with kShownBytes.
    size_ = source_->size();
    source_->seek(0);
    QByteArray shown = source_->read(std::min(size_, kShownBytes));
    if (!complete()) {
        // Up to the last whole line, then what is left out.
        const qsizetype end = shown.lastIndexOf('\n');
        // The cut falls after the last line end, so the count covers the dropped part line too: of
        // 5,000,000 bytes with 4,194,200 kept, 805,800 are reported. Without any line end the
        // whole piece stays.
        if (end >= 0) shown.truncate(end + 1);
        shown += QStringLiteral(
                     "... the listing goes on for another %1 bytes: Save As writes "
                     "all of it\r\n")
                     .arg(size_ - shown.size())
                     .toUtf8();
    }
    // Only the shown copy changes; source_ keeps its "\r\n" for save_as.
    shown.replace("\r\n", "\n");
    view_->setPlainText(QString::fromUtf8(shown));
}

void ListingWindow::replace(const QString& title, const QByteArray& text) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(text);
    buffer->open(QIODevice::ReadOnly);
    // Destroys the previous source, closing its file if it had one.
    source_ = std::move(buffer);
    setWindowTitle(title);
    show_source();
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
    // The listing is saved as it was written, line ends included, a piece at a time.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && source_->seek(0);
    for (qint64 left = size_; ok && left > 0;) {
        const QByteArray piece = source_->read(std::min(left, kCopyBytes));
        // An empty piece while bytes are still due means the source failed or ran short; stopping
        // here also keeps the loop from running forever. A listing of 2.5 MiB takes three turns:
        // 1, 1 and 0.5 MiB.
        ok = !piece.isEmpty() && file.write(piece) == piece.size();
        left -= piece.size();
    }
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (!ok || !file.flush()) {
        interaction_.message(
            this, BoxIcon::Error, QStringLiteral("Save As"),
            QStringLiteral("Couldn't write %1: %2").arg(*path, file.errorString()));
    }
}
