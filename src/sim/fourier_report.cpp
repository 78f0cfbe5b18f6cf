// .four: the harmonics of transient outputs over their last period, laid out as the viewer's
// fourier command lays them out (its default grid of 200 points by linear interpolation, ten
// harmonics, six digits).
#include <cmath>
#include <cstdio>

#include "sim/analysis.h"

namespace korva {
namespace {

// Keeps a sliding tail of samples for each requested output and turns it into a table of harmonics
// at the end. The constructor sets up one track per output; add must see rows in rising time
// order, as it drops what lies before the last period; text resamples each tail on an even grid,
// correlates it with sines and cosines and prints the result.
constexpr int kGrid = 200;
constexpr int kHarmonics = 10;
constexpr int kDigits = 6;

std::string number(double v) {
    char buf[64];
    // A negative number gives up one digit for its sign: 1.23457e-05 and -1.2346e-05 both take 11
    // characters, the column width in text.
    std::snprintf(buf, sizeof buf, "%.*g", v < 0 ? kDigits - 1 : kDigits, v);
    return buf;
}

// The value at time x by linear interpolation between the samples around it.
double linear(const std::vector<double>& t, const std::vector<double>& v, double x) {
    // Starting at 1 keeps hi - 1 valid, so the caller must pass at least two samples.
    size_t hi = 1;
    while (hi + 1 < t.size() && t[hi] < x) ++hi;
    double t0 = t[hi - 1], t1 = t[hi];
    // Two samples at one time would divide by zero; the later one counts.
    if (t1 <= t0) return v[hi];
    return v[hi - 1] + (v[hi] - v[hi - 1]) * (x - t0) / (t1 - t0);
}

}  // namespace

FourierReport::FourierReport(const std::vector<FourSpec>& fours, double tstop) : tstop_(tstop) {
    for (const FourSpec& f : fours) {
        for (const std::string& name : f.outputs) tracks_.push_back({f.freq, name, -1, {}, {}});
    }
}

void FourierReport::add(const RawPlot& p, const double* row) {
    if (!resolved_) {
        for (Track& tr : tracks_) {
            // Column 0 is the time, so the search starts at 1.
            for (size_t k = 1; k < p.vars.size(); ++k) {
                if (p.vars[k].name == tr.name) tr.column = static_cast<int>(k);
            }
        }
        resolved_ = true;
    }
    for (Track& tr : tracks_) {
        // Only the last period (and the point before it) is needed.
        if (tr.column < 0) continue;
        double from = tstop_ - 1.0 / tr.freq;
        // With a stop time of 10 ms and 1 kHz, from is 9 ms: a point at 8.9 ms replaces one at 8.5
        // ms, and one at 9.1 ms is added behind it.
        if (row[0] < from && !tr.t.empty() && tr.t.back() < from) tr.t.clear(), tr.v.clear();
        tr.t.push_back(row[0]);
        tr.v.push_back(row[tr.column]);
    }
}

std::string FourierReport::text() const {
    std::string out;
    char line[512];
    const int w = kDigits + 5;
    for (const Track& tr : tracks_) {
        if (tr.column < 0) {
            out += "Warning: .four: " + tr.name + " is not written\n";
            continue;
        }
        double hi = tr.t.empty() ? 0 : tr.t.back(), lo = hi - 1.0 / tr.freq;
        // The small tolerance lets a first sample that misses lo by rounding still count as a full
        // period.
        if (tr.t.size() < 2 || tr.t.front() > lo * (1 + 1e-12) + 1e-300) {
            out += "Error: .four: wavelength longer than time span\n";
            continue;
        }
        std::vector<double> x(kGrid);
        // The grid stops one step short of hi, which is lo again one period on and would count
        // twice.
        for (int k = 0; k < kGrid; ++k) x[k] = linear(tr.t, tr.v, lo + k * (hi - lo) / kGrid);
        double mag[kHarmonics], ph[kHarmonics], sum = 0;
        for (int j = 0; j < kHarmonics; ++j) {
            double ss = 0, cs = 0;
            for (int i = 0; i < kGrid; ++i) {
                double a = 2 * M_PI * (double(i) * j) / kGrid;
                ss += x[i] * std::sin(a);
                cs += x[i] * std::cos(a);
            }
            if (j == 0) {
                mag[0] = cs / kGrid, ph[0] = 0;
                continue;
            }
            double a = 2 * cs / kGrid, b = 2 * ss / kGrid;
            mag[j] = std::hypot(a, b);
            // With the cosine part first, the phase is that of a sine: a pure sine gives 0
            // degrees, a cosine 90.
            ph[j] = std::atan2(a, b) * 180.0 / M_PI;
            // Relative harmonics of 0.3 and 0.4 sum to 0.25, a distortion of 50 %.
            if (j >= 2) sum += (mag[j] / mag[1]) * (mag[j] / mag[1]);
        }
        out += "Fourier analysis for " + tr.name + ":\n";
        std::snprintf(line, sizeof line,
                      "  No. Harmonics: %d, THD: %g %%, Gridsize: %d, Interpolation Degree: "
                      "%d\n\n",
                      kHarmonics, std::sqrt(sum) * 100.0, kGrid, 1);
        out += line;
        std::snprintf(line, sizeof line, "Harmonic %-*s %-*s %-*s %-*s %-*s\n", w, "Frequency", w,
                      "Magnitude", w, "Phase", w, "Norm. Mag", w, "Norm. Phase");
        out += line;
        std::snprintf(line, sizeof line, "-------- %-*s %-*s %-*s %-*s %-*s\n", w, "---------", w,
                      "---------", w, "-----", w, "---------", w, "-----------");
        out += line;
        for (int j = 0; j < kHarmonics; ++j) {
            double nm = j == 0 ? 0 : mag[j] / mag[1], np = j == 0 ? 0 : ph[j] - ph[1];
            std::snprintf(line, sizeof line, " %-4d    %-*s %-*s %-*s %-*s %-*s\n", j, w,
                          number(j * tr.freq).c_str(), w, number(mag[j]).c_str(), w,
                          number(ph[j]).c_str(), w, number(nm).c_str(), w, number(np).c_str());
            out += line;
        }
        out += "\n";
    }
    return out;
}

}  // namespace korva
