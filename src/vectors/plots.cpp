// Plots: the constants plot, unique short names, the current plot and its keyword set,
// registering what the rawfile reader built, loading files and destroying plots.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "interp/keywords.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Lower-cased form used as the key of short_names, so names that differ only in case count as the
// same name.
std::string lower_name(std::string_view name) {
    std::string lower(name);
    string_lower(lower);
    return lower;
}

bool short_name_taken(const Session& s, std::string_view name) {
    return s.vec.short_names.count(lower_name(name)) != 0;
}

// short_names holds a count per name, so the entry disappears only when the last plot using it is
// forgotten; a name that isn't there is ignored.
void forget_short_name(Session& s, const std::string& name) {
    auto it = s.vec.short_names.find(lower_name(name));
    if (it != s.vec.short_names.end() && --it->second <= 0) s.vec.short_names.erase(it);
}

// The base and the plot counter, advanced only past names in use.
std::string unique_short_name_of(Session& s, const std::string& base) {
    // With the counter at 1 and "tran1" taken, the loop moves the counter to 2 and returns
    // "tran2". The counter then stays at 2, so base "ac" next tries "ac2". The name isn't reserved
    // here: until plot_link counts it, a second call with the same base returns it again.
    std::string name = string_printf("%s%d", base.c_str(), s.vec.plot_counter);
    while (short_name_taken(s, name)) {
        s.vec.plot_counter++;
        name = string_printf("%s%d", base.c_str(), s.vec.plot_counter);
    }
    return name;
}

// Makes p current; the old current plot keeps the active vector-name keyword set and p's own
// set becomes active.
void set_current(Session& s, Plot* p) {
    // The current plot's words live in the active set, not in its keywords field, so switching a
    // plot to itself would swap that stale field in.
    if (p == s.vec.current_plot) return;
    std::vector<std::string> previous = kword_switch(s, kKeywordVectors, std::move(p->keywords));
    // A moved-from vector has an unspecified value, so it is emptied explicitly.
    p->keywords.clear();
    if (s.vec.current_plot) s.vec.current_plot->keywords = std::move(previous);
    s.vec.current_plot = p;
}

std::unique_ptr<Plot> make_constants_plot() {
    auto p = std::make_unique<Plot>();
    p->title = "Constant values";
    p->date = "Sat Aug 16 10:55:15 PDT 1986";
    p->analysis_name = "constants";
    p->short_name = "constants";
    p->written = 1;
    return p;
}

}  // namespace

// The constants plot bypasses plot_link, so its name count and keyword are entered by hand. "all"
// goes straight into the active vector set because this plot is already current.
void vec_state_init(Session& s) {
    s.vec.vector_types = type_builtin_vector_types();
    s.vec.plot_types = type_builtin_plot_types();
    s.vec.plot_list.clear();
    s.vec.short_names.clear();
    s.vec.plot_list.push_back(make_constants_plot());
    s.vec.short_names["constants"] = 1;
    s.vec.constants_plot = s.vec.plot_list.front().get();
    s.vec.current_plot = s.vec.constants_plot;
    s.vec.plot_counter = 1;
    cp_addkword(s, kKeywordPlots, "constants");
    cp_addkword(s, kKeywordVectors, "all");
}

Plot::Plot() = default;
Plot::~Plot() = default;

std::unique_ptr<Plot> plot_create(Session& s, std::string_view analysis_name) {
    const char* abbreviation = plot_abbreviation(s, analysis_name);
    return plot_create_as(s, abbreviation ? abbreviation : "unknown");
}

// The caller owns the result, which is in no list yet; pass it to plot_link before creating
// another plot, or both may get the same short name.
std::unique_ptr<Plot> plot_create_as(Session& s, const std::string& abbreviation) {
    auto p = std::make_unique<Plot>();
    p->short_name = unique_short_name_of(s, abbreviation);
    cp_addkword(s, kKeywordPlots, p->short_name);
    p->keywords = {"all"};
    return p;
}

// Takes ownership and puts the plot at the front, so the list runs from newest to oldest. The
// returned pointer stays good until the plot is destroyed, since only the unique_ptr moves. Null
// is passed through.
Plot* plot_link(Session& s, std::unique_ptr<Plot> plot) {
    Plot* p = plot.get();
    if (!p) return p;
    s.vec.short_names[lower_name(p->short_name)]++;
    p->serial = ++s.vec.plot_serials;
    s.vec.changes++;
    s.vec.plot_list.push_front(std::move(plot));
    return p;
}

// "new" in any case creates an empty plot. Otherwise the first match from the front of the list
// wins; with no match the current plot stays as it is and null is returned.
Plot* plot_make_current(Session& s, std::string_view name) {
    if (string_eq_nocase(name, "new")) {
        std::unique_ptr<Plot> fresh = plot_create(s, "unknown");
        fresh->title = "Anonymous";
        fresh->analysis_name = "unknown";
        fresh->date = date_now();
        Plot* p = plot_link(s, std::move(fresh));
        set_current(s, p);
        return p;
    }
    for (const std::unique_ptr<Plot>& pl : s.vec.plot_list) {
        if (plot_name_match(name, pl->short_name)) {
            set_current(s, pl.get());
            return pl.get();
        }
    }
    out_errorf(s, s.cp.err_stream, "Error: no such plot named %s\n", std::string(name).c_str());
    return nullptr;
}

std::string date_now() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // tm_mon counts from 0 and tm_year from 1900, so 7 and 86 print as "Aug" and 1986. The day is
    // padded to three columns, giving "Aug 16" but "Aug  5".
    return string_printf("%.3s %.3s%3d %.2d:%.2d:%.2d  %d", kDays[t.tm_wday % 7],
                         kMonths[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                         t.tm_year + 1900);
}

Plot* plot_register(Session& s, std::unique_ptr<Plot> plot) {
    if (!plot) return nullptr;
    // The keywords are rebuilt from the vectors before set_current below, which moves them into
    // the active set.
    plot->keywords.clear();
    for (const std::unique_ptr<Vector>& v : plot->vectors) {
        plot->keywords.push_back(v->name);
        v->loaded = true;
    }
    plot->keywords.push_back("all");
    const char* abbreviation = plot_abbreviation(s, plot->analysis_name);
    plot->short_name = unique_short_name_of(s, abbreviation ? abbreviation : "unknown");
    // A reload registers the plot without printing the banner.
    if (!s.vec.reloading) {
        out_fprintf(s, stdout, "Title:  %s\nName: %s\nDate: %s\n", plot->title.c_str(),
                    plot->analysis_name.c_str(), plot->date.c_str());
        if (s.vec.name_loaded_plots) out_fprintf(s, stdout, "Plot: %s\n", plot->short_name.c_str());
        out_fprintf(s, stdout, "\n");
    }
    Plot* p = plot_link(s, std::move(plot));
    cp_addkword(s, kKeywordPlots, p->short_name);
    set_current(s, p);
    return p;
}

void plot_destroy(Session& s, Plot* plot) {
    auto& list = s.vec.plot_list;
    auto it = std::find_if(list.begin(), list.end(),
                           [plot](const std::unique_ptr<Plot>& p) { return p.get() == plot; });
    // The pointer is only compared with the list's entries up to here, so an unknown one is
    // reported without being dereferenced.
    if (!plot || it == list.end()) {
        out_errorf(s, s.cp.err_stream, "Internal Error: kill plot -- not in list\n");
        return;
    }
    // Vectors of other plots may use this plot's vectors as their scale.
    for (const std::unique_ptr<Plot>& pl : list) {
        // This pass must precede vectors.clear(), because it reads w->scale->plot from the vectors
        // about to be freed.
        if (pl.get() == plot) continue;
        for (const std::unique_ptr<Vector>& w : pl->vectors)
            if (w->scale && w->scale->plot == plot) w->scale = nullptr;
    }
    plot->scale = nullptr;
    plot->vectors.clear();
    if (s.vec.current_plot == plot) {
        // The neighbour towards the front takes over, or the second entry when the front plot
        // goes: in {c, b, a}, destroying b selects c, and destroying c selects b.
        std::size_t index = static_cast<std::size_t>(it - list.begin());
        Plot* successor = nullptr;
        if (index == 0)
            successor = list.size() > 1 ? list[1].get() : nullptr;
        else
            successor = list[index - 1].get();
        if (successor) {
            // Must run before the erase, since set_current hands the active keyword set back to
            // the outgoing plot. It leaves the list alone, so the iterator stays valid.
            set_current(s, successor);
        } else {
            s.vec.current_plot = nullptr;
        }
    }
    kword_remove(s, kKeywordPlots, plot->short_name);
    forget_short_name(s, plot->short_name);
    if (s.vec.constants_plot == plot) s.vec.constants_plot = nullptr;
    // Frees the plot itself, so it comes after the last uses of its short_name.
    list.erase(it);
}
