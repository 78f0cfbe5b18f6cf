// Feeds arbitrary bytes as the arguments of one plot command, with options set from the first
// bytes, to a session that holds a transient and an AC plot and draws on a recording surface:
// keywords, limits, grids, curve modes and clipping all see hostile input. Bytes after a NUL
// are data: doubles of any bit pattern (NaN, infinities, subnormals, the largest values) that
// become a plot of their own (the scale sweep, the real v(d), the complex v(c) and the
// two-dimensional v(m)), so the limits and the grid also see hostile numbers. The stored line
// of the graph then runs again, as a window repaint runs it. The third byte's high bit draws
// in the modern style, on a surface whose shape the first byte's high bits choose.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/recording_surface.h"
#include "interp/interp.h"
#include "session.h"
#include "util/output.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

constexpr std::size_t kMaxValues = 64;

std::unique_ptr<Vector> make_vector(Plot* p, const char* name, bool complex) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->flags = static_cast<std::uint16_t>((complex ? FLAG_COMPLEX : FLAG_REAL) | FLAG_PERMANENT);
    v->plot = p;
    return v;
}

void add_plot(Session& s, const char* analysis, bool complex) {
    auto p = std::make_unique<Plot>();
    p->title = "fuzz";
    p->analysis_name = analysis;
    const char* names[] = {complex ? "frequency" : "time", "v(a)", "v(b)"};
    for (int k = 0; k < 3; k++) {
        std::unique_ptr<Vector> v = make_vector(p.get(), names[k], complex);
        v->grid_type = complex && k == 0 ? GridType::XLog : GridType::None;
        for (int i = 0; i < 64; i++) {
            double x = k == 0
                           ? (complex ? std::pow(10.0, i / 8.0) : i * 1e-6)
                           : std::sin(i * 0.3 * k) * (k == 2 ? 1e12 : 1) + (i == 7 ? 0.0 : 1e-300);
            if (complex)
                v->complex_data.push_back({x, k == 0 ? 0.0 : std::cos(i * 0.2) * k});
            else
                v->real_data.push_back(x);
        }
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    plot_register(s, std::move(p));
}

// The data plot: the first half of the values is the scale, the second half v(d); v(c) pairs
// them as complex values and v(m) is v(d) as two rows when its length is even. The first data
// byte chooses the scale's grid preference and whether the values are poles.
void add_data_plot(Session& s, std::string_view bytes) {
    if (bytes.size() < 1 + 2 * sizeof(double)) return;
    unsigned char flags = static_cast<unsigned char>(bytes[0]);
    bytes.remove_prefix(1);
    std::size_t n = std::min(bytes.size() / (2 * sizeof(double)), kMaxValues / 2);
    std::vector<double> values(2 * n);
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    auto p = std::make_unique<Plot>();
    p->title = "data";
    p->analysis_name = "DC transfer characteristic";
    std::unique_ptr<Vector> sweep = make_vector(p.get(), "sweep", false);
    std::unique_ptr<Vector> d = make_vector(p.get(), "v(d)", false);
    std::unique_ptr<Vector> c = make_vector(p.get(), "v(c)", true);
    for (std::size_t i = 0; i < n; i++) {
        sweep->real_data.push_back(values[i]);
        d->real_data.push_back(values[n + i]);
        c->complex_data.push_back({values[i], values[n + i]});
    }
    std::unique_ptr<Vector> m = make_vector(p.get(), "v(m)", false);
    m->real_data = d->real_data;
    if (n % 2 == 0) {
        m->num_dims = 2;
        m->dims[0] = 2;
        m->dims[1] = static_cast<int>(n / 2);
    }
    // Kinds as a file gives them: any small number, not only the named ones.
    sweep->grid_type = static_cast<GridType>(flags % 9);
    sweep->plot_type = static_cast<PlotType>((flags >> 3) % 4);
    if (flags & 0x40) c->type = type_index(s, "pole");
    p->scale = sweep.get();
    p->vectors.push_back(std::move(sweep));
    p->vectors.push_back(std::move(d));
    p->vectors.push_back(std::move(c));
    p->vectors.push_back(std::move(m));
    plot_register(s, std::move(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Keep the drawing work of one input bounded.
    const char* options[] = {"set polydegree = %d", "set gridsize = %d", "set polysteps = %d",
                             "set ticmarks = %d"};
    std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    std::string_view values;
    if (std::size_t nul = rest.find('\0'); nul != std::string_view::npos) {
        values = rest.substr(nul + 1);
        rest = rest.substr(0, nul);
    }
    // One line, and no backquotes or file names (they reach outside the plot code).
    if (rest.find_first_of("\n;`/<>") != std::string_view::npos) return 0;
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    s.vec.reloading = true;
    RecordingSurface surface;
    vxg_set_surface(s, &surface);
    add_plot(s, "Transient Analysis", false);
    add_plot(s, "AC Analysis", true);
    add_data_plot(s, values);
    cp_evloop(s, string_printf(options[data[0] % 4], static_cast<int>(data[1] % 12) - 1));
    cp_evloop(s, string_printf(options[data[1] % 4], static_cast<int>(data[2] % 40) - 1));
    if (data[2] & 0x80) {
        cp_evloop(s, "set graphstyle = modern");
        surface.aspect = 0.5 + (data[0] >> 5) * 0.25;
    }
    cp_evloop(s, "plot " + std::string(rest));
    // The stored line runs again as a window repaint would run it.
    if (const Graph* g = s.gr.current_graph) cp_evloop(s, std::string(g->command_line));
    vxg_set_surface(s, nullptr);
    return 0;
}
