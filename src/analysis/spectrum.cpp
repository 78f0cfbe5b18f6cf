// The spectrum command: reads its option words, resamples each vector over the chosen time
// range onto an even grid of a power of two points (as fourier resamples one period), windows
// it, transforms it with a radix-2 FFT and keeps the amplitudes as a new plot.
#include "analysis/spectrum.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/fourier.h"
#include "interp/numparse.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/evaluate.h"
#include "vectors/interpolate.h"
#include "vectors/parse.h"
#include "vectors/types.h"
#include "vectors/vec_range.h"
#include "vectors/vectors.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The grid never has fewer points than this, nor more than kMaxPoints.
constexpr int kMinPoints = 16;
constexpr int kMaxPoints = 1 << 24;
// Without points=, at most this many: the range's own samples decide below it.
constexpr int kDefaultMaxPoints = 1 << 20;
// Bins far below the largest are floored this much under it, so the y range stays readable.
constexpr double kFloorBelowPeak = 1e-10;

bool is_power_of_two(int n) { return n >= 2 && (n & (n - 1)) == 0; }

int power_of_two_at_least(double count) {
    int n = kMinPoints;
    while (n < kMaxPoints && n < count) n *= 2;
    return n;
}

// In-place radix-2 FFT (decimation in time) of n = 2^k values.
void fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; i++) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -kTwoPi / static_cast<double>(len);
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; k++) {
                // Each twiddle from its own angle: no error builds up along a long stage.
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
        }
    }
}

// The settings of one command, read from its option words.
struct Request {
    SpectrumWindow window = SpectrumWindow::Rectangular;
    std::optional<bool> db;  // unset: dB for a spectrum, linear for harmonics
    std::optional<double> from, to, fund;
    int points = 0;  // 0: chosen from the range's samples
};

const char* window_name(SpectrumWindow w) {
    switch (w) {
        case SpectrumWindow::Hann:
            return "Hann";
        case SpectrumWindow::BlackmanHarris:
            return "Blackman-Harris";
        case SpectrumWindow::Rectangular:
            break;
    }
    return "rectangular";
}

// A number after "key=", read as the command language reads numbers.
bool option_value(Session& s, const std::string& word, std::size_t eq, double* value) {
    std::string_view cursor = std::string_view(word).substr(eq + 1);
    const std::optional<double> v = numparse(s, &cursor, true);
    if (!v || !std::isfinite(*v)) {
        out_errorf(s, s.cp.err_stream, "Error: spectrum: bad value in %s\n", word.c_str());
        return false;
    }
    *value = *v;
    return true;
}

// Reads one option word into r; 0 when the word is no option (the expressions begin), -1
// after a message when it is a bad one.
int read_option(Session& s, const std::string& word, Request& r) {
    std::string lower = word;
    string_lower(lower);
    if (lower == "rect" || lower == "rectangular")
        r.window = SpectrumWindow::Rectangular;
    else if (lower == "hann" || lower == "hanning")
        r.window = SpectrumWindow::Hann;
    else if (lower == "bh" || lower == "blackman-harris")
        r.window = SpectrumWindow::BlackmanHarris;
    else if (lower == "db")
        r.db = true;
    else if (lower == "linear")
        r.db = false;
    else {
        const std::size_t eq = lower.find('=');
        if (eq == std::string::npos) return 0;
        const std::string key = lower.substr(0, eq);
        double value = 0.0;
        if (key != "from" && key != "to" && key != "points" && key != "fund") return 0;
        if (!option_value(s, word, eq, &value)) return -1;
        if (key == "from") r.from = value;
        if (key == "to") r.to = value;
        if (key == "fund") {
            if (!(value > 0.0)) {
                out_errorf(s, s.cp.err_stream, "Error: bad fund freq %s\n", word.c_str() + 5);
                return -1;
            }
            r.fund = value;
        }
        if (key == "points") {
            if (!(value >= kMinPoints && value <= kMaxPoints)) {
                out_errorf(s, s.cp.err_stream, "Error: spectrum: points must be %d to %d\n",
                           kMinPoints, kMaxPoints);
                return -1;
            }
            r.points = power_of_two_at_least(value);
        }
    }
    return 1;
}

// The new plot, with its frequency scale; linked once it holds something.
struct Result {
    std::string title;
    std::vector<std::unique_ptr<Vector>> vectors;
    std::vector<double> frequency;
};

// The type that dB values carry, defined as deftype would when nobody has yet.
int decibel_type(Session& s) {
    for (std::size_t i = 0; i < s.vec.vector_types.size(); i++)
        if (string_eq_nocase(s.vec.vector_types[i].name, "decibel")) return static_cast<int>(i);
    if (s.vec.vector_types.size() >= kVectorTypeSlots - 1) return 0;
    s.vec.vector_types.push_back({"decibel", "dB", true});
    return static_cast<int>(s.vec.vector_types.size() - 1);
}

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == ':';
}

// True for a name that a plot line can give as it is: a word, or v(word) and i(word).
bool is_simple_name(std::string_view name) {
    if (name.size() > 3 && (name[0] == 'v' || name[0] == 'i') && name[1] == '(' &&
        name.back() == ')')
        name = name.substr(2, name.size() - 3);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(), is_word_char);
}

// The result's name: the analysed vector's, or for an expression ("v(a) - v(b)") sN, its
// place among the results, so that the new plot's vectors can be named in a plot line.
std::string result_name(const Result& result, const Vector& source) {
    const std::string name = vec_plain_name(&source);
    if (is_simple_name(name)) return name;
    return string_printf("s%d", static_cast<int>(result.vectors.size()) + 1);
}

void keep_vector(Session& s, Result& result, const Vector& source, std::vector<double> values,
                 const Request& r, bool harmonics) {
    const bool db = r.db.value_or(!harmonics);
    if (db) {
        const double peak = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
        const double floor = peak > 0.0 ? peak * kFloorBelowPeak : 1e-300;
        for (double& a : values) a = 20.0 * std::log10(std::max(a, floor));
    }
    auto v = std::make_unique<Vector>();
    v->name = result_name(result, source);
    v->type = db ? decibel_type(s) : source.type;
    v->flags = FLAG_REAL | FLAG_PERMANENT;
    v->plot_type = harmonics ? PlotType::Comb : PlotType::Lines;
    v->real_data = std::move(values);
    result.vectors.push_back(std::move(v));
}

// The time range the spectrum covers: the scale's extent narrowed by from= and to=.
bool time_range(Session& s, const Vector& scale, const Request& r, double* lo, double* hi) {
    const MinMax range = vec_minmax(scale, true);
    *lo = std::max(range.low, r.from.value_or(range.low));
    *hi = std::min(range.high, r.to.value_or(range.high));
    if (!(*hi > *lo)) {
        out_errorf(s, s.cp.err_stream, "Error: spectrum: no time range to analyse\n");
        return false;
    }
    return true;
}

// How many scale samples lie in [lo, hi]: the grid needs no more points than that.
double samples_in(const Vector& scale, double lo, double hi) {
    double count = 0;
    for (double t : scale.real_data)
        if (t >= lo && t <= hi) count++;
    return count;
}

enum class Step { Done, Skipped, Stop };

Step check_vector(Session& s, const Vector& v, const Vector& scale) {
    if (v.length() != scale.length()) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match: %d, %d\n", v.length(),
                   scale.length());
        return Step::Skipped;
    }
    if (!v.is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: %s isn't real!\n", v.name.c_str());
        return Step::Skipped;
    }
    return Step::Done;
}

Step spectrum_of(Session& s, const Vector& v, const Vector& scale, const Request& r,
                 Result& result) {
    if (!scale.is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: spectrum needs real time scale\n");
        return Step::Stop;
    }
    if (Step c = check_vector(s, v, scale); c != Step::Done) return c;
    double lo = 0.0, hi = 0.0;
    if (!time_range(s, scale, r, &lo, &hi)) return Step::Stop;
    const int n =
        r.points ? r.points
                 : std::min(power_of_two_at_least(samples_in(scale, lo, hi)), kDefaultMaxPoints);
    if (!mem_fits(static_cast<std::size_t>(n) * 6, sizeof(double))) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for %d points\n", n);
        return Step::Stop;
    }
    std::vector<double> grid(static_cast<std::size_t>(n)), values(grid.size());
    for (int k = 0; k < n; k++) grid[static_cast<std::size_t>(k)] = lo + k * (hi - lo) / n;
    int degree = 1;
    if (!cp_getvar(s, "polydegree", VAR_NUM, &degree) || degree < 1) degree = 1;
    if (!ft_interpolate(s, v.real_data.data(), values.data(), scale.real_data.data(),
                        scale.length(), grid.data(), n, degree)) {
        out_errorf(s, s.cp.err_stream, "Error: can't interpolate\n");
        return Step::Stop;
    }
    std::vector<double> amplitude;
    ft_amplitude_spectrum(values.data(), n, r.window, amplitude);
    if (result.frequency.empty()) {
        for (std::size_t k = 0; k < amplitude.size(); k++)
            result.frequency.push_back(static_cast<double>(k) / (hi - lo));
        result.title =
            string_printf("%s window, %d points, %g to %g s", window_name(r.window), n, lo, hi);
    } else if (amplitude.size() != result.frequency.size()) {
        // Every vector of one plot shares its scale: another grid cannot join it.
        out_errorf(s, s.cp.err_stream, "Error: spectrum: %s has another time scale\n",
                   v.name.c_str());
        return Step::Skipped;
    }
    keep_vector(s, result, v, std::move(amplitude), r, false);
    return Step::Done;
}

Step harmonics_of(Session& s, const Vector& v, const Request& r, Result& result) {
    std::vector<double> frequency, magnitude;
    switch (ft_fourier_harmonics(s, v, *r.fund, frequency, magnitude)) {
        case FourierOutcome::Done:
            break;
        case FourierOutcome::Skipped:
            return Step::Skipped;
        case FourierOutcome::Stop:
            return Step::Stop;
    }
    if (result.frequency.empty()) {
        result.frequency = std::move(frequency);
        result.title = string_printf("Harmonics of %g Hz", *r.fund);
    }
    keep_vector(s, result, v, std::move(magnitude), r, true);
    return Step::Done;
}

// Makes the plot of the kept vectors against their frequency scale and links it; says its
// short name and the plot analysed.
void link_result(Session& s, Result& result, const Plot& source, bool harmonics) {
    const char* analysis = harmonics ? "Harmonics" : "Spectrum";
    std::unique_ptr<Plot> plot = plot_create_as(s, harmonics ? "harm" : "spect");
    Plot* p = plot.get();
    p->analysis_name = analysis;
    p->date = date_now();
    p->title = result.title;
    if (!source.title.empty()) p->title += " of " + source.title;
    auto scale = std::make_unique<Vector>();
    scale->name = "frequency";
    scale->type = type_index(s, "frequency");
    scale->flags = FLAG_REAL | FLAG_PERMANENT;
    scale->real_data = std::move(result.frequency);
    scale->plot = p;
    p->scale = scale.get();
    p->vectors.push_back(std::move(scale));
    for (std::unique_ptr<Vector>& v : result.vectors) {
        v->plot = p;
        p->vectors.push_back(std::move(v));
    }
    const std::string name = p->short_name;
    plot_link(s, std::move(plot));
    out_fprintf(s, s.cp.out_stream, "%s: %s of %s\n", name.c_str(),
                harmonics ? "harmonics" : "spectrum", source.short_name.c_str());
}

}  // namespace

double ft_window_weight(SpectrumWindow window, int i, int n) {
    const double a = kTwoPi * i / n;
    switch (window) {
        case SpectrumWindow::Hann:
            return 0.5 - 0.5 * std::cos(a);
        case SpectrumWindow::BlackmanHarris:
            // The four-term form, sidelobes 92 dB down.
            return 0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) -
                   0.01168 * std::cos(3 * a);
        case SpectrumWindow::Rectangular:
            break;
    }
    return 1.0;
}

double ft_window_gain(SpectrumWindow window, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; i++) sum += ft_window_weight(window, i, n);
    return n > 0 ? sum / n : 0.0;
}

bool ft_amplitude_spectrum(const double* values, int n, SpectrumWindow window,
                           std::vector<double>& amplitude) {
    amplitude.clear();
    if (!is_power_of_two(n)) return false;
    std::vector<std::complex<double>> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        x[static_cast<std::size_t>(i)] = values[i] * ft_window_weight(window, i, n);
    fft(x);
    const double scale = 1.0 / (n * ft_window_gain(window, n));
    amplitude.resize(static_cast<std::size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; k++) {
        // A real signal's power splits between bin k and bin n - k; 0 and n/2 have no twin.
        const double twice = (k == 0 || k == n / 2) ? 1.0 : 2.0;
        amplitude[static_cast<std::size_t>(k)] =
            twice * std::abs(x[static_cast<std::size_t>(k)]) * scale;
    }
    return true;
}

void cmd_spectrum(Session& s, const WordList& args) {
    Plot* source = s.vec.current_plot;
    if (!source || !source->scale) {
        out_errorf(s, s.cp.err_stream, "Error: no vectors loaded.\n");
        return;
    }
    if (!source->scale->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: spectrum needs real time scale\n");
        return;
    }
    Request r;
    std::size_t first = 0;
    for (; first < args.size(); first++) {
        const int read = read_option(s, args[first].text, r);
        if (read < 0) return;
        if (read == 0) break;
    }
    const WordList expressions(args.begin() + static_cast<std::ptrdiff_t>(first), args.end());
    if (expressions.empty()) {
        out_errorf(s, s.cp.err_stream, "Error: spectrum: no vectors named\n");
        return;
    }
    Result result;
    const ParseNodePtr roots = parse_expressions(s, expressions, true);
    Step step = Step::Done;
    for (const ParseNode* root = roots.get(); root && step != Step::Stop; root = root->next.get()) {
        for (Vector* v = ft_evaluate(s, root); v && step != Step::Stop; v = v->list_next) {
            const Vector* scale = ft_effective_scale(v);
            if (!scale) scale = source->scale;
            step = r.fund ? harmonics_of(s, *v, r, result) : spectrum_of(s, *v, *scale, r, result);
        }
    }
    // What was analysed before a stop is kept, as fourier shows its earlier tables.
    if (result.vectors.empty()) return;
    link_result(s, result, *source, r.fund.has_value());
}
