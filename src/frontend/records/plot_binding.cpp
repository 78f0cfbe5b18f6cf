#include "frontend/records/plot_binding.h"

#include "session.h"
#include "vectors/vectors.h"

PlotBinding binding_to(const Plot& plot) {
    return {plot.serial, plot.source_file, plot.source_index};
}

Plot* binding_plot(Session& s, const PlotBinding& b) {
    if (b.serial == 0) return nullptr;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
        if (p->serial == b.serial) return p.get();
    return nullptr;
}

bool binding_shows_file(const PlotBinding& b, const std::string& file) {
    return b.serial != 0 && !b.file.empty() && b.file == file;
}

bool binding_follow_reload(Session& s, PlotBinding& b, const std::string& file) {
    if (!binding_shows_file(b, file)) return false;
    // The plot list is newest first: the first match is the version just loaded.
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list) {
        if (p->source_file == file && p->source_index == b.index) {
            if (p->serial == b.serial) return false;
            b = binding_to(*p);
            return true;
        }
    }
    return false;
}

Plot* binding_newest_of_file(Session& s, const std::string& file, const char* kind) {
    Plot* newest = nullptr;
    std::uint64_t load = 0;
    // The serials of one load are consecutive in file order: serial minus place names the load.
    auto load_of = [](const Plot& p) {
        return p.serial - static_cast<std::uint64_t>(p.source_index < 0 ? 0 : p.source_index);
    };
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list) {
        if (p->source_file != file) continue;
        // Only the plots of the file's latest load; the list is newest first.
        if (!newest) {
            newest = p.get();
            load = load_of(*p);
        }
        if (load_of(*p) != load) break;
        if (kind && plot_name_match(kind, p->short_name)) return p.get();
    }
    return newest;
}
