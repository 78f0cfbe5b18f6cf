/*
 * Groups the plots of stepped analyses into sets, and keeps a capped history of runs for each
 * file. Step values are read from a plot's step text or its analysis name, then shortened into
 * curve labels for one plot line. The history functions only change their own records and return
 * the destroy lines, so the plots themselves stay until the caller runs those lines. Plot names
 * and serials are kept in parallel lists, oldest first, and a plot of one run is matched with the
 * previous run by its kind and its place among that kind.
 */
#include "frontend/records/run_sets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "graphics/modern_ticks.h"
#include "session.h"

namespace {

std::string trimmed(std::string_view t) {
    const std::size_t a = t.find_first_not_of(" \t,");
    if (a == std::string_view::npos) return {};
    return std::string(t.substr(a, t.find_last_not_of(" \t,") - a + 1));
}

// "name = value" pairs separated by blanks or commas: "r1=1000 c1 = 1n, l1=2u".
std::vector<StepParam> params_of(std::string_view text) {
    // In the example above, the first value ends at the blank after 1000, so the next name is cut
    // from " c1 " and trimmed. The value 1n ends at the comma, which trimming then takes off the
    // front of l1.
    std::vector<StepParam> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t eq = text.find('=', at);
        if (eq == std::string_view::npos) break;
        std::string name = trimmed(text.substr(at, eq - at));
        // The name is the last word before the "=".
        const std::size_t blank = name.find_last_of(" \t,");
        if (blank != std::string::npos) name = name.substr(blank + 1);
        std::size_t v = text.find_first_not_of(" \t", eq + 1);
        if (v == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \t,", v);
        if (end == std::string_view::npos) end = text.size();
        if (!name.empty()) out.push_back({name, std::string(text.substr(v, end - v))});
        at = end;
    }
    return out;
}

// "Step Analysis: Step 1 of 3 params:  name = TEMP value = -10  AC Analysis"
std::optional<StepInfo> from_step_analysis(const std::string& name) {
    constexpr std::string_view kHead = "Step Analysis:";
    const std::size_t head = name.find(kHead);
    if (head == std::string::npos) return std::nullopt;
    // The search starts behind the heading, whose own "Step " would otherwise match first.
    const std::size_t step = name.find("Step ", head + kHead.size());
    if (step == std::string::npos) return std::nullopt;
    StepInfo info;
    const char* p = name.data() + step + 5;
    char* end = nullptr;
    info.index = static_cast<int>(std::strtol(p, &end, 10));
    // The count is read only when " of " directly follows the index; otherwise it keeps its
    // default.
    if (end && std::string_view(end).rfind(" of ", 0) == 0)
        info.count = static_cast<int>(std::strtol(end + 4, &end, 10));
    std::size_t at = name.find("params:");
    while (at != std::string_view::npos) {
        // The offsets 7 and 8 are the lengths of "name = " and "value = ". The example gives "TEMP
        // " before trimming and "-10" as the value, and the search for another pair goes on from
        // the end of that value.
        const std::size_t n = name.find("name = ", at);
        const std::size_t v = n == std::string_view::npos ? n : name.find("value = ", n);
        if (v == std::string_view::npos) break;
        std::string pname = trimmed(name.substr(n + 7, v - n - 7));
        std::size_t vend = name.find_first_of(" \t", v + 8);
        if (vend == std::string_view::npos) vend = name.size();
        info.params.push_back({pname, std::string(name.substr(v + 8, vend - v - 8))});
        at = vend;
    }
    return info;
}

// A value with an SI suffix read as a number ("1k", "2.2u", "1meg"); nothing otherwise.
std::optional<double> number_of(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return std::nullopt;
    std::string rest(end);
    for (char& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (rest.empty()) return v;
    // This must come before the table, where the m of "1meg" would give 0.001 instead of 1000000.
    // Letters after the suffix are ignored, so "10kohm" is 10000, while an unknown first letter
    // gives nothing.
    if (rest.rfind("meg", 0) == 0) return v * 1e6;
    static const std::pair<char, double> kSuffix[] = {{'t', 1e12},  {'g', 1e9},  {'k', 1e3},
                                                      {'m', 1e-3},  {'u', 1e-6}, {'n', 1e-9},
                                                      {'p', 1e-12}, {'f', 1e-15}};
    for (const auto& [c, f] : kSuffix)
        if (rest[0] == c) return v * f;
    return std::nullopt;
}

// 1000 -> "1k", -10 -> "-10", 1.5e-9 -> "1.5n".
std::string short_si(double v) {
    std::string t = gr_si_value(v, "", 4);
    std::size_t digits_end = t.find_last_of("0123456789");
    std::string tail = t.substr(digits_end + 1);
    std::string number = t.substr(0, digits_end + 1);
    // Zeros are cut only behind a decimal point: "1.500n" becomes "1.5n" and "1.000k" becomes
    // "1k", but "100" stays. Text with an exponent is left alone, since its last zeros may belong
    // to the exponent.
    if (number.find('.') != std::string::npos && number.find('e') == std::string::npos) {
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') number.pop_back();
    }
    return number + tail;
}

std::string kind_of(const std::string& short_name) {
    std::string k = short_name;
    // "tran12" gives "tran". A name of digits alone gives an empty kind, because npos + 1 is 0.
    k.erase(k.find_last_not_of("0123456789") + 1);
    return k;
}

std::string destroy_line(const RunRecord& r) {
    if (r.plots.empty()) return "";
    std::string line = "destroy";
    for (const std::string& p : r.plots) line += " " + p;
    return line;
}

}  // namespace

std::optional<StepInfo> run_step_of(const Plot& p) {
    if (!p.step.empty()) {
        StepInfo info;
        info.params = params_of(p.step);
        // Step text without a readable pair falls through to the analysis name.
        if (!info.params.empty()) return info;
    }
    return from_step_analysis(p.analysis_name);
}

std::string run_step_label(const StepInfo& step) {
    std::string out;
    for (const StepParam& p : step.params) {
        if (!out.empty()) out += ", ";
        std::optional<double> v = number_of(p.value);
        // A value that cannot be read as a number is shown as it was written.
        out += p.name + " = " + (v ? short_si(*v) : p.value);
    }
    if (out.empty() && step.index > 0) out = "step " + std::to_string(step.index);
    return out;
}

std::vector<RunSet> run_sets(const Session& s) {
    // Sets stand in the order of their oldest step, and plots[k] belongs to steps[k] in each.
    std::vector<RunSet> sets;
    // The list holds the newest plot first.
    for (auto it = s.vec.plot_list.rbegin(); it != s.vec.plot_list.rend(); ++it) {
        const Plot& p = **it;
        std::optional<StepInfo> step = run_step_of(p);
        if (!step) continue;
        const std::string kind = kind_of(p.short_name);
        auto set = std::find_if(sets.begin(), sets.end(), [&](const RunSet& r) {
            return r.file == p.source_file && r.kind == kind;
        });
        if (set == sets.end()) set = sets.insert(sets.end(), RunSet{p.source_file, kind, {}, {}});
        set->plots.push_back(p.short_name);
        set->steps.push_back(std::move(*step));
    }
    // A single step gives nothing to compare, so it makes no set. This has to wait until all plots
    // have been sorted in.
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [](const RunSet& r) { return r.plots.size() < 2; }),
               sets.end());
    return sets;
}

std::string run_set_plot_line(const RunSet& set, const std::string& vector,
                              const std::vector<int>& chosen) {
    std::string line;
    for (std::size_t k = 0; k < set.plots.size(); k++) {
        // An empty choice takes the whole set; otherwise chosen holds positions in set.plots,
        // counted from 0. With plots tran1 and tran2 and chosen {1}, only tran2 is put on the
        // line.
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), int(k)) == chosen.end())
            continue;
        std::string label = run_step_label(set.steps[k]);
        // The label is put between double quotes, so one inside it would end it early.
        label.erase(std::remove(label.begin(), label.end(), '"'), label.end());
        line += " " + set.plots[k] + "." + vector + " as \"" + label + "\"";
    }
    return line.empty() ? "" : "plot" + line;
}

std::vector<std::string> run_history_add(RunHistory& h, const std::string& file, RunRecord run) {
    // The counter is kept apart from the runs, so numbers are not reused after a run is dropped:
    // with a cap of 2, the third run becomes number 3 and run 1 goes.
    run.number = ++h.numbered[file];
    std::deque<RunRecord>& runs = h.files[file];
    runs.push_back(std::move(run));
    std::vector<std::string> lines;
    // The limit is at least 1, so the run just added stays even with a cap of 0.
    while (static_cast<int>(runs.size()) > std::max(1, h.cap)) {
        std::string line = destroy_line(runs.front());
        if (!line.empty()) lines.push_back(std::move(line));
        runs.pop_front();
    }
    return lines;
}

std::string run_history_drop(RunHistory& h, const std::string& file, int number) {
    auto f = h.files.find(file);
    if (f == h.files.end()) return "";
    std::deque<RunRecord>& runs = f->second;
    auto it = std::find_if(runs.begin(), runs.end(),
                           [number](const RunRecord& r) { return r.number == number; });
    if (it == runs.end()) return "";
    // The line is built before the record is erased. It is empty for a run without plots too, so
    // an empty result does not mean that nothing was removed.
    std::string line = destroy_line(*it);
    runs.erase(it);
    return line;
}

std::vector<std::string> run_history_set_cap(RunHistory& h, int cap) {
    h.cap = std::max(1, cap);
    std::vector<std::string> lines;
    for (auto& [file, runs] : h.files) {
        // A lower cap takes effect at once for all files, dropping the oldest runs of each.
        while (static_cast<int>(runs.size()) > h.cap) {
            std::string line = destroy_line(runs.front());
            if (!line.empty()) lines.push_back(std::move(line));
            runs.pop_front();
        }
    }
    return lines;
}

const RunRecord* run_history_previous(const RunHistory& h, const std::string& file) {
    auto f = h.files.find(file);
    if (f == h.files.end() || f->second.size() < 2) return nullptr;
    // The newest run is at the back, so this is the one before it. Removing runs later may leave
    // the pointer dangling.
    return &f->second[f->second.size() - 2];
}

void run_history_forget(RunHistory& h, const Session& s) {
    // Serials, not names, decide which plots still exist. Both lists are rebuilt together so their
    // positions keep matching, and a run left without plots is removed. The numbering counters are
    // not touched.
    std::set<std::uint64_t> alive;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list) alive.insert(p->serial);
    for (auto& [file, runs] : h.files) {
        for (RunRecord& r : runs) {
            std::vector<std::string> plots;
            std::vector<std::uint64_t> serials;
            for (std::size_t i = 0; i < r.serials.size() && i < r.plots.size(); i++) {
                if (!alive.count(r.serials[i])) continue;
                plots.push_back(r.plots[i]);
                serials.push_back(r.serials[i]);
            }
            r.plots = std::move(plots);
            r.serials = std::move(serials);
        }
        runs.erase(std::remove_if(runs.begin(), runs.end(),
                                  [](const RunRecord& r) { return r.plots.empty(); }),
                   runs.end());
    }
}

RunRecord run_record_of_load(const Session& s, std::uint64_t serial_before, std::string time) {
    RunRecord run;
    run.time = std::move(time);
    // The list holds the newest plot first.
    for (auto it = s.vec.plot_list.rbegin(); it != s.vec.plot_list.rend(); ++it) {
        // serial_before must be taken before the load: with 7, plots 8 and 9 are recorded and
        // older ones are skipped. The run gets its number later, in run_history_add.
        if ((*it)->serial <= serial_before) continue;
        run.plots.push_back((*it)->short_name);
        run.serials.push_back((*it)->serial);
    }
    return run;
}

namespace {

// The place of the serial among the run's plots of kind, or -1.
int place_of_kind(const RunRecord& r, const std::string& kind, std::uint64_t serial) {
    int k = 0;
    for (std::size_t i = 0; i < r.plots.size() && i < r.serials.size(); i++) {
        // Plots of other kinds do not count: among tran1, ac1 and tran2, the last has place 1.
        if (kind_of(r.plots[i]) != kind) continue;
        if (r.serials[i] == serial) return k;
        k++;
    }
    return -1;
}

}  // namespace

std::optional<GhostChoice> run_ghost_of(const RunHistory& h, const Plot& shown) {
    const std::string kind = kind_of(shown.short_name);
    for (const auto& [file, runs] : h.files) {
        for (std::size_t n = 0; n < runs.size(); n++) {
            const int place = place_of_kind(runs[n], kind, shown.serial);
            if (place < 0) continue;
            // The oldest run kept has none before it to compare with.
            if (n == 0) return std::nullopt;
            const RunRecord& before = runs[n - 1];
            int k = 0;
            for (std::size_t i = 0; i < before.plots.size(); i++) {
                if (kind_of(before.plots[i]) != kind) continue;
                // The comparison uses k before it is raised, so place 1 passes over the first plot
                // of the kind and takes the second. If the earlier run has too few of that kind,
                // there is no ghost.
                if (k++ == place)
                    return GhostChoice{before.plots[i], "Run " + std::to_string(before.number)};
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

const RunSet* run_set_of(const std::vector<RunSet>& sets, const std::string& plot) {
    // The result points into sets, so the caller must keep that vector alive and unchanged while
    // using it.
    for (const RunSet& set : sets)
        if (std::find(set.plots.begin(), set.plots.end(), plot) != set.plots.end()) return &set;
    return nullptr;
}
