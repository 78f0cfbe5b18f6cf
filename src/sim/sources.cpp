// Waveforms of the independent sources and the corners the transient must step onto.
#include <algorithm>
#include <cmath>

#include "sim/circuit.h"

namespace korva {
namespace {

// The most corners one source gives (a mistyped period would otherwise give billions).
constexpr size_t kMaxCorners = 10'000'000;

// Trailing waveform arguments may be left out; the fallback stands in for those past the end.
double arg(const std::vector<double>& a, size_t i, double fallback) {
    return i < a.size() ? a[i] : fallback;
}

}  // namespace

double source_value(const IndepSource& d, bool tran, double t, double tstep, double tstop) {
    if (d.swept) return d.sweep_value;
    const SourceSpec& s = d.src;
    if (!tran && (s.has_dc || s.wave == Wave::None)) return s.dc;
    if (s.wave == Wave::None) return s.dc;
    const std::vector<double>& a = s.args;
    switch (s.wave) {
        case Wave::Sin: {
            double vo = a[0], va = a[1], f = arg(a, 2, 1.0 / tstop), td = arg(a, 3, 0),
                   theta = arg(a, 4, 0);
            double ph = arg(a, 5, 0) * M_PI / 180.0;
            if (t <= td) return vo + va * std::sin(ph);
            double u = t - td;
            return vo + va * std::exp(-u * theta) * std::sin(2 * M_PI * f * u + ph);
        }
        case Wave::Pulse: {
            double v1 = a[0], v2 = a[1], td = arg(a, 2, 0);
            double tr = arg(a, 3, 0), tf = arg(a, 4, 0);
            if (tr <= 0) tr = tstep;
            if (tf <= 0) tf = tstep;
            double pw = arg(a, 5, tstop), per = arg(a, 6, 0);
            if (t <= td) return v1;
            double u = t - td;
            // A period shorter than the pulse repeats nothing (as its corners say): else every
            // femtosecond of a mistyped period would be a corner to step onto.
            if (per >= tr + pw + tf && u >= per) u = std::fmod(u, per);
            if (u < tr) return v1 + (v2 - v1) * u / tr;
            if (u <= tr + pw) return v2;
            if (u < tr + pw + tf) return v2 + (v1 - v2) * (u - tr - pw) / tf;
            return v1;
        }
        case Wave::Pwl: {
            // Times sit at the even places; the segment is found by bisection, as a long
            // table read point by point over a transient would otherwise cost its square.
            const size_t n = a.size() / 2;
            t -= s.td;
            if (s.repeat && t > a[2 * (n - 1)]) {
                // Within the repeated part; a corner where a period ends keeps the last value.
                const double from = s.repeat_from, period = a[2 * (n - 1)] - from;
                double w = std::fmod(t - from, period);
                t = w > 0 ? from + w : a[2 * (n - 1)];
            }
            if (t <= a[0]) return a[1];
            if (t > a[2 * (n - 1)]) return a[2 * n - 1];
            size_t lo = 0, hi = n - 1;  // a[2 lo] < t <= a[2 hi]
            while (hi - lo > 1) {
                size_t mid = lo + (hi - lo) / 2;
                (a[2 * mid] < t ? lo : hi) = mid;
            }
            double t0 = a[2 * lo], t1 = a[2 * hi];
            if (t1 <= t0) return a[2 * hi + 1];
            return a[2 * lo + 1] + (a[2 * hi + 1] - a[2 * lo + 1]) * (t - t0) / (t1 - t0);
        }
        case Wave::Exp: {
            double v1 = a[0], v2 = a[1], td1 = arg(a, 2, 0), tau1 = arg(a, 3, tstep);
            double td2 = arg(a, 4, td1 + tstep), tau2 = arg(a, 5, tstep);
            if (tau1 <= 0) tau1 = tstep;
            if (tau2 <= 0) tau2 = tstep;
            if (t <= td1) return v1;
            double v = v1 + (v2 - v1) * (1 - std::exp(-(t - td1) / tau1));
            if (t > td2) v += (v1 - v2) * (1 - std::exp(-(t - td2) / tau2));
            return v;
        }
        default:
            return s.dc;
    }
}

std::vector<double> source_breakpoints(const Circuit& c, double tstep, double tstop) {
    std::vector<double> bp;
    auto add = [&](double t) {
        if (t > 0 && t <= tstop) bp.push_back(t);
    };
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (!e->row->source) continue;
        const SourceSpec& src = as<IndepSource>(*e).src;
        const std::vector<double>& a = src.args;
        switch (src.wave) {
            case Wave::Sin:
                add(arg(a, 3, 0));
                break;
            case Wave::Pulse: {
                double td = arg(a, 2, 0), tr = arg(a, 3, 0), tf = arg(a, 4, 0);
                if (tr <= 0) tr = tstep;
                if (tf <= 0) tf = tstep;
                double pw = arg(a, 5, tstop), per = arg(a, 6, 0);
                // A period shorter than the pulse itself repeats nothing new; stop there.
                bool repeat = per > 0 && per >= tr + pw + tf;
                // Each period's start from its number, so the corners do not drift by rounding;
                // from the period under way at time 0 (a delay far below 0 skips the rest).
                double k = repeat && td < 0 ? std::floor(-td / per) : 0.0;
                for (size_t n = 0; n < kMaxCorners; ++n, ++k) {
                    double start = td + k * per;
                    if (start > tstop) break;
                    add(start), add(start + tr), add(start + tr + pw), add(start + tr + pw + tf);
                    if (!repeat || bp.size() > kMaxCorners) break;
                }
                break;
            }
            case Wave::Pwl: {
                for (size_t k = 0; k < a.size(); k += 2) add(src.td + a[k]);
                if (!src.repeat) break;
                // Each repetition's corners from its number, so they do not drift by rounding.
                const double last = a[a.size() - 2], period = last - src.repeat_from;
                double r = std::max(1.0, std::floor((-src.td - last) / period));
                for (size_t n = 0; n < kMaxCorners; ++n, ++r) {
                    double shift = src.td + r * period;
                    if (shift + src.repeat_from > tstop || bp.size() > kMaxCorners) break;
                    for (size_t k = 0; k < a.size(); k += 2) {
                        if (a[k] > src.repeat_from) add(shift + a[k]);
                    }
                }
                break;
            }
            case Wave::Exp: {
                double td1 = arg(a, 2, 0);
                add(td1), add(arg(a, 4, td1 + tstep));
                break;
            }
            default:
                break;
        }
    }
    bp.push_back(tstop);
    std::sort(bp.begin(), bp.end());
    bp.erase(std::unique(bp.begin(), bp.end()), bp.end());
    return bp;
}

}  // namespace korva
