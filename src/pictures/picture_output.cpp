#include "pictures/picture_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "pictures/painter_surface.h"
#include "pictures/picture_module.h"
#include "pictures/png_encoder.h"
#include "pictures/wide_registers.h"
#include "util/memory.h"
#include "util/safe_file.h"

namespace {

enum class Format { Png, Svg, Pdf };

constexpr std::size_t kFontThreadRoom = std::size_t{512} << 20;  // bytes

// The extension's position, or npos when the last path component has none.
std::size_t extension_at(const std::string& file) {
    std::size_t dot = file.rfind('.');
    std::size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

bool format_of(const std::string& file, Format* format) {
    std::size_t dot = extension_at(file);
    if (dot == std::string::npos) return false;
    QString ext = QString::fromStdString(file.substr(dot + 1)).toLower();
    if (ext == QLatin1String("png"))
        *format = Format::Png;
    else if (ext == QLatin1String("svg"))
        *format = Format::Svg;
    else if (ext == QLatin1String("pdf"))
        *format = Format::Pdf;
    else
        return false;
    return true;
}

// Qt reads the system's font set-up on the first use of a font, which takes as long as
// drawing a graph.
void load_fonts() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kVxgCharHeight);
    QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    wide_registers_clear();
}

// Draws one graph into a picture, writing it when the graph is finished. A picture is made in
// memory and replaces an old file of its name only when written whole.
class PictureSurface : public PainterSurface {
  public:
    PictureSurface(std::string file, Format format, const PictureSize& size)
        : file_(std::move(file)), format_(format), size_(size) {
        if (size_.width <= 0 || size_.height <= 0) {
            size_.width = kLogicalWidth;
            size_.height = kLogicalHeight;
        }
    }
    ~PictureSurface() override {
        finish();
        if (fonts_.joinable()) fonts_.join();
    }

    // Qt reads the system's font set-up on the first use of a font, which takes as long as
    // drawing a graph; done on a thread of its own, it overlaps what comes before the first
    // picture (loading the data). Joined before any drawing.
    void set_up_fonts() {
        try {
            fonts_ = std::thread(load_fonts);
        } catch (const std::system_error&) {
            // No thread to be had: the fonts are set up with the first picture.
        }
    }

    void enter_drawing() override { start(); }
    void leave_drawing() override { finish(); }

    void start() {
        finish();
        if (fonts_.joinable()) fonts_.join();
        name_ = PictureOutput::picture_name(file_, ++count_);
        const int w = size_.width, h = size_.height;
        // Vector pictures are the document width wide; their resolution is what makes w
        // device units that wide.
        const double dpi = w / (kDocumentWidthMm / 25.4);
        bytes_.clear();
        buffer_ = std::make_unique<QBuffer>(&bytes_);
        buffer_->open(QIODevice::WriteOnly);
        QPaintDevice* device = nullptr;
        switch (format_) {
            case Format::Png:
                image_ = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
                image_->fill(Qt::white);
                if (size_.dpi > 0) {
                    image_->setDotsPerMeterX(static_cast<int>(std::lround(size_.dpi / 0.0254)));
                    image_->setDotsPerMeterY(static_cast<int>(std::lround(size_.dpi / 0.0254)));
                }
                device = image_.get();
                break;
            case Format::Svg:
                svg_ = std::make_unique<QSvgGenerator>();
                svg_->setOutputDevice(buffer_.get());
                {
                    // Ten units a millimetre make the page exactly the document width.
                    const int sw = static_cast<int>(std::lround(kDocumentWidthMm * 10));
                    const int sh =
                        std::max(1, static_cast<int>(std::lround(kDocumentWidthMm * 10 * h /
                                                                 static_cast<double>(w))));
                    svg_->setResolution(254);
                    svg_->setSize(QSize(sw, sh));
                    svg_->setViewBox(QRect(0, 0, sw, sh));
                }
                device = svg_.get();
                break;
            case Format::Pdf:
                pdf_ = std::make_unique<QPdfWriter>(buffer_.get());
                pdf_->setResolution(static_cast<int>(std::lround(dpi)));
                pdf_->setPageSize(QPageSize(QSizeF(kDocumentWidthMm, kDocumentWidthMm * h / w),
                                            QPageSize::Millimeter, QString(),
                                            QPageSize::ExactMatch));
                pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
                device = pdf_.get();
                break;
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(device)) {
            failed_.push_back(name_);
            release();
            return;
        }
        const int dw = device->width(), dh = device->height();
        if (format_ != Format::Png) painter_->fillRect(QRect(0, 0, dw, dh), Qt::white);
        begin(painter_.get(), dw, dh);
    }

    void finish() {
        if (!painter_) return;
        end();
        bool ok = painter_->end();
        svg_.reset();
        pdf_.reset();
        buffer_->close();
        if (ok && format_ == Format::Png) {
            leave_qt();
            std::string png = png_encode(
                reinterpret_cast<const std::uint32_t*>(image_->constBits()), image_->width(),
                image_->height(), static_cast<int>(image_->bytesPerLine() / 4), size_.dpi);
            ok = !png.empty() && file_write_whole(name_, {png.data(), png.size()});
        } else {
            ok = ok && file_write_whole(
                           name_, {bytes_.constData(), static_cast<std::size_t>(bytes_.size())});
        }
        (ok ? written_ : failed_).push_back(name_);
        release();
    }

    std::vector<std::string> written_, failed_;

  private:
    void release() {
        painter_.reset();
        image_.reset();
        svg_.reset();
        pdf_.reset();
        buffer_.reset();
        bytes_.clear();
    }

    std::string file_;
    Format format_;
    PictureSize size_;
    std::string name_;
    int count_ = 0;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QImage> image_;
    std::unique_ptr<QSvgGenerator> svg_;
    std::unique_ptr<QPdfWriter> pdf_;
    QByteArray bytes_;  // the picture's file, made in memory and written whole
    std::unique_ptr<QBuffer> buffer_;
    std::thread fonts_;
};

// Qt's own notes (about the session's runtime folder and the like) mean nothing to someone
// writing pictures; only its critical messages get through.
void quiet_messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The application Qt's fonts and painting need, made when the program has none of its own.
struct PictureApp {
    int argc = 1;
    char name[8] = "marvik";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
};

std::unique_ptr<PictureApp> make_app() {
    auto a = std::make_unique<PictureApp>();
    if (QGuiApplication::instance()) return a;
    // No display is needed to paint into files.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_messages);
    a->app = std::make_unique<QGuiApplication>(a->argc, a->argv);
    wide_registers_clear();
    return a;
}

// A picture output behind the module's interface.
class ModuleWriter : public PictureWriter {
  public:
    explicit ModuleWriter(std::unique_ptr<PictureOutput> output) : output_(std::move(output)) {}
    FrameBuffer* surface() override { return output_->surface(); }
    void finish() override { output_->finish(); }
    const std::vector<std::string>& failed() const override { return output_->failed(); }

  private:
    std::unique_ptr<PictureOutput> output_;
};

}  // namespace

struct PictureOutput::Impl {
    std::unique_ptr<PictureApp> app;
    std::unique_ptr<PictureSurface> surface;
};

PictureOutput::PictureOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PictureOutput::~PictureOutput() {
    impl_->surface.reset();
    impl_->app.reset();
}

std::unique_ptr<PictureOutput> PictureOutput::open(const std::string& file, std::string* error,
                                                   const PictureSize& size) {
    Format format;
    if (!format_of(file, &format)) {
        *error = picture_name_problem(file);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->app = make_app();
    impl->surface = std::make_unique<PictureSurface>(file, format, size);
    // A thread reserves address space of its own (its stack, its heap arena), and the font
    // set-up wants memory while the data loads; where room is short they wait for the first
    // picture instead.
    if (mem_fits(kFontThreadRoom, 1)) impl->surface->set_up_fonts();
    return std::unique_ptr<PictureOutput>(new PictureOutput(std::move(impl)));
}

FrameBuffer* PictureOutput::surface() { return impl_->surface.get(); }

void PictureOutput::finish() { impl_->surface->finish(); }

const std::vector<std::string>& PictureOutput::written() const { return impl_->surface->written_; }

const std::vector<std::string>& PictureOutput::failed() const { return impl_->surface->failed_; }

std::string PictureOutput::picture_name(const std::string& file, int n) {
    if (n <= 1) return file;
    std::size_t dot = extension_at(file);
    std::string suffix = "-" + std::to_string(n);
    if (dot == std::string::npos) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

// The module's entries (see picture_module.h).
extern "C" __attribute__((visibility("default"))) void* marvik_picture_module_start() {
    try {
        std::unique_ptr<PictureApp> app = make_app();
        load_fonts();
        return app.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void marvik_picture_module_stop(void* handle) {
    delete static_cast<PictureApp*>(handle);
}

extern "C" __attribute__((visibility("default"))) PictureWriter* marvik_picture_module_open(
    const std::string& file, const PictureSize& size, std::string* error) {
    try {
        std::unique_ptr<PictureOutput> output = PictureOutput::open(file, error, size);
        return output ? new ModuleWriter(std::move(output)) : nullptr;
    } catch (const std::exception&) {
        *error = "can't set up the picture writer for " + file;
        return nullptr;
    }
}
