/*
 * Translates between the window program's choices and the text of spectrum commands, and finds the
 * plots those commands leave behind. A Fourier line is split by fourier_run_of() and rebuilt as a
 * harmonics line; dialog fields pass through fft_check() into a request that fft_line() writes
 * out. To find a command's result, read spectrum_serial_now() before the command runs and hand
 * that value to spectrum_plot_after() afterwards; spectrum_plot_line() then draws the plot found.
 */
#include "frontend/records/spectrum_view.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "frontend/records/number_field.h"
#include "graphics/graph.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

// Without a precision, to_chars writes the shortest digits that read back as the same double. It
// adds no terminating null, so the returned end pointer bounds the string.
std::string number(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

const char* window_word(FftWindow w) {
    switch (w) {
        case FftWindow::Hann:
            return "hann";
        case FftWindow::BlackmanHarris:
            return "bh";
        case FftWindow::Rectangular:
            break;
    }
    return "rect";
}

}  // namespace

std::optional<FourierRun> fourier_run_of(const std::string& line) {
    const std::string l = trimmed(line);
    // The size test guards l[7], which must be a blank so that a longer word beginning with
    // "fourier" is not taken. "fourier 1k v(1) v(2)" gives the fundamental "1k" and the vectors
    // "v(1) v(2)"; with no second word there is no run.
    if (l.rfind("fourier", 0) != 0 || l.size() < 8 || (l[7] != ' ' && l[7] != '\t')) return {};
    const std::string rest = trimmed(l.substr(7));
    const std::size_t gap = rest.find_first_of(" \t");
    if (gap == std::string::npos) return {};
    return FourierRun{rest.substr(0, gap), trimmed(rest.substr(gap))};
}

std::string fourier_title(const FourierRun& run) { return "Fourier: " + run.vectors; }

std::string fourier_harmonics_line(const FourierRun& run, bool db) {
    return "spectrum fund=" + run.fundamental + (db ? " db " : " linear ") + run.vectors;
}

// Checks run in the order curve, From, To, and the first failure returns, so refusal and field
// describe one problem. On success request is set and field stays None.
FftCheck fft_check(Session& s, const std::string& curve, FftWindow window, const std::string& from,
                   const std::string& to) {
    FftCheck out;
    if (trimmed(curve).empty()) {
        out.refusal = "Curve: choose a curve of the window.";
        out.field = FftField::Curve;
        return out;
    }
    const FieldValue low = field_number(s, {"From", std::nullopt, false}, from);
    if (!low.value) {
        out.refusal = low.refusal;
        out.field = FftField::From;
        return out;
    }
    const FieldValue high = field_number(s, {"To", std::nullopt, false}, to);
    if (!high.value) {
        out.refusal = high.refusal;
        out.field = FftField::To;
        return out;
    }
    // Written as a negated less-than so that equal limits and NaN are refused too.
    if (!(*low.value < *high.value)) {
        out.refusal = "To: must be greater than From.";
        out.field = FftField::To;
        return out;
    }
    out.request = FftRequest{trimmed(curve), window, *low.value, *high.value};
    return out;
}

std::string fft_line(const FftRequest& r) {
    return std::string("spectrum ") + window_word(r.window) + " from=" + number(r.from) +
           " to=" + number(r.to) + " " + r.curve;
}

std::vector<std::string> fft_curves(const Graph& graph) {
    std::vector<std::string> names;
    // The graph keeps its curves newest first; the legend lists them as they were drawn.
    for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it) {
        if (!it->vector || !it->scale || !it->scale->is_real()) continue;
        const std::string& name = it->vector->name;
        // A linear search keeps the order of first appearance, which a sorted set would lose.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::string spectrum_plot_line(const Plot& plot) {
    std::string line = "plot";
    // The scale is recognised by its address, not its name.
    for (const std::unique_ptr<Vector>& v : plot.vectors)
        if (v.get() != plot.scale) line += " " + plot.short_name + "." + v->name;
    return line;
}

Plot* spectrum_plot_after(Session& s, const std::string& kind, std::uint64_t after) {
    Plot* newest = nullptr;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list) {
        const std::string& name = p->short_name;
        // With kind "harm", "harm3" passes, "harm" has no number, and "harmonic1" fails the digit
        // test below. Among matches above after, say serials 8 and 9, the larger wins whatever the
        // list order. The list keeps ownership, so the pointer lasts only as long as the plot
        // stays there.
        if (p->serial <= after || name.rfind(kind, 0) != 0 || name.size() == kind.size()) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kind.size()), name.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        if (!newest || p->serial > newest->serial) newest = p.get();
    }
    return newest;
}

std::uint64_t spectrum_serial_now(const Session& s) { return s.vec.plot_serials; }
