// A plot kept for its window: the vectors the command evaluated, copied without their values
// (which the copies share) and cut loose from the database, drawn again through the command's
// second half whenever only the view has changed.
#include <map>
#include <memory>

#include "graphics/graph.h"
#include "graphics/plot_command.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

// A copy of v sharing its values, in no plot and on no scale.
std::unique_ptr<Vector> loose_copy(const Vector& v) {
    std::unique_ptr<Vector> c = vec_dup(&v, true);
    c->flags = v.flags;
    c->copy_of = v.copy_of;
    c->plot = nullptr;
    c->scale = nullptr;
    c->list_next = nullptr;
    return c;
}

}  // namespace

std::shared_ptr<PlotReplay> plot_keep(Session& s, const PlotDraw& d) {
    auto r = std::make_shared<PlotReplay>();
    r->settings = s.gr.plot_settings;
    r->grid_given = d.grid_given;
    r->plot_given = d.plot_given;
    r->command_line = d.command_line;
    std::map<const Vector*, int> scales;
    auto kept = [&](const Vector* v) {
        PlotReplay::Curve c;
        c.vector = loose_copy(*v);
        if (v->scale && v->scale != v) {
            auto [at, fresh] = scales.try_emplace(v->scale, static_cast<int>(r->scales.size()));
            if (fresh) r->scales.push_back(loose_copy(*v->scale));
            c.scale = at->second;
        }
        auto label = d.labelled.find(v);
        if (label != d.labelled.end()) c.label = label->second;
        return c;
    };
    for (const Vector* v : d.list) r->curves.push_back(kept(v));
    for (const Vector* v : d.ghosts) r->ghosts.push_back(kept(v));
    r->ghost_label = d.ghost_label;
    r->changes = s.vec.changes;
    r->plot_serial = s.vec.current_plot ? s.vec.current_plot->serial : 0;
    return r;
}

void plot_keep_source(PlotReplay& r, const PlotDraw& d) {
    r.source_title = d.source_title;
    r.source_name = d.source_name;
}

bool plot_replay_current(const Session& s, const PlotReplay& r) {
    const std::uint64_t plot = s.vec.current_plot ? s.vec.current_plot->serial : 0;
    return s.vec.changes == r.changes && plot == r.plot_serial;
}

int plot_replay(Session& s, const PlotReplay& r) {
    s.gr.plot_settings = r.settings;
    // The command's second half changes what it draws (lengths fitted, styles chosen): it
    // gets copies of its own each time.
    std::vector<std::unique_ptr<Vector>> scales, curves;
    for (const std::unique_ptr<Vector>& sc : r.scales) scales.push_back(loose_copy(*sc));
    PlotDraw d;
    auto copy = [&](const PlotReplay::Curve& c, std::vector<Vector*>& into) {
        std::unique_ptr<Vector> v = loose_copy(*c.vector);
        v->scale = c.scale < 0 ? v.get() : scales[static_cast<std::size_t>(c.scale)].get();
        if (c.label) d.labelled[v.get()] = *c.label;
        into.push_back(v.get());
        curves.push_back(std::move(v));
    };
    for (const PlotReplay::Curve& c : r.curves) copy(c, d.list);
    for (const PlotReplay::Curve& c : r.ghosts) copy(c, d.ghosts);
    d.ghost_label = r.ghost_label;
    d.grid_given = r.grid_given;
    d.plot_given = r.plot_given;
    d.command_line = r.command_line;
    d.source_given = true;
    d.source_title = r.source_title;
    d.source_name = r.source_name;
    return plot_draw(s, d);
}
