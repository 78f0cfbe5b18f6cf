// Small-signal analyses at the operating point beyond .ac: noise (every device's noise
// sources carried to the output by the adjoint system), the DC transfer function and the DC
// sensitivities (the output's adjoint solution against each value's part of the system).
#include <cmath>
#include <complex>
#include <cstdio>

#include "sim/analysis.h"
#include "sim/netlist_internal.h"
#include "sim/newton.h"

namespace korva {
namespace {

using Cx = std::complex<double>;

// The unknown of a node by its name: 0 for ground, -1 for none.
int node_unknown(const Circuit& c, const std::string& node) {
    if (node == "0") return 0;
    const std::string name = "v(" + node + ")";
    for (int k = 1; k <= c.num_nodes; ++k) {
        if (c.names[k] == name) return k;
    }
    return -1;
}

Cx at(const std::vector<double>& x, int k) { return {x[2 * k], x[2 * k + 1]}; }

// The operating point, the output's unknowns and the input source, shared by both analyses.
struct SmallSignal {
    int out = 0, ref = 0;
    IndepSource* input = nullptr;
};

bool solve_op(Circuit& c, const AnalysisCard& a, const char* card, std::vector<double>* xp,
              std::string* error);

bool prepare(Circuit& c, const AnalysisCard& a, const char* card, SmallSignal* s,
             std::string* error) {
    s->out = node_unknown(c, a.out_node);
    s->ref = node_unknown(c, a.ref_node);
    for (const std::string* n : {&a.out_node, &a.ref_node}) {
        if (node_unknown(c, *n) < 0) {
            *error = detail::where(a.at) + "unknown node '" + *n + "' in '" + card + "'";
            return false;
        }
    }
    s->input = circuit_source(c, a.input);
    if (!s->input) {
        *error = detail::where(a.at) + "unknown source '" + a.input + "' in '" + card + "'";
        return false;
    }
    std::vector<double> x;
    return solve_op(c, a, card, &x, error);
}

// The operating point into *x; the devices keep their linearisation there.
bool solve_op(Circuit& c, const AnalysisCard& a, const char* card, std::vector<double>* xp,
              std::string* error) {
    std::vector<double>& x = *xp;
    x.assign(c.size + 1, 0.0);
    LoadCtx ctx;
    circuit_reset(c);
    NewtonResult r = newton_op(c, ctx, x, true);
    if (r.status != SolveStatus::Ok) {
        *error =
            detail::where(a.at) +
            (r.status == SolveStatus::Singular ? "singular matrix at " + unknown_name(c, r.column)
                                               : std::string("Newton did not converge")) +
            " at the operating point of '" + card + "'";
        return false;
    }
    return true;
}

// Sets every source's AC value to nothing but the input's 1 (or none at all), and puts the
// values back when it goes.
class OnlyInput {
  public:
    OnlyInput(Circuit& c, IndepSource* input) {
        for (const std::unique_ptr<Element>& e : c.devs) {
            if (!e->row->source) continue;
            IndepSource& s = as<IndepSource>(*e);
            kept_.push_back({&s, s.src.ac_mag, s.src.ac_phase});
            s.src.ac_mag = &s == input ? 1.0 : 0.0;
            s.src.ac_phase = 0.0;
        }
    }
    ~OnlyInput() {
        for (const Kept& k : kept_) k.s->src.ac_mag = k.mag, k.s->src.ac_phase = k.phase;
    }

  private:
    struct Kept {
        IndepSource* s;
        double mag, phase;
    };
    std::vector<Kept> kept_;
};

// The small-signal matrix at angular frequency omega, factored, and the solution for the
// input source alone in *x. False with *error set when it is singular.
bool factor_at(Circuit& c, const AnalysisCard& a, double omega, std::vector<double>* x,
               std::string* error) {
    SparseSystem& S = *c.sys;
    S.clear_complex();
    x->assign(2 * (c.size + 1), 0.0);
    circuit_load_ac(c, omega, x->data());
    int col = 0;
    if (!S.factor_complex(&col)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " at frequency %g Hz", omega / (2 * M_PI));
        *error = detail::where(a.at) + "singular matrix at " + unknown_name(c, col) + buf;
        return false;
    }
    S.solve_complex(x->data());
    return true;
}

// The frequencies of a sweep, as .ac makes them.
std::vector<double> frequencies(const AnalysisCard& a) {
    std::vector<double> f;
    if (a.sweep == Sweep::Lin) {
        for (int k = 0; k < a.points; ++k)
            f.push_back(a.points == 1 ? a.fstart
                                      : a.fstart + (a.fstop - a.fstart) * k / (a.points - 1));
        return f;
    }
    double base = a.sweep == Sweep::Dec ? 10.0 : 2.0;
    double span = std::log(a.fstop / a.fstart) / std::log(base);
    long n = static_cast<long>(std::floor(span * a.points + 1e-9)) + 1;
    for (long k = 0; k < n; ++k) f.push_back(a.fstart * std::pow(base, double(k) / a.points));
    return f;
}

// The integral of a power spectral density over [f1, f2], taken as a power law between its
// two ends (exact for the slopes of RC roll-offs and flicker noise).
double segment_power(double f1, double s1, double f2, double s2) {
    if (!(s1 > 0 && s2 > 0) || f1 <= 0) return 0.5 * (s1 + s2) * (f2 - f1);
    double r = f2 / f1;
    double e = std::log(s2 / s1) / std::log(r);
    if (std::fabs(e + 1) < 1e-9) return s1 * f1 * std::log(r);
    return s1 * f1 / (e + 1) * (std::pow(r, e + 1) - 1);
}

}  // namespace

bool analysis_noise(Circuit& c, const AnalysisCard& a, RawPlot* out, RawPlot* totals,
                    std::string* error, const Progress& progress) {
    out->name = "Noise Spectral Density Curves";
    out->max_values = c.options.maxvalues;
    SmallSignal s;
    if (!prepare(c, a, ".noise", &s, error)) return false;
    const char* in_type = s.input->current ? "current-density" : "voltage-density";
    out->vars = {{"frequency", "frequency", a.sweep == Sweep::Lin ? 0 : 3},
                 {"onoise_spectrum", "voltage-density", 0},
                 {"inoise_spectrum", in_type, 0}};
    std::vector<double> freqs = frequencies(a);
    if (!analysis_fits(".noise", double(freqs.size()), *out, error)) return false;
    OnlyInput only(c, s.input);
    std::vector<double> x, z(2 * (c.size + 1));
    double onoise_total = 0, inoise_total = 0, last_f = 0, last_on = 0, last_in = 0;
    for (size_t j = 0; j < freqs.size(); ++j) {
        double f = freqs[j];
        if (!factor_at(c, a, 2 * M_PI * f, &x, error)) return false;
        Cx gain = at(x, s.out) - at(x, s.ref);
        // The adjoint: z^T b is the output voltage for any injection b, so a noise current
        // between a and b reaches the output through z_a - z_b.
        std::fill(z.begin(), z.end(), 0.0);
        z[2 * s.out] += 1.0;
        z[2 * s.ref] -= 1.0;
        c.sys->solve_complex_transposed(z.data());
        double on2 = 0;
        for (const NoiseSource& n : circuit_noise(c, f))
            on2 += std::norm(at(z, n.a) - at(z, n.b)) * n.psd;
        double g2 = std::norm(gain);
        double in2 = g2 > 0 ? on2 / g2 : 0.0;
        double row[3] = {f, std::sqrt(on2), std::sqrt(in2)};
        if (!out->add(row)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " at frequency %g Hz", f);
            *error = out->refusal(a.at, buf);
            return false;
        }
        if (j > 0) {
            onoise_total += segment_power(last_f, last_on, f, on2);
            inoise_total += segment_power(last_f, last_in, f, in2);
        }
        last_f = f, last_on = on2, last_in = in2;
        if (progress) progress(double(j + 1) / double(freqs.size()));
    }
    if (out->sink && !out->sink->end_plot(*out)) {
        out->sink_failed = true;
        *error = out->sink->failure();
        return false;
    }
    totals->name = "Integrated Noise";
    totals->max_values = c.options.maxvalues;
    totals->sink = out->sink;
    totals->label = out->label;
    totals->step = out->step;
    totals->vars = {{"onoise_total", "voltage", 0},
                    {"inoise_total", s.input->current ? "current" : "voltage", 0}};
    double row[2] = {std::sqrt(onoise_total), std::sqrt(inoise_total)};
    if (!totals->add(row)) {
        *error = totals->refusal(a.at, "");
        return false;
    }
    return true;
}

bool analysis_tf(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error) {
    out->name = "Transfer Function";
    out->max_values = c.options.maxvalues;
    SmallSignal s;
    if (!prepare(c, a, ".tf", &s, error)) return false;
    std::vector<double> x;
    {
        OnlyInput only(c, s.input);
        if (!factor_at(c, a, 0.0, &x, error)) return false;
    }
    double gain = (at(x, s.out) - at(x, s.ref)).real();
    // The input resistance: the source's voltage over the current it drives (a voltage
    // source's branch current flows into its positive pin), or the voltage a current
    // source's unit current makes across it.
    double rin = s.input->current ? (at(x, s.input->neg) - at(x, s.input->pos)).real()
                                  : -1.0 / at(x, s.input->br).real();
    // The output resistance: a unit current into the output with every source at rest.
    std::vector<double> y(2 * (c.size + 1), 0.0);
    y[2 * s.out] += 1.0;
    y[2 * s.ref] -= 1.0;
    c.sys->solve_complex(y.data());
    double rout = (at(y, s.out) - at(y, s.ref)).real();
    std::string vout = "v(" + a.out_node + (a.ref_node == "0" ? "" : "," + a.ref_node) + ")";
    out->vars = {{"transfer_function", "notype", 0},
                 {"output_impedance_at_" + vout, "notype", 0},
                 {a.input + "#input_impedance", "notype", 0}};
    double row[3] = {gain, rout, rin};
    if (!out->add(row)) {
        *error = out->refusal(a.at, "");
        return false;
    }
    return true;
}

bool analysis_sens(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error) {
    out->name = "Sensitivity Analysis";
    out->max_values = c.options.maxvalues;
    // The output: a unit weight on its unknowns, for the adjoint system.
    std::vector<double> lambda(2 * (c.size + 1), 0.0);
    const char* unit = "voltage";
    if (!a.out_branch.empty()) {
        IndepSource* s = circuit_source(c, a.out_branch);
        if (!s || s->current) {
            *error = detail::where(a.at) + "no voltage source '" + a.out_branch +
                     "' for the current in '.sens'";
            return false;
        }
        lambda[2 * s->br] = 1.0;
        unit = "current";
    } else {
        int pos = node_unknown(c, a.out_node), neg = node_unknown(c, a.ref_node);
        for (const std::string* n : {&a.out_node, &a.ref_node}) {
            if (node_unknown(c, *n) < 0) {
                *error = detail::where(a.at) + "unknown node '" + *n + "' in '.sens'";
                return false;
            }
        }
        lambda[2 * pos] += 1.0;
        lambda[2 * neg] -= 1.0;
    }
    std::vector<double> x, ac;
    if (!solve_op(c, a, ".sens", &x, error) || !factor_at(c, a, 0.0, &ac, error)) return false;
    // The DC Jacobian transposed, solved for the output: d(out)/d(b) for every right-hand side.
    c.sys->solve_complex_transposed(lambda.data());
    std::vector<double> adjoint(c.size + 1, 0.0);
    for (int k = 1; k <= c.size; ++k) adjoint[k] = lambda[2 * k];
    std::vector<double> row;
    for (const std::unique_ptr<Element>& e : c.devs) {
        if (!e->row->sensitivity) continue;
        double value = 0.0, slope = 0.0;
        e->row->sensitivity(*e, x.data(), adjoint.data(), &value, &slope);
        out->vars.push_back({e->name, "notype"});
        out->vars.push_back({e->name + "_norm", unit});
        row.push_back(slope);
        row.push_back(slope * value / 100.0);  // per percent of the value
    }
    if (row.empty()) {
        *error = detail::where(a.at) + "no resistor or source for '.sens' to vary";
        return false;
    }
    if (!out->add(row.data())) {
        *error = out->refusal(a.at, "");
        return false;
    }
    return true;
}

}  // namespace korva
