// Feeds arbitrary bytes as the arguments of one plot command, with options set from the first
// bytes, to a session that holds a transient and an AC plot and draws on a recording surface:
// keywords, limits, grids, curve modes and clipping all see hostile input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/device.h"
#include "graphics/recording_surface.h"
#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

void add_plot(Session& s, const char* analysis, bool complex) {
    auto p = std::make_unique<Plot>();
    p->title = "fuzz";
    p->analysis_name = analysis;
    const char* names[] = {complex ? "frequency" : "time", "v(a)", "v(b)"};
    for (int k = 0; k < 3; k++) {
        auto v = std::make_unique<Vector>();
        v->name = names[k];
        v->flags =
            static_cast<std::uint16_t>((complex ? FLAG_COMPLEX : FLAG_REAL) | FLAG_PERMANENT);
        v->length = 64;
        v->grid_type = complex && k == 0 ? 3 : 0;
        for (int i = 0; i < v->length; i++) {
            double x = k == 0
                           ? (complex ? std::pow(10.0, i / 8.0) : i * 1e-6)
                           : std::sin(i * 0.3 * k) * (k == 2 ? 1e12 : 1) + (i == 7 ? 0.0 : 1e-300);
            if (complex)
                v->complex_data.push_back({x, k == 0 ? 0.0 : std::cos(i * 0.2) * k});
            else
                v->real_data.push_back(x);
        }
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    plot_register(s, std::move(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Keep the drawing work of one input bounded.
    const char* options[] = {"set polydegree = %d", "set gridsize = %d", "set polysteps = %d",
                             "set ticmarks = %d"};
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.vec.reloading = true;
    RecordingSurface surface;
    vxg_set_surface(s, &surface);
    add_plot(s, "Transient Analysis", false);
    add_plot(s, "AC Analysis", true);
    cp_evloop(s, string_printf(options[data[0] % 4], static_cast<int>(data[1] % 12) - 1));
    cp_evloop(s, string_printf(options[data[1] % 4], static_cast<int>(data[2] % 40) - 1));
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    // One line, and no backquotes or file names (they reach outside the plot code).
    if (rest.find_first_of("\n;`/<>") != std::string_view::npos) return 0;
    cp_evloop(s, "plot " + std::string(rest));
    vxg_set_surface(s, nullptr);
    return 0;
}
