// A plot line drawn onto a picture in memory, as a window draws it: the best time of several
// runs over one plot.
#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "bench_sink.h"
#include "bench_timing.h"
#include "graphics/device.h"
#include "interp/interp.h"
#include "pictures/painter_surface.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "vectors/vectors.h"

namespace bench {

// Registers the plot in a session of its own, sets the modern style if asked, and times the
// line onto a 1049 x 787 picture; the best of repeat runs, in ms.
inline double line_in_memory(std::unique_ptr<Plot> plot, const char* line, bool modern,
                             int repeat) {
    Session s;
    StderrSink sink;
    s.out.sink = &sink;
    s.vec.reloading = true;
    plot_register(s, std::move(plot));
    if (modern) cp_evloop(s, "set graphstyle = modern");
    const int w = PainterSurface::kLogicalWidth, h = PainterSurface::kLogicalHeight;
    QImage image(w, h, QImage::Format_RGB32);
    PainterSurface surface;
    vxg_set_surface(s, &surface);
    double best = best_of(repeat, [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        surface.begin(&painter, w, h);
        cp_evloop(s, line);
        surface.end();
    });
    vxg_set_surface(s, nullptr);
    return best;
}

}  // namespace bench
