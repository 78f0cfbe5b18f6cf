// Operating point, DC sweep and AC analysis; the transient lives in transient.cpp.
#include "sim/analysis.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "sim/netlist_internal.h"
#include "sim/newton.h"

namespace korva {
namespace {

// "%g" keeps six significant digits, so 0.001 prints as "0.001" and 1234567 as "1.23457e+06". The
// result fits the 32 bytes with room to spare.
std::string fmt_g(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The outputs' columns; a complex plot leaves the device quantities out.
void output_vars(const Circuit& c, RawPlot* out) {
    // The order of the columns must match the order in which a row is filled later, since
    // RawPlot::add gets a bare pointer and takes vars.size() values from it. A negative entry of
    // outputs stands for a device quantity.
    for (int k : c.outputs) {
        if (k >= 0 || !out->complex)
            out->vars.push_back({circuit_output_name(c, k), circuit_output_type(c, k)});
    }
}

// One point of a real plot: the scale value (when the plot has one) and the outputs.
bool append_real(const Circuit& c, const double* scale, const std::vector<double>& x, RawPlot* out,
                 std::vector<double>& row) {
    // The caller passes the same row for each point, so its storage is reused and has to be
    // emptied first.
    row.clear();
    if (scale) row.push_back(*scale);
    for (int k : c.outputs) row.push_back(circuit_output_value(c, k, x.data()));
    return out->add(row.data());
}

// Turns a failed solve into the message for the card. Any status but Singular reads as a lack of
// convergence, and point is appended as it is, so it has to bring its own leading space.
std::string failure(const Circuit& c, const AnalysisCard& a, const NewtonResult& r,
                    const std::string& point) {
    if (r.status == SolveStatus::Singular) {
        return detail::where(a.at) + "singular matrix at " + unknown_name(c, r.column) + point;
    }
    return detail::where(a.at) + "Newton did not converge" + point;
}

// Adds the device quantity "@NAME[KEY]" to c.quantities; the warning's text when it names
// none.
std::string add_quantity(Circuit& c, const std::string& probe) {
    // For "@m1[id]" open is 3 and close is 6, the last character, which gives the name "m1" and
    // the key "id". An open below 2 means an empty name, as in "@[id]", and close right after open
    // an empty key.
    size_t open = probe.find('['), close = probe.rfind(']');
    if (open == std::string::npos || close != probe.size() - 1 || open < 2 || close == open + 1)
        return "bad device quantity '" + probe + "' (@NAME[QUANTITY])";
    std::string name = probe.substr(1, open - 1), key = probe.substr(open + 1, close - open - 1);
    for (size_t k = 0; k < c.devs.size(); ++k) {
        const Element& e = *c.devs[k];
        if (e.name != name) continue;
        // The two null arguments ask for no value here: the type alone tells whether the device
        // knows the key. A device kind without a quantity function ends in the same warning.
        const char* type = e.row->quantity ? e.row->quantity(e, key, nullptr, nullptr) : nullptr;
        if (!type) return "unknown quantity '" + key + "' of " + e.row->what + " " + name;
        // The device is kept by its index in c.devs, not by pointer, so that the list can be
        // copied to a circuit built again from the same cards, as DcSweeper::build does.
        c.quantities.push_back({int(k), key, probe, type});
        return "";
    }
    return "no device '" + name + "' for '" + probe + "'";
}

}  // namespace

// Without any entry the outputs stay as the circuit was built. Otherwise a new list is gathered
// beside the old one: a positive number is an unknown, and -q is the q-th device quantity, counted
// from 1.
void analysis_select_outputs(Circuit& c, const std::vector<SaveSpec>& saves,
                             std::vector<std::string>* warnings) {
    if (saves.empty()) return;
    std::vector<int> chosen;
    std::vector<bool> taken(c.size + 1, false);
    auto take = [&](int k) {
        // A negative number cannot index taken, so quantities pass without the duplicate test. The
        // caller's search through c.quantities does that job for names given twice.
        if (k < 0) {
            chosen.push_back(k);
            return;
        }
        if (!taken[k]) chosen.push_back(k);
        taken[k] = true;
    };
    for (const SaveSpec& s : saves) {
        std::string at = "Warning: " + s.at.file_name() + ":" + std::to_string(s.at.line) + ": ";
        if (s.name == "all") {
            // c.outputs is not replaced until the loop has ended, so "all" means the outputs from
            // before the call wherever it stands. With outputs 1, 2, 3, naming unknown 2 and then
            // "all" gives 2, 1, 3.
            for (int k : c.outputs) take(k);
            continue;
        }
        if (s.name[0] == '@') {
            bool known = false;
            for (const DeviceQuantity& q : c.quantities) known = known || q.name == s.name;
            if (known) continue;  // once, where it was named first
            std::string why = add_quantity(c, s.name);
            if (why.empty()) {
                // add_quantity has just appended the entry, so the first quantity becomes -1, the
                // second -2. Zero stays free for ground.
                take(-int(c.quantities.size()));
            } else {
                warnings->push_back(at + why);
            }
            continue;
        }
        // Unknowns are numbered from 1, which lets 0 mean "not found" and also end the search at
        // the first match.
        int found = 0;
        for (int k = 1; k <= c.size && !found; ++k) {
            if (c.names[k] == s.name) found = k;
        }
        if (found) {
            take(found);
        } else {
            warnings->push_back(at + "no node or branch '" + s.name + "' to write");
        }
    }
    c.outputs = std::move(chosen);
}

bool analysis_run(Circuit& c, const AnalysisCard& a, RawPlot* out, RawPlot* second,
                  std::string* error, const Progress& progress) {
    switch (a.kind) {
        case AnalysisKind::Op:
            return analysis_op(c, a, out, error);
        case AnalysisKind::Dc:
            return analysis_dc(c, a, out, error, progress);
        case AnalysisKind::Ac:
            return analysis_ac(c, a, out, error, progress);
        case AnalysisKind::Tran:
            return analysis_tran(c, a, out, error, progress);
        case AnalysisKind::Noise:
            return analysis_noise(c, a, out, second, error, progress);
        case AnalysisKind::Tf:
            return analysis_tf(c, a, out, error);
        case AnalysisKind::Sens:
            return analysis_sens(c, a, out, error);
    }
    return false;
}

// The columns of out and its complex flag must be set before this call, since they give the width
// of a point: 1000 points of 3 complex columns make 6000 values. The count is a double so that a
// huge sweep does not wrap around.
bool analysis_fits(const char* card, double points, const RawPlot& out, std::string* error) {
    double values = points * double(out.vars.size() * (out.complex ? 2 : 1));
    if (values <= out.max_values) return true;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "Error: %s would write about %g values; raise the step, use .save, or set "
                  ".options maxvalues",
                  card, values);
    *error = buf;
    return false;
}

// Stores a point in data or hands it to the sink, and counts it only after that worked. The width
// is worked out anew from vars at each call, so the columns must not change once points are added.
bool RawPlot::add(const double* row) {
    size_t width = vars.size() * (complex ? 2 : 1);
    // The cap is tested before anything is stored, so no point is kept in part. With a cap of 10
    // and a width of 4, two points fit and the third, which would make 12, is refused. After a
    // sink failure the sink is not called again from here.
    if (sink_failed || values + double(width) > max_values) return false;
    if (sink) {
        // The plot is begun with its first point, so one that gets no points leaves no trace in
        // the sink.
        if ((points == 0 && !sink->begin_plot(*this)) || !sink->put_point(*this, row)) {
            sink_failed = true;
            return false;
        }
    } else {
        data.insert(data.end(), row, row + width);
    }
    values += double(width);
    ++points;
    // The watcher runs after the counters were raised, so p.points already includes the row it is
    // given.
    if (watch) watch(*this, row);
    return true;
}

// A failed sink takes precedence over the cap, and its own message is passed on without the card's
// place or the point.
std::string RawPlot::refusal(const Origin& at, const std::string& at_point) const {
    if (sink_failed) return sink->failure();
    return detail::where(at) + "results exceed " + fmt_g(max_values) + " values" + at_point;
}

bool analysis_op(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error) {
    out->name = "Operating Point";
    out->max_values = c.options.maxvalues;
    output_vars(c, out);
    std::vector<double> x(c.size + 1, 0.0);
    LoadCtx ctx;
    // The solve starts from all zeros; x has one slot more than there are unknowns because slot 0
    // is ground.
    circuit_reset(c);
    NewtonResult r = newton_op(c, ctx, x, true);
    if (r.status != SolveStatus::Ok) {
        *error = failure(c, a, r, " at the operating point");
        return false;
    }
    std::vector<double> row;
    if (!append_real(c, nullptr, x, out, row)) {
        *error = out->refusal(a.at, " at the operating point");
        return false;
    }
    return true;
}

namespace {

// A nested .dc sweep on the circuit it was given, or on one built again from its netlist when
// a parameter or the temperature changes from one point to the next.
class DcSweeper {
  public:
    DcSweeper(Circuit& c, const AnalysisCard& a) : nominal_(c), a_(a), active_(&c) {}

    // The sources swept on the circuit in use; false with *error set when one is unknown.
    bool find_sources(std::string* error) {
        // One slot per sweep, null for a parameter or the temperature. The pointers belong to the
        // circuit in use, so build calls this again after each change of circuit.
        src_.assign(a_.dc.size(), nullptr);
        for (size_t k = 0; k < a_.dc.size(); ++k) {
            if (a_.dc[k].kind != StepKind::Source) continue;
            src_[k] = circuit_source(*active_, a_.dc[k].name);
            if (!src_[k]) {
                *error = detail::where(a_.at) + "unknown source '" + a_.dc[k].name + "' in '.dc'";
                return false;
            }
        }
        return true;
    }
    // The scale: the first sweep's source, parameter or the temperature.
    RawVar scale() const {
        // Needs a successful find_sources before it, because src_[0] is dereferenced for a source
        // sweep.
        const DcSweepSpec& d = a_.dc[0];
        if (d.kind != StepKind::Source) return {d.name, "notype"};
        return {src_[0]->name, src_[0]->current ? "current" : "voltage"};
    }
    // The circuit at the values of point (one per sweep); false with *error set.
    bool set(const std::vector<double>& point, std::string* error) {
        // Only a changed parameter or temperature costs a rebuild; source values are written
        // straight into the circuit. With 5 source values inside 3 different temperatures, 15
        // points need 3 builds. The empty last_ forces one at the first point.
        bool rebuild = false;
        for (size_t k = 0; k < point.size(); ++k) {
            if (a_.dc[k].kind != StepKind::Source && (last_.empty() || last_[k] != point[k]))
                rebuild = true;
        }
        last_ = point;
        // The build has to come before the sources are written, since it replaces both the circuit
        // and the pointers in src_.
        if (rebuild && !build(point, error)) return false;
        for (size_t k = 0; k < point.size(); ++k) {
            if (!src_[k]) continue;
            src_[k]->swept = true;
            src_[k]->sweep_value = point[k];
        }
        return true;
    }
    Circuit& circuit() { return *active_; }
    // Whether the circuit was built anew since the last call.
    bool fresh() { return std::exchange(fresh_, false); }
    ~DcSweeper() {
        // The given circuit outlives the sweeper, so its sources must lose their swept mark. A
        // rebuilt circuit dies with the sweeper, and in that case the given one was not marked, as
        // set builds before it marks.
        for (size_t k = 0; k < src_.size() && active_ == &nominal_; ++k) {
            if (src_[k]) src_[k]->swept = false;
        }
    }

  private:
    bool build(const std::vector<double>& point, std::string* error) {
        if (!nominal_.net) {
            *error = "analysis_dc: Internal Error: no netlist to sweep";
            return false;
        }
        // The step values and the run number of the given netlist are carried over, so that the
        // new circuit differs from it in the swept values alone.
        StepPoint p{nominal_.net->step_values, nominal_.net->mc_run, {}};
        for (size_t k = 0; k < point.size(); ++k) {
            if (a_.dc[k].kind != StepKind::Source)
                p.sweeps.push_back({a_.dc[k].kind, a_.dc[k].name, point[k]});
        }
        // Both objects stay local until each step has worked, so an error in them leaves the
        // circuit in use untouched.
        auto net = std::make_unique<Netlist>();
        auto c = std::make_unique<Circuit>();
        if (!netlist_restep(*nominal_.net, p, net.get(), error) ||
            !circuit_build(*net, c.get(), error))
            return false;
        // Outputs and quantities are taken over by number, which relies on the new circuit
        // numbering its unknowns and devices as the given one does.
        c->outputs = nominal_.outputs;
        c->quantities = nominal_.quantities;
        active_ = c.get();
        // The circuit before holds the sources in use until now.
        built_ = std::move(c);
        // Replaced after built_, because the old circuit still points to the old netlist. The
        // order of the two members gives the same order on destruction: the circuit goes first.
        net_ = std::move(net);
        fresh_ = true;
        return find_sources(error);
    }

    Circuit& nominal_;
    const AnalysisCard& a_;
    Circuit* active_;
    std::unique_ptr<Netlist> net_;
    std::unique_ptr<Circuit> built_;
    std::vector<IndepSource*> src_;
    std::vector<double> last_;
    bool fresh_ = false;
};

std::string dc_point_text(const AnalysisCard& a, const std::vector<double>& point) {
    std::string at = " at ";
    for (size_t k = 0; k < point.size(); ++k)
        at += (k ? ", " : "") + a.dc[k].name + " = " + fmt_g(point[k]);
    return at;
}

}  // namespace

bool analysis_dc(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                 const Progress& progress) {
    out->name = "DC transfer characteristic";
    out->max_values = c.options.maxvalues;
    DcSweeper sweep(c, a);
    // Has to precede scale, which reads the first source found here.
    if (!sweep.find_sources(error)) return false;
    out->vars.push_back(sweep.scale());
    output_vars(c, out);
    const size_t inner = a.dc[0].values.size();
    const size_t outer = a.dc.size() == 2 ? a.dc[1].values.size() : 1;
    // Two sweeps make one plot of outer runs of the inner sweep, every vector so dimensioned.
    if (a.dc.size() == 2) {
        for (RawVar& v : out->vars) v.dims = {int(outer), int(inner)};
    }
    const size_t total = outer * inner;
    // Checked once the scale and the outputs are in place. With 3 outer and 5 inner values, total
    // is 15 points.
    if (!analysis_fits(".dc", double(total), *out, error)) return false;
    std::vector<double> x(c.size + 1, 0.0);
    LoadCtx ctx;
    circuit_reset(c);
    bool first = true;
    std::vector<double> row, point(a.dc.size());
    for (size_t j = 0; j < outer; ++j) {
        if (a.dc.size() == 2) point[1] = a.dc[1].values[j];
        for (size_t i = 0; i < inner; ++i) {
            point[0] = a.dc[0].values[i];
            if (!sweep.set(point, error)) return false;
            // Fetched anew for each point, since set may have put another circuit in place of the
            // last one.
            Circuit& now = sweep.circuit();
            // A circuit built again starts from the last solution, and afresh if that fails.
            bool fresh = sweep.fresh();
            // The load context of the earlier circuit is dropped, while x stays as the starting
            // guess.
            if (fresh) ctx = LoadCtx();
            NewtonResult r = newton_op(now, ctx, x, first);
            // A second try makes sense just for a rebuilt circuit after the first point: the very
            // first solve was already started afresh.
            if (r.status != SolveStatus::Ok && fresh && !first) r = newton_op(now, ctx, x, true);
            first = false;
            if (r.status != SolveStatus::Ok) {
                *error = failure(now, a, r, dc_point_text(a, point));
                return false;
            }
            // The inner value alone is written as the scale. The outer one shows in the order of
            // the points and in dims.
            if (!append_real(now, &point[0], x, out, row)) {
                *error = out->refusal(a.at, dc_point_text(a, point));
                return false;
            }
            if (progress) progress(double(out->points) / double(total));
        }
    }
    return true;
}

bool analysis_ac(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                 const Progress& progress) {
    out->name = "AC Analysis";
    out->max_values = c.options.maxvalues;
    out->complex = true;
    out->vars.push_back({"frequency", "frequency", a.sweep == Sweep::Lin ? 0 : 3});
    // The complex flag must already be set here, as output_vars reads it to leave the device
    // quantities out.
    output_vars(c, out);
    std::vector<double> x(c.size + 1, 0.0);
    LoadCtx ctx;
    circuit_reset(c);
    NewtonResult r = newton_op(c, ctx, x, true);
    if (r.status != SolveStatus::Ok) {
        *error = failure(c, a, r, " at the operating point of '.ac'");
        return false;
    }
    // The devices now hold their small-signal values at the operating point.
    std::vector<double> freqs;
    // A linear sweep takes points as the total: 5 points from 100 to 500 give 100, 200, 300, 400,
    // 500. A single point is handled apart, because the formula would divide by zero.
    if (a.sweep == Sweep::Lin) {
        for (int k = 0; k < a.points; ++k) {
            freqs.push_back(a.points == 1 ? a.fstart
                                          : a.fstart + (a.fstop - a.fstart) * k / (a.points - 1));
        }
    } else {
        double base = a.sweep == Sweep::Dec ? 10.0 : 2.0;
        double span = std::log(a.fstop / a.fstart) / std::log(base);
        // Here points counts per decade or octave. From 1 to 1000 with 10 per decade, span is 3
        // and n is 31. The small addend keeps a product rounded to just below 30 from losing the
        // last frequency. A stop value off the grid is not reached: 1 to 2000 with 1 per decade
        // ends at 1000.
        long n = static_cast<long>(std::floor(span * a.points + 1e-9)) + 1;
        for (long k = 0; k < n; ++k)
            freqs.push_back(a.fstart * std::pow(base, double(k) / a.points));
    }
    if (!analysis_fits(".ac", double(freqs.size()), *out, error)) return false;
    SparseSystem& S = *c.sys;
    std::vector<double> rhs(2 * (c.size + 1));
    std::vector<double> row;
    for (double f : freqs) {
        S.clear_complex();
        // The solve leaves its solution in rhs, so the values of the previous frequency must be
        // cleared before loading. Unknown k has its real part at 2k and its imaginary part at 2k +
        // 1.
        std::fill(rhs.begin(), rhs.end(), 0.0);
        circuit_load_ac(c, 2 * M_PI * f, rhs.data());
        int col = 0;
        if (!S.factor_complex(&col)) {
            *error = detail::where(a.at) + "singular matrix at " + unknown_name(c, col) +
                     " at frequency " + fmt_g(f) + " Hz";
            return false;
        }
        S.solve_complex(rhs.data());
        // In a complex plot the frequency is a pair too, with a zero imaginary part. The loop
        // below skips negative outputs just as output_vars did, which keeps values and columns in
        // step.
        row.assign({f, 0.0});
        for (int k : c.outputs) {
            if (k < 0) continue;
            row.push_back(rhs[2 * k]);
            row.push_back(rhs[2 * k + 1]);
        }
        if (!out->add(row.data())) {
            *error = out->refusal(a.at, " at frequency " + fmt_g(f) + " Hz");
            return false;
        }
        if (progress) progress(double(out->points) / double(freqs.size()));
    }
    return true;
}

}  // namespace korva
