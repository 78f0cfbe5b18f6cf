/*
 * Builds the browser's data from the session's plots, narrows it with a filter and edits the plot
 * line of a window. The tree holds copies of names and lengths, and a selection refers to it only
 * by index, so a selection fits just the tree it was made from. The two line editors work on text:
 * they cut a line into commands at semicolons, cut a command into words at blanks, change the
 * words and join everything again. Both cuts respect quotes and leave them in place, which lets a
 * quoted label pass through unchanged.
 */
#include "frontend/records/signal_tree.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "frontend/records/run_sets.h"
#include "session.h"
#include "vectors/types.h"

namespace {

SignalVector vector_entry(const Session& s, const Vector& v) {
    SignalVector e;
    e.name = v.name;
    const char* type = type_name(s, v.type);
    // A null name and "notype" both become the empty string, so users of the tree have one case to
    // test.
    e.type = type && std::string_view(type) != "notype" ? type : "";
    const char* units = type_units(s, v.type);
    e.unit = units ? units : "";
    if (e.unit == "S") e.unit = "s";
    e.length = v.known_length();  // listing a file reads none of its values
    e.complex = !v.is_real();
    return e;
}

SignalPlot plot_entry(const Session& s, const Plot& p) {
    SignalPlot e;
    e.short_name = p.short_name;
    e.name = p.analysis_name;
    e.title = p.title;
    e.serial = p.serial;
    if (std::optional<StepInfo> step = run_step_of(p)) e.step = run_step_label(*step);
    if (p.scale) {
        e.points = p.scale->known_length();
        e.complex_scale = !p.scale->is_real();
    }
    e.vectors.reserve(p.vectors.size());
    // The scale goes in first and is then skipped by pointer in the loop, so it is listed once
    // wherever it stands in p.vectors. A plot without a scale keeps 0 points and a scale that is
    // not complex.
    if (p.scale) e.vectors.push_back(vector_entry(s, *p.scale));
    for (const std::unique_ptr<Vector>& v : p.vectors)
        if (v.get() != p.scale) e.vectors.push_back(vector_entry(s, *v));
    return e;
}

std::string lowered(std::string t) {
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can hold.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// The commands of a line, split at semicolons outside quotes, and the words of one command
// (blanks outside quotes separate them).
std::vector<std::string> split_outside_quotes(const std::string& text, char at_blank) {
    // at_blank chooses the separator: 0 splits at semicolons, anything else at spaces and tabs.
    // The quotes stay in the pieces, so plot "a b" c gives three words, the second still quoted. A
    // quote left open runs to the end of the text.
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (at_blank ? (c == ' ' || c == '\t') : c == ';') {
            // Runs of blanks make no empty words, while empty commands between semicolons are kept
            // and left to the callers.
            if (!at_blank || !out.back().empty()) out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    // Drops the empty piece left by a trailing blank or an empty text, so a blank command gives no
    // words at all.
    if (at_blank && out.back().empty()) out.pop_back();
    return out;
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); i++) out += (i ? between : "") + parts[i];
    return out;
}

bool is_plot_command(const std::vector<std::string>& words) {
    return !words.empty() && words[0] == "plot";
}

// Plot keywords that stand alone or take values; what remains of a plot command are its
// expressions and their labels.
int keyword_values(const std::string& w) {
    // The number is how many words after the keyword belong to it; 0 means it stands alone and -1
    // that the word is no keyword. Words are matched exactly, so XLOG counts as an expression.
    static const std::map<std::string, int> kWords = {
        {"xl", 2},      {"xlimit", 2},   {"yl", 2},      {"ylimit", 2},   {"xcompress", 1},
        {"xcomp", 1},   {"xindices", 2}, {"xind", 2},    {"xdelta", 1},   {"xdel", 1},
        {"ydelta", 1},  {"ydel", 1},     {"xlabel", 1},  {"ylabel", 1},   {"title", 1},
        {"lingrid", 0}, {"loglog", 0},   {"nogrid", 0},  {"xlog", 0},     {"ylog", 0},
        {"polar", 0},   {"smith", 0},    {"linplot", 0}, {"combplot", 0}, {"pointplot", 0},
        {"samep", 0},
    };
    auto it = kWords.find(w);
    return it == kWords.end() ? -1 : it->second;
}

}  // namespace

SignalTree signal_tree_build(Session& s) {
    SignalTree tree;
    // Maps a path to an index and not to a pointer, since tree.files may move its elements as it
    // grows.
    std::map<std::string, std::size_t> file_at;
    // The list holds the newest plot first.
    for (auto at = s.vec.plot_list.rbegin(); at != s.vec.plot_list.rend(); ++at) {
        const Plot* p = at->get();
        if (p == s.vec.constants_plot) continue;
        // The current size is the index the new file is about to get. For a path already seen
        // try_emplace changes nothing, and the plot joins the existing entry.
        auto [it, added] = file_at.try_emplace(p->source_file, tree.files.size());
        if (added) tree.files.push_back(SignalFile{p->source_file, {}});
        tree.files[it->second].plots.push_back(plot_entry(s, *p));
    }
    return tree;
}

SignalSelection signal_tree_filter(const SignalTree& tree, const std::string& text) {
    SignalSelection out;
    // One of these characters anywhere switches to a match of the whole name: *out does not find
    // v(out), because the name ends in a bracket, while plain OUT does.
    const bool pattern = text.find_first_of("*?[") != std::string::npos;
    const std::string needle = lowered(text);
    auto matches = [&](const std::string& name) {
        if (text.empty()) return true;
        if (pattern) return fnmatch(text.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        return lowered(name).find(needle) != std::string::npos;
    };
    for (std::size_t f = 0; f < tree.files.size(); f++) {
        SignalSelection::FilePart file{static_cast<int>(f), {}};
        const std::vector<SignalPlot>& plots = tree.files[f].plots;
        for (std::size_t p = 0; p < plots.size(); p++) {
            SignalSelection::PlotPart part{static_cast<int>(p), {}};
            const std::vector<SignalVector>& vs = plots[p].vectors;
            for (std::size_t v = 0; v < vs.size(); v++)
                if (matches(vs[v].name)) part.vectors.push_back(static_cast<int>(v));
            // Plots without a match are left out, and so is a plot with no vectors, even for the
            // empty text. The indices kept are those of the full tree and can have gaps.
            if (part.vectors.empty()) continue;
            out.vectors += static_cast<int>(part.vectors.size());
            file.plots.push_back(std::move(part));
        }
        if (!file.plots.empty()) out.files.push_back(std::move(file));
    }
    return out;
}

std::string signal_expression(const SignalPlot& plot, const SignalVector& v, SignalView view) {
    const std::string name = plot.short_name + "." + v.name;
    switch (view) {
        case SignalView::AsIs:
            // Against a complex scale the name stays bare, since there both parts of the value can
            // be drawn.
            return v.complex && !plot.complex_scale ? "mag(" + name + ")" : name;
        case SignalView::Magnitude:
            return "mag(" + name + ")";
        case SignalView::Db:
            return "db(" + name + ")";
        case SignalView::Phase:
            return "ph(" + name + ")";
        case SignalView::Real:
            return "real(" + name + ")";
        case SignalView::Imaginary:
            return "imag(" + name + ")";
    }
    return name;
}

std::string signal_add_to_line(const std::string& line, const std::string& expression, int pane) {
    std::vector<std::string> commands = split_outside_quotes(line, 0);
    for (std::string& c : commands) {
        // A command of blanks only becomes empty here: the first erase removes everything, and the
        // second gets position 0.
        c.erase(0, c.find_first_not_of(" \t"));
        c.erase(c.find_last_not_of(" \t") + 1);
    }
    std::string* target = nullptr;
    for (std::string& c : commands) {
        if (!is_plot_command(split_outside_quotes(c, 1))) continue;
        // Set at each plot command passed, so when the line has too few the last one remains the
        // target. With plot a ; plot b, pane 1 passes a and stops at b; pane 5 also ends at b.
        // Commands other than plot do not count as panes.
        target = &c;
        if (pane-- <= 0) break;
    }
    if (target) {
        // Splitting and joining turns runs of blanks outside quotes into single spaces. The
        // pointer into commands stays valid because the vector is not resized.
        std::vector<std::string> words = split_outside_quotes(*target, 1);
        words.push_back(expression);
        *target = joined(words, " ");
        return joined(commands, " ; ");
    }
    // Reached only without a plot command: a blank line is replaced, and any other text is kept
    // with the new command after it.
    if (line.find_first_not_of(" \t") == std::string::npos) return "plot " + expression;
    return line + " ; plot " + expression;
}

std::string signal_remove_from_line(const std::string& line, const std::string& expression) {
    std::vector<std::string> kept;
    for (const std::string& c : split_outside_quotes(line, 0)) {
        std::vector<std::string> words = split_outside_quotes(c, 1);
        if (!is_plot_command(words)) {
            // Other commands stay in the line, so the result is empty only when there were none of
            // them and no plot command kept an expression.
            if (!words.empty()) kept.push_back(joined(words, " "));
            continue;
        }
        std::vector<std::string> out = {words[0]};
        int expressions = 0;
        for (std::size_t i = 1; i < words.size(); i++) {
            const int values = keyword_values(words[i]);
            if (values >= 0) {
                // k starts at 0 to copy the keyword itself along with its values. Taking them as a
                // group keeps a value that looks like the expression: removing v(a) from plot
                // xlabel v(a) v(b) changes nothing.
                for (int k = 0; k <= values && i + k < words.size(); k++)
                    out.push_back(words[i + k]);
                i += static_cast<std::size_t>(values);
                continue;
            }
            if (words[i] == expression) {
                // Its label goes with it.
                if (i + 2 < words.size() && words[i + 1] == "as") i += 2;
                continue;
            }
            // A label is copied with its as, so it is neither compared with the expression nor
            // counted as one.
            if (words[i] == "as" && i + 1 < words.size()) {
                out.push_back(words[i]);
                out.push_back(words[++i]);
                continue;
            }
            out.push_back(words[i]);
            expressions++;
        }
        // Keywords alone draw nothing: plot xlog v(a) without v(a) is dropped entirely.
        if (expressions > 0) kept.push_back(joined(out, " "));
    }
    return joined(kept, " ; ");
}
