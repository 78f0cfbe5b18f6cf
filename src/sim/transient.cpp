// The transient analysis: implicit integration of the charges and fluxes (trapezoidal rule or
// Gear 2), the step chosen from the local truncation error and landing on every source corner.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/analysis.h"
#include "sim/netlist_internal.h"
#include "sim/newton.h"

namespace korva {
namespace {

std::string fmt_g(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Error constants of the local truncation error, LTE = C h^3 x''' for both second-order rules.
constexpr double kTrapError = 1.0 / 12.0;
// This is the constant for equal steps, although coefficients() also allows unequal ones.
constexpr double kGearError = 2.0 / 9.0;

// The corners to step onto, sorted, with tstart among them (the first point written lies
// exactly there) and tstop last. Corners closer than gap (a periodic source's corner computed
// a few bits away from the start time) become one, kept at tstart or tstop where it is one of
// them, so no step is ever that small.
std::vector<double> merge_breakpoints(std::vector<double> bps, double tstart, double tstop,
                                      double gap) {
    if (tstart > 0) bps.push_back(tstart);
    std::sort(bps.begin(), bps.end());
    std::vector<double> out;
    out.reserve(bps.size());
    for (double t : bps) {
        if (t > tstop) break;
        bool near = !out.empty() && t - out.back() < gap;
        if (!near) {
            out.push_back(t);
        } else if (t == tstart || t == tstop) {
            out.back() = t;
        }
    }
    if (out.empty() || out.back() != tstop) {
        if (!out.empty() && tstop - out.back() < gap) out.pop_back();
        out.push_back(tstop);
    }
    return out;
}

class Transient {
  public:
    Transient(Circuit& c, const AnalysisCard& a, RawPlot* out, const Progress& progress)
        : c_(c), a_(a), out_(out), progress_(progress) {}
    bool run(std::string* error);

  private:
    bool record(double t, const std::vector<double>& x, std::string* error);
    void coefficients(int order, double h);
    double lte_ratio(double t_new, const std::vector<double>& x_new, double h) const;
    bool initial(std::string* error);
    bool fits(double tmax, const std::vector<double>& bps, std::string* error) const;

    Circuit& c_;
    const AnalysisCard& a_;
    RawPlot* out_;
    const Progress& progress_;
    LoadCtx ctx_;
    std::vector<double> q_[3], dq_[3], hist_;
    double ag0_ = 0.0;
    double h_prev_ = 0.0;
    // Accepted points since the last breakpoint, newest last (at most 3 kept).
    std::vector<double> ht_;
    std::vector<std::vector<double>> hx_;
    std::vector<bool> watched_;  // unknowns whose error steers the step
    std::vector<double> row_;
};

bool Transient::record(double t, const std::vector<double>& x, std::string* error) {
    if (t < a_.tstart * (1 - 1e-12)) return true;
    row_.clear();
    row_.push_back(t);
    for (int k : c_.outputs) row_.push_back(circuit_output_value(c_, k, x.data()));
    if (out_->add(row_.data())) return true;
    *error = out_->refusal(a_.at, " at time " + fmt_g(t) + " s");
    return false;
}

// Expresses the derivative of the states through the unknown new state and known history. Order 1
// is backward Euler, (q - q1) / h. The trapezoidal rule also needs the previous derivative. Gear 2
// needs two earlier states instead. Must be called again whenever h or the order changes.
void Transient::coefficients(int order, double h) {
    const int ns = c_.num_states;
    if (order == 1) {
        ag0_ = 1.0 / h;
        for (int k = 0; k < ns; ++k) hist_[k] = -q_[1][k] / h;
    } else if (!c_.options.gear) {
        ag0_ = 2.0 / h;
        for (int k = 0; k < ns; ++k) hist_[k] = -ag0_ * q_[1][k] - dq_[1][k];
    } else {
        // h0 has to be the distance between the two stored states, as the steps may differ. For h
        // = h0 = 1 the weights are 1.5, -2 and 0.5; they sum to zero, so a constant state has no
        // derivative.
        double h0 = h_prev_;
        double a0 = (2 * h + h0) / (h * (h + h0));
        double a1 = -(h + h0) / (h * h0);
        double a2 = h / (h0 * (h + h0));
        ag0_ = a0;
        for (int k = 0; k < ns; ++k) hist_[k] = a1 * q_[1][k] + a2 * q_[2][k];
    }
    ctx_.ag0 = ag0_;
}

// Largest ratio of estimated local error to tolerance over node voltages and inductor currents;
// the third derivative comes from the divided differences of the last four points.
double Transient::lte_ratio(double t3, const std::vector<double>& x3, double h) const {
    const double t0 = ht_[0], t1 = ht_[1], t2 = ht_[2];
    const auto &x0 = hx_[0], &x1 = hx_[1], &x2 = hx_[2];
    const SimOptions& o = c_.options;
    const double C = o.gear ? kGearError : kTrapError;
    double worst = 0.0;
    // Index 0 is ground and carries no error.
    for (int k = 1; k <= c_.size; ++k) {
        if (!watched_[k]) continue;
        // The third divided difference times 6 is the third derivative, for uneven spacing as
        // well. For t^3 at 0, 1, 2, 3 the slopes are 1, 7, 19, the second differences 3 and 6, and
        // d3 = 6 * (6 - 3) / 3 = 6.
        double d01 = (x1[k] - x0[k]) / (t1 - t0), d12 = (x2[k] - x1[k]) / (t2 - t1);
        double d23 = (x3[k] - x2[k]) / (t3 - t2);
        double d012 = (d12 - d01) / (t2 - t0), d123 = (d23 - d12) / (t3 - t1);
        double d3 = 6.0 * (d123 - d012) / (t3 - t0);
        double lte = C * h * h * h * std::fabs(d3);
        // The relative part takes the larger of the old and new values, so a signal crossing zero
        // is not held to the absolute floor alone.
        double tol = o.reltol * std::max(std::fabs(x3[k]), std::fabs(x2[k])) +
                     (c_.is_voltage[k] ? o.vntol : o.abstol);
        worst = std::max(worst, lte / (o.trtol * tol));
    }
    return worst;
}

// The least the run writes: a point every tmax and one at each corner from tstart on. A run
// that would exceed the cap is refused before its first step rather than stopped at the cap.
bool Transient::fits(double tmax, const std::vector<double>& bps, std::string* error) const {
    double corners = double(bps.end() - std::lower_bound(bps.begin(), bps.end(), a_.tstart));
    double points = (a_.tstop - a_.tstart) / tmax + 1 + corners;
    return analysis_fits(".tran", points, *out_, error);
}

bool Transient::initial(std::string* error) {
    std::vector<double> x(c_.size + 1, 0.0);
    circuit_reset(c_);
    ctx_.tran = false;
    ctx_.waveforms = true;  // the start is the circuit at t = 0, not at the sources' DC values
    ctx_.time = 0.0;
    if (!a_.uic) {
        // .ic holds its nodes at their values for the operating point the run starts from.
        if (!c_.ic.empty()) ctx_.force = &c_.ic;
        NewtonResult r = newton_op(c_, ctx_, x, true);
        ctx_.force = nullptr;
        if (r.status != SolveStatus::Ok) {
            *error = detail::where(a_.at) +
                     (r.status == SolveStatus::Singular
                          ? "singular matrix at " + unknown_name(c_, r.column)
                          : std::string("Newton did not converge")) +
                     " at the operating point of '.tran'";
            return false;
        }
    } else {
        for (const auto& [k, v] : c_.ic) x[k] = v;
        circuit_uic(c_, x.data(), q_[1].data());
    }
    ctx_.x = x.data();
    ctx_.q = q_[1].data();
    ctx_.dq = dq_[1].data();
    ctx_.ag0 = 0.0;
    ctx_.hist = nullptr;
    circuit_states(c_, ctx_);
    ctx_.waveforms = false;
    // Charges from x may not match every initial condition (two capacitors on one node): the
    // conditions have the last word.
    if (a_.uic) circuit_uic(c_, x.data(), q_[1].data());
    circuit_accept(c_, ctx_);
    std::fill(dq_[1].begin(), dq_[1].end(), 0.0);
    q_[2] = q_[1];
    dq_[2] = dq_[1];
    ht_ = {0.0};
    hx_ = {x};
    return record(0.0, x, error);
}

bool Transient::run(std::string* error) {
    out_->name = "Transient Analysis";
    out_->max_values = c_.options.maxvalues;
    out_->vars.push_back({"time", "time", 0});
    for (int k : c_.outputs)
        out_->vars.push_back({circuit_output_name(c_, k), circuit_output_type(c_, k)});
    watched_ = circuit_watched(c_);
    const int ns = c_.num_states;
    for (int i = 0; i < 3; ++i) q_[i].assign(ns, 0.0), dq_[i].assign(ns, 0.0);
    hist_.assign(ns, 0.0);
    ctx_.tstep = a_.tstep;
    ctx_.tstop = a_.tstop;

    const double tstop = a_.tstop;
    // Without a tmax the step stays within tstep (and a fiftieth of the span shown), so the
    // curve is drawn at least as densely as the user asked for.
    const double tmax = a_.tmax > 0 ? a_.tmax : std::min(a_.tstep, (tstop - a_.tstart) / 50);
    const double hmin = 1e-9 * std::min(tmax, a_.tstep);
    std::vector<double> bps =
        merge_breakpoints(source_breakpoints(c_, a_.tstep, tstop), a_.tstart, tstop, 10 * hmin);
    if (!fits(tmax, bps, error)) return false;
    if (!initial(error)) return false;
    size_t next_bp = 0;
    double t = 0.0;
    double h = std::min(tmax, bps[0]) / 100;
    int order = 1;
    std::vector<double> x = hx_.back();
    std::vector<double> guess;
    long tries = 0;  // steps tried since window_start
    double window_start = 0.0;
    ctx_.tran = true;
    ctx_.hist = hist_.data();
    while (t < tstop * (1 - 1e-12) && next_bp < bps.size()) {
        h = std::min(h, tmax);
        double bp = bps[next_bp];
        bool hit = false;
        if (t + h >= bp - 1e-3 * h) {
            h = bp - t;
            hit = true;
        } else if (t + h > bp - 0.5 * h) {
            h = 0.5 * (bp - t);
        }
        // A run that gets less than its largest step further in 100,000 tries (a capacitance
        // of 1e47 F, Newton failing at every step above a femtosecond) would not end in any
        // reasonable time.
        if (++tries == 100'000) {
            if (t - window_start < tmax) {
                *error = detail::where(a_.at) + "time step too small at time " + fmt_g(t) + " s";
                return false;
            }
            tries = 0, window_start = t;
        }
        coefficients(order, h);
        guess = x;
        ctx_.time = t + h;
        ctx_.q = q_[0].data();
        ctx_.dq = dq_[0].data();
        NewtonResult r = newton_solve(c_, ctx_, guess, c_.options.itl4, false);
        if (r.status == SolveStatus::Singular) {
            *error = detail::where(a_.at) + "singular matrix at " + unknown_name(c_, r.column) +
                     " at time " + fmt_g(t + h) + " s";
            return false;
        }
        if (r.status != SolveStatus::Ok) {
            if (h / 8 < hmin) {
                *error =
                    detail::where(a_.at) + "Newton did not converge at time " + fmt_g(t) + " s";
                return false;
            }
            h /= 8;
            order = 1;
            continue;
        }
        double ratio = -1.0;
        if (ht_.size() >= 3) ratio = lte_ratio(t + h, guess, h);
        if (ratio > 1.0) {
            double shrink = std::max(0.25, 0.9 * std::cbrt(1.0 / ratio));
            if (h * shrink < hmin) {
                *error = detail::where(a_.at) + "time step too small at time " + fmt_g(t) + " s";
                return false;
            }
            h *= shrink;
            continue;
        }
        // Accept: the states of this point become the history of the next.
        ctx_.x = guess.data();
        circuit_states(c_, ctx_);
        circuit_accept(c_, ctx_);
        std::swap(q_[2], q_[1]), std::swap(dq_[2], dq_[1]);
        std::swap(q_[1], q_[0]), std::swap(dq_[1], dq_[0]);
        t = hit ? bp : t + h;
        x.swap(guess);
        if (!record(t, x, error)) return false;
        if (progress_) progress_(t / tstop);
        h_prev_ = h;
        double grow = ratio < 0 ? 2.0 : std::min(2.0, 0.9 * std::cbrt(1.0 / std::max(ratio, 1e-9)));
        double h_next = h * std::max(grow, 0.25);
        if (hit) {
            ++next_bp;
            // A corner: the derivatives jump, so the history before it predicts nothing.
            ht_ = {t};
            hx_ = {x};
            order = 1;
            if (next_bp < bps.size()) h_next = std::min(h_next, 0.1 * (bps[next_bp] - t));
        } else {
            ht_.push_back(t);
            hx_.push_back(x);
            if (ht_.size() > 3) {
                ht_.erase(ht_.begin());
                hx_.erase(hx_.begin());
            }
            order = 2;
        }
        h = h_next;
    }
    return true;
}

}  // namespace

bool analysis_tran(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                   const Progress& progress) {
    return Transient(c, a, out, progress).run(error);
}

}  // namespace korva
