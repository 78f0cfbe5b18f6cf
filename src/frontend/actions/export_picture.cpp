/*
 * Turns one recording of a window's graph into a PNG, SVG or PDF file. The menu action asks for a
 * name and passes it to export_graph_picture, which picks the format from the extension, has the
 * window drawn into a QPicture and replays that onto the device for the format. Failures come back
 * as text, which the action shows in a box.
 */
#include "frontend/actions/export_picture.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QStringList>
#include <QSvgGenerator>

#include "frontend/actions/file_actions.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/app_context.h"

namespace {

enum class Format { None, Png, Svg, Pdf };

// Only what follows the last dot counts, in any case: "run.v2.PNG" gives Png, while "run.png.txt"
// gives None.
Format format_of(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return Format::Png;
    if (ext == QLatin1String("svg")) return Format::Svg;
    if (ext == QLatin1String("pdf")) return Format::Pdf;
    return Format::None;
}

// Plays the recorded graph onto a fresh white page of device; false when it cannot be drawn.
bool play(const QPicture& picture, QPaintDevice& device, QSize size) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // A new QImage holds uninitialised pixels, so the fill must come before the picture.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.drawPicture(0, 0, picture);
    return painter.end();
}

bool write(const QPicture& picture, Format format, const QString& path, QSize size) {
    switch (format) {
        case Format::Png: {
            QImage image(size, QImage::Format_RGB32);
            // Painting fills only the image in memory; save makes the file. The SVG and PDF
            // devices write theirs as they are painted.
            return play(picture, image, size) && image.save(path, "PNG");
        }
        case Format::Svg: {
            QSvgGenerator svg;
            svg.setFileName(path);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(QStringLiteral("Korva Plot"));
            return play(picture, svg, size);
        }
        case Format::Pdf: {
            QPdfWriter pdf(path);
            pdf.setTitle(QStringLiteral("Korva Plot"));
            // At 72 dots per inch one device unit is one point, so a 1049 x 787 picture asks for a
            // page of 1049 x 787 points.
            pdf.setResolution(72);
            pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            return play(picture, pdf, size);
        }
        case Format::None:
            break;
    }
    return false;
}

}  // namespace

// An extension added here also needs a case in format_of, or the export refuses it.
QStringList export_picture_filters() {
    return {QStringLiteral("PNG pictures (*.png *.PNG)"),
            QStringLiteral("SVG pictures (*.svg *.SVG)"),
            QStringLiteral("PDF documents (*.pdf *.PDF)")};
}

bool export_graph_picture(AppContext& app, WindowRecord& record, const QString& path,
                          QString* error) {
    // The name is checked before the window's line is run, and the file is opened only after
    // drawing succeeds. error must not be null; it is set only on failure.
    const Format format = format_of(path);
    if (format == Format::None) {
        *error =
            QStringLiteral("The picture file's name must end in .png, .svg or .pdf: %1").arg(path);
        return false;
    }
    const QSize size = copy_picture_size(app);
    QPicture picture;
    picture.setBoundingRect(QRect(QPoint(0, 0), size));
    if (!app.draw_record(record, picture, false)) {
        *error = QStringLiteral("There is no graph to export.");
        return false;
    }
    if (!write(picture, format, path, size)) {
        *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

void action_export_picture(AppContext& app) {
    FileDialogRequest request;
    request.title = QStringLiteral("Export Picture");
    request.filters = export_picture_filters();
    request.default_suffix = QStringLiteral("png");
    std::optional<QString> chosen = app.interaction().save_file(app.main_widget(), request);
    if (!chosen || chosen->isEmpty()) return;
    // "plot" becomes "plot.png" unless a file "plot" exists; that name, like "plot.txt", stays as
    // it is and is refused with a message.
    const QString path = with_default_suffix(*chosen, QStringLiteral("png"));
    QString error;
    if (!export_graph_picture(app, app.current_record(), path, &error))
        app.interaction().message(app.main_widget(), BoxIcon::Error, QStringLiteral("Error"),
                                  error);
}
