#include "pictures/painter_surface.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "graphics/device.h"
#include "interp/interp.h"
#include "pictures/picture_output.h"
#include "support/capture_sink.h"
#include "support/constants.h"
#include "support/temp_dir.h"
#include "vectors/vectors.h"

namespace {

// Qt's painting and fonts need an application; these tests draw off screen.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A white picture of the logical size that the surface draws on while `draw` runs.
template <class F>
QImage render(F draw, int w = PainterSurface::kLogicalWidth,
              int h = PainterSurface::kLogicalHeight) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterSurface surface;
    surface.begin(&painter, w, h);
    draw(surface);
    surface.end();
    painter.end();
    return image;
}

int count_colour(const QImage& image, QRgb colour, QRect within = QRect()) {
    if (within.isNull()) within = image.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); y++)
        for (int x = within.left(); x <= within.right(); x++)
            if (image.rect().contains(x, y) && image.pixel(x, y) == colour) n++;
    return n;
}

TEST(PainterSurface, LogicalMappingOntoTheTarget) {
    struct Case {
        int w, h;
        double x, y;
        QPointF device;
    };
    const Case cases[] = {
        {1049, 787, 0, 0, {26, 768}},        // a fortieth in from the left and bottom
        {1049, 787, 1024, 768, {1050, 0}},   // y grows upwards
        {2098, 1574, 100, 50, {252, 1435}},  // twice the size: twice the scale
        {1049, 393, 0, 384, {26, 192}},      // squeezed: anisotropic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.x << "," << c.y);
        QImage image(c.w, c.h, QImage::Format_RGB32);
        QPainter painter(&image);
        PainterSurface surface;
        surface.begin(&painter, c.w, c.h);
        QPointF p = surface.map(c.x, c.y);
        EXPECT_NEAR(p.x(), c.device.x(), 1e-9);
        EXPECT_NEAR(p.y(), c.device.y(), 0.5);
    }
}

TEST(PainterSurface, SixteenPensOfWidthOne) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               light = qRgb(255, 128, 128), magenta = qRgb(255, 0, 255);
    const QRgb pens[kVxgColorSlots] = {red, green, blue,    light, red,   green, blue, light,
                                       red, green, magenta, light, green, blue,  red,  light};
    for (int slot = 0; slot < kVxgColorSlots; slot++) {
        SCOPED_TRACE(slot);
        QImage image = render([&](PainterSurface& s) {
            s.set_color_slot(slot);
            s.draw_line(100, 100, 300, 100);
        });
        // One row of 201 pixels, nothing else.
        EXPECT_EQ(count_colour(image, pens[slot]), 201);
        EXPECT_EQ(count_colour(image, qRgb(255, 255, 255)), image.width() * image.height() - 201);
    }
}

TEST(PainterSurface, ArcsRunCounterClockwise) {
    const QRgb red = qRgb(255, 0, 0);
    // A quarter from the positive x direction to the positive (upward) y direction.
    QImage quarter = render([](PainterSurface& s) { s.draw_arc(500, 400, 100, 0, kPi / 2); });
    QPointF c(526, 768 - 400);
    EXPECT_GT(count_colour(quarter, red, QRect(c.x() + 5, c.y() - 105, 100, 100)),
              100);                                                                   // up right
    EXPECT_EQ(count_colour(quarter, red, QRect(c.x() + 5, c.y() + 5, 100, 100)), 0);  // down right
    EXPECT_EQ(count_colour(quarter, red, QRect(c.x() - 105, c.y() - 105, 100, 100)), 0);  // up left
    // From 3/4 of a turn past 2 pi: the same as from 3/2 pi to 2 pi, down right only.
    QImage late =
        render([](PainterSurface& s) { s.draw_arc(500, 400, 100, 2 * kPi + 1.5 * kPi, 4 * kPi); });
    EXPECT_GT(count_colour(late, red, QRect(c.x() + 5, c.y() + 5, 100, 100)), 100);
    EXPECT_EQ(count_colour(late, red, QRect(c.x() + 5, c.y() - 105, 100, 100)), 0);
    // Equal angles: the whole circle.
    QImage whole = render([](PainterSurface& s) { s.draw_arc(500, 400, 100, 1, 1); });
    for (QRect q :
         {QRect(c.x() + 5, c.y() + 5, 100, 100), QRect(c.x() - 105, c.y() - 105, 100, 100)})
        EXPECT_GT(count_colour(whole, red, q), 100);
}

TEST(PainterSurface, StyledLinesAreAntiAliasedInTrueColour) {
    const QRgb colour = qRgb(0x3f, 0x90, 0xda);
    QImage image = render([](PainterSurface& s) {
        s.set_pen(StylePen{0x3f90da, 2.0, DashPattern::Solid});
        const double xy[] = {100.3, 100.2, 600.7, 400.9};
        s.draw_polyline(xy, 2);
        // The classic primitives stay aliased: one pen colour, no shades.
        s.set_color_slot(2);
        s.draw_line(100, 600, 700, 650);
    });
    int full = count_colour(image, colour), shades = 0, classic = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            QRgb p = image.pixel(x, y);
            if (p == qRgb(0, 0, 255)) classic++;
            if (p == colour || p == qRgb(255, 255, 255) || p == qRgb(0, 0, 255)) continue;
            // Between the line's colour and white: an anti-aliased edge.
            EXPECT_GE(qRed(p), qRed(colour) - 1) << x << "," << y;
            EXPECT_GE(qGreen(p), qGreen(colour) - 1) << x << "," << y;
            shades++;
        }
    }
    EXPECT_GT(full, 300);
    EXPECT_GT(shades, 300);
    EXPECT_EQ(classic, 601);
}

TEST(PainterSurface, StyledFillsMarksAndText) {
    const QRgb orange = qRgb(0xff, 0xa9, 0x0e);
    QImage image = render([](PainterSurface& s) {
        s.fill_rect(100, 100, 50, 20, 0xffa90e);
        s.set_pen(StylePen{0xbd1f01, 1.0, DashPattern::Solid});
        s.draw_mark(400, 400, MarkShape::Square, 10);
        TextStyle t;
        t.size = 20;
        t.h = TextAlignH::Right;
        t.v = TextAlignV::Top;
        s.draw_styled_text("Right", 800, 700, t);
    });
    // The box: lower left corner at logical (100, 100), 50 x 20.
    EXPECT_EQ(count_colour(image, orange, QRect(127, 768 - 120 + 1, 48, 18)), 48 * 18);
    EXPECT_EQ(count_colour(image, orange, QRect(0, 0, 1049, 768 - 121)), 0);
    // The mark is filled in the pen's colour around its centre.
    EXPECT_GT(count_colour(image, qRgb(0xbd, 0x1f, 0x01), QRect(426 - 3, 368 - 3, 7, 7)), 40);
    // Right aligned below (800, 700): ink left of x 826 and below y 68 only.
    int ink = 0, astray = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 600; x < 1049; x++) {
            if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
            (x <= 827 && y >= 67 ? ink : astray)++;
        }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(astray, 0);
}

TEST(PainterSurface, TextWidthAndUnitAspectFollowTheTarget) {
    struct Case {
        int w, h;
        double aspect;
    };
    const Case cases[] = {{1049, 787, 1.0}, {2098, 787, 2.0}, {1049, 1574, 0.5}};
    TextStyle t;
    t.size = 14;
    double base = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        QImage image(c.w, c.h, QImage::Format_RGB32);
        QPainter painter(&image);
        PainterSurface surface;
        surface.begin(&painter, c.w, c.h);
        EXPECT_NEAR(surface.unit_aspect(), c.aspect, 0.01);
        double one = surface.text_width("M", t), four = surface.text_width("MMMM", t);
        EXPECT_GT(one, 5 / c.aspect);
        EXPECT_NEAR(four, 4 * one, 0.5);
        // On the target the text is as wide as its size (which follows the height) makes it,
        // whatever the width: in logical x units it is narrower where those are longer.
        double on_target = one * c.w / PainterSurface::kLogicalWidth;
        double per_height = on_target / (static_cast<double>(c.h) / PainterSurface::kLogicalHeight);
        if (base < 0) base = per_height;
        EXPECT_NEAR(per_height, base, 0.05 * base);
        TextStyle turned = t;
        turned.vertical = true;
        EXPECT_NEAR(surface.text_width("MMMM", turned), four * c.aspect, 0.6);
        surface.end();
    }
}

// Styled text and pens keep their size in pixels at 96 dpi, and in points on finer targets: the
// size scale is logical units per nominal pixel.
TEST(PainterSurface, SizeScaleKeepsPixelsOrPoints) {
    struct Case {
        int w, h, dpi;
        double scale;
    };
    const Case cases[] = {{1049, 787, 96, 1.0},
                          {1200, 500, 96, 787.0 / 500},
                          {1049, 1574, 96, 0.5},
                          {1049, 787, 192, 2.0},
                          {2098, 1574, 192, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.dpi);
        QImage image(c.w, c.h, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(c.dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(c.dpi / 0.0254)));
        QPainter painter(&image);
        PainterSurface surface;
        surface.begin(&painter, c.w, c.h);
        EXPECT_NEAR(surface.size_scale(), c.scale, 0.01 * c.scale);
        surface.end();
    }
}

TEST(PainterSurface, TextFillsItsCellInBlack) {
    QImage image = render([](PainterSurface& s) {
        s.set_color_slot(13);
        s.draw_text("MMMM", 200, 300);
    });
    // The cells: 4 x 8 wide, 12 high, lower left corner at logical (200, 300).
    QRect cells(26 + 200, 768 - 300 - 12, 32, 12);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
            QColor c(image.pixel(x, y));
            EXPECT_LT(
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}),
                8)
                << "not grey at " << x << "," << y;
            (cells.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
}

// A session holding a transient of a long noisy curve v(x) of n points.
void add_noise(Session& s, int n = 200000) {
    auto p = std::make_unique<Plot>();
    p->title = "noise";
    p->analysis_name = "Transient Analysis";
    for (const char* name : {"time", "v(x)"}) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->plot = p.get();
        for (int i = 0; i < n; i++)
            v->real_data.push_back(name[0] == 't' ? i * 1e-6
                                                  : std::sin(i * 3e-4) + 0.3 * std::sin(i * 0.77) +
                                                        (i % 4999 == 0 ? 9 : 0));
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    plot_register(s, std::move(p));
}

// The plot command's picture of the noisy curve, with or without the per-column reduction.
QImage plot_picture(bool reduce, const char* command, const char* before = nullptr,
                    int points = 200000) {
    TestSession t;
    Session& s = t.session;
    add_noise(s, points);
    s.gr.curve_reduction = reduce;
    const int w = PainterSurface::kLogicalWidth, h = PainterSurface::kLogicalHeight;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterSurface surface;
    surface.begin(&painter, w, h);
    vxg_set_surface(s, &surface);
    if (before) cp_evloop(s, before);
    cp_evloop(s, command);
    vxg_set_surface(s, nullptr);
    EXPECT_EQ(t.sink.reports(), "");
    return image;
}

TEST(PainterSurface, ReducedCurveIsPixelIdentical) {
    // Zoomed: most points lie beyond the viewport and only the ends of their runs are drawn.
    for (const char* command : {"plot v(x)", "plot v(x) xl 0.05 0.09 yl -1 1", "plot v(x) xlog",
                                "plot v(x) xl 0.02 0.03 yl -0.5 0.5", "plot v(x) xl 0.15 0.3"}) {
        SCOPED_TRACE(command);
        QImage every = plot_picture(false, command), reduced = plot_picture(true, command);
        EXPECT_TRUE(every == reduced);
        EXPECT_GT(count_colour(every, qRgb(0, 0, 255)), 2000);  // the curve is there
    }
}

// A curve this long is reduced on several cores, a stretch of points each, and the stretches
// joined: the picture must still be the one every segment draws, also where whole stretches
// fall into one column (the data in a few columns of a wide axis) or beyond the viewport.
TEST(PainterSurface, LongReducedCurveIsPixelIdentical) {
    for (const char* command : {"plot v(x)", "plot v(x) xl -10 30",
                                "plot v(x) xl 0.05 0.09 yl -1 1", "plot v(x) xl 0.29 0.5"}) {
        SCOPED_TRACE(command);
        QImage every = plot_picture(false, command, nullptr, 400000),
               reduced = plot_picture(true, command, nullptr, 400000);
        EXPECT_TRUE(every == reduced);
        EXPECT_GT(count_colour(every, qRgb(0, 0, 255)), 100);
    }
}

int channel_distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The pixels where a and b differ other than by anti-aliasing: those with no pixel at most
// one away that both pictures have inked. Anti-aliasing shades the pixels along a line, and
// where many lines overlap their shades add up to full colour; lines moved by up to a pixel
// stay next to ink of the other picture. A line missing from one picture, or one too many,
// leaves pixels with no such neighbour.
int pixels_differing_beyond_antialiasing(const QImage& a, const QImage& b) {
    const QRgb white = qRgb(255, 255, 255);
    auto inked = [&](const QImage& image, int x, int y) {
        return channel_distance(image.pixel(x, y), white) > 24;
    };
    int n = 0;
    for (int y = 1; y + 1 < a.height(); y++) {
        for (int x = 1; x + 1 < a.width(); x++) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            bool shared = false;
            for (int dy = -1; dy <= 1 && !shared; dy++)
                for (int dx = -1; dx <= 1 && !shared; dx++)
                    shared = inked(a, x + dx, y + dy) && inked(b, x + dx, y + dy);
            if (!shared) n++;
        }
    }
    return n;
}

TEST(PainterSurface, ModernReducedCurveDiffersOnlyByAntiAliasing) {
    for (const char* command : {"plot v(x)", "plot v(x) xl 0.05 0.09 yl -1 1", "plot v(x) xlog",
                                "plot v(x) xl 0.15 0.3"}) {
        SCOPED_TRACE(command);
        const char* modern = "set graphstyle = modern";
        QImage every = plot_picture(false, command, modern),
               reduced = plot_picture(true, command, modern);
        // The curve is there, in the first curve colour.
        int curve = 0;
        for (int y = 0; y < every.height(); y++)
            for (int x = 0; x < every.width(); x++)
                if (channel_distance(every.pixel(x, y), qRgb(0x3f, 0x90, 0xda)) < 12) curve++;
        EXPECT_GT(curve, 2000);
        int pixels = 0;  // pixels that differ
        for (int y = 0; y < every.height(); y++)
            for (int x = 0; x < every.width(); x++)
                if (every.pixel(x, y) != reduced.pixel(x, y)) pixels++;
        int unexplained = pixels_differing_beyond_antialiasing(every, reduced);
        EXPECT_GT(pixels, 0);  // the two differ: the comparison has something to judge
        EXPECT_EQ(unexplained, 0);
    }
}

// Runs the lines with every graph going to pictures named after file; yields the files written.
std::vector<std::string> write_pictures(const std::string& file,
                                        std::initializer_list<const char*> lines) {
    TestSession t;
    Session& s = t.session;
    auto p = std::make_unique<Plot>();
    p->title = "ramp";
    p->analysis_name = "Transient Analysis";
    for (const char* name : {"time", "v(x)"}) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data = {0, 1, 2, 3};
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    plot_register(s, std::move(p));
    std::string error;
    std::unique_ptr<PictureOutput> out = PictureOutput::open(file, &error);
    EXPECT_EQ(error, "");
    if (!out) return {};
    vxg_set_surface(s, out->surface());
    for (const char* line : lines) cp_evloop(s, line);
    out->finish();
    vxg_set_surface(s, nullptr);
    EXPECT_TRUE(out->failed().empty());
    return out->written();
}

TEST(PictureOutput, OneFilePerGraphInEachFormat) {
    TempDir temp;
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    const QRgb blue = qRgb(0, 0, 255);

    std::vector<std::string> png =
        write_pictures(dir + "/g.png", {"plot v(x)", "plot nothing", "plot v(x) combplot"});
    ASSERT_EQ(png, (std::vector<std::string>{dir + "/g.png", dir + "/g-2.png"}));
    for (const std::string& f : png) {
        QImage image(QString::fromStdString(f));
        EXPECT_EQ(image.size(), QSize(1049, 787));
        EXPECT_GT(count_colour(image.convertToFormat(QImage::Format_RGB32), blue), 100);
    }

    ASSERT_EQ(write_pictures(dir + "/g.svg", {"plot v(x)"}),
              (std::vector<std::string>{dir + "/g.svg"}));
    QSvgRenderer svg(QString::fromStdString(dir + "/g.svg"));
    ASSERT_TRUE(svg.isValid());
    QImage drawn(1049, 787, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();
    // The renderer smooths its lines: count the pixels that are mostly blue.
    int bluish = 0;
    for (int y = 0; y < drawn.height(); y++)
        for (int x = 0; x < drawn.width(); x++) {
            QColor c(drawn.pixel(x, y));
            if (c.blue() > 150 && c.red() < c.blue() - 60 && c.green() < c.blue() - 60) bluish++;
        }
    EXPECT_GT(bluish, 100);

    ASSERT_EQ(write_pictures(dir + "/g.pdf", {"plot v(x)"}),
              (std::vector<std::string>{dir + "/g.pdf"}));
    std::ifstream pdf(dir + "/g.pdf", std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

TEST(PictureOutput, PngKeepsEveryPixel) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    std::string file = temp.path() + "/noise.png";
    for (const char* command : {"plot v(x)", "plot v(x) pointplot xcomp 500"}) {
        SCOPED_TRACE(command);
        TestSession t;
        add_noise(t.session);
        std::string error;
        std::unique_ptr<PictureOutput> out = PictureOutput::open(file, &error);
        ASSERT_NE(out, nullptr);
        vxg_set_surface(t.session, out->surface());
        cp_evloop(t.session, command);
        out->finish();
        vxg_set_surface(t.session, nullptr);
        QImage written = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(written == plot_picture(true, command));
    }
}

TEST(PictureOutput, NamesAndFormats) {
    EXPECT_EQ(PictureOutput::picture_name("out.png", 1), "out.png");
    EXPECT_EQ(PictureOutput::picture_name("out.png", 3), "out-3.png");
    EXPECT_EQ(PictureOutput::picture_name("a.b/pic", 2), "a.b/pic-2");
    std::string error;
    EXPECT_EQ(PictureOutput::open("graph.bmp", &error), nullptr);
    EXPECT_EQ(error, "the picture file's name must end in .png, .svg or .pdf: graph.bmp");
}

}  // namespace
