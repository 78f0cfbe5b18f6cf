#include "pictures/png_encoder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Encoded and read back by Qt's own PNG reader, a picture keeps every pixel: a graph-like one
// of few colours (written with a palette), one of many (in full colour), and one whose rows
// are not packed.
TEST(PngEncoder, EveryPixelReadsBack) {
    QImage graph(301, 203, QImage::Format_RGB32);
    graph.fill(Qt::white);
    {
        QPainter p(&graph);
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(0, 0, 300, 202);
        p.setPen(Qt::blue);
        p.drawText(20, 40, QStringLiteral("v(out) 1.0e-3"));
    }
    QImage many(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < many.height(); y++)
        for (int x = 0; x < many.width(); x++) many.setPixel(x, y, qRgb(x, y * 4, (x * y) & 255));
    QImage wide(400, 50, QImage::Format_RGB32);
    wide.fill(qRgb(10, 20, 30));
    const QImage part = wide.copy(0, 0, 399, 50);  // its rows keep their own stride

    struct Case {
        const char* name;
        QImage image;
        QImage::Format read_as;
    };
    const Case kCases[] = {
        {"graph", graph, QImage::Format_Indexed8},
        {"many colours", many, QImage::Format_RGB32},
        {"one colour", part, QImage::Format_Indexed8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string png =
            png_encode(reinterpret_cast<const std::uint32_t*>(c.image.constBits()), c.image.width(),
                       c.image.height(), static_cast<int>(c.image.bytesPerLine() / 4));
        ASSERT_FALSE(png.empty());
        QImage back;
        ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                      static_cast<int>(png.size()), "PNG"));
        EXPECT_EQ(back.format(), c.read_as);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
                  c.image.convertToFormat(QImage::Format_RGB32));
    }
}

}  // namespace
