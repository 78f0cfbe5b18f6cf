// The analyses: operating point, DC sweep, small-signal AC and transient. Each fills one
// result plot; on failure the plot keeps the points computed before it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/circuit.h"

namespace korva {

struct RawVar {
    RawVar() = default;
    RawVar(std::string n, std::string t, int g = 0)
        : name(std::move(n)), type(std::move(t)), grid(g) {}
    std::string name;
    std::string type;  // "time", "frequency", "voltage", "current"
    int grid = 0;
    std::vector<int> dims;  // outermost first, for a nested sweep; empty: one dimension
};

struct RawPlot;

// Where the points of a plot go as they are computed (the rawfile being written); a plot
// without one keeps them in data.
class RawSink {
  public:
    virtual ~RawSink() = default;
    // The first point of p, before it is handed to put_point; false on a write failure.
    virtual bool begin_plot(const RawPlot& p) = 0;
    // One point: p.vars.size() values, or twice as many (re, im) when p.complex.
    virtual bool put_point(const RawPlot& p, const double* row) = 0;
    // After the last point of p (the plot begun last); nothing for a plot without points.
    virtual bool end_plot(const RawPlot& p) = 0;
    // The message of the last failure ("Error: cannot write '...': ...").
    virtual const std::string& failure() const = 0;
};

struct RawPlot {
    std::string name;
    std::string label;  // after the name in the file: ": r1 = 1k" for a step of a sweep
    std::string step;   // the step's values for the "Step:" line: "r1=1000"; empty: none
    bool complex = false;
    std::vector<RawVar> vars;
    std::vector<double> data;  // point by point, variable by variable (pairs when complex)
    size_t points = 0;
    double values = 0;                     // values written so far
    double max_values = kMaxResultValues;  // a point beyond this is refused (analyses set it)
    RawSink* sink = nullptr;               // null: points are kept in data
    // Sees every point added, as .four collects the last period of a transient.
    std::function<void(const RawPlot&, const double*)> watch;

    bool sink_failed = false;

    // Appends one point; false when the sink failed or the value cap is reached.
    bool add(const double* row);
    // Why add refused, for the analysis at (at_point names the point: " at time 0.001 s").
    std::string refusal(const Origin& at, const std::string& at_point) const;
};

// The unknowns .save and .probe name become the circuit's outputs, in their order ("all": every
// node and branch); entries that name none give a warning each.
void analysis_select_outputs(Circuit& c, const std::vector<SaveSpec>& saves,
                             std::vector<std::string>* warnings);

// False with *error set ("Error: .tran would write about N values; ...") when points points
// of out would exceed its value cap: a run is refused before it starts rather than stopped.
bool analysis_fits(const char* card, double points, const RawPlot& out, std::string* error);

// Collects the outputs a .four card names over the last period of a transient and writes
// their harmonics as the viewer's fourier command does.
class FourierReport {
  public:
    FourierReport(const std::vector<FourSpec>& fours, double tstop);
    void add(const RawPlot& p, const double* row);
    // The tables, one per output of every card; a message line for an output not written.
    std::string text() const;

  private:
    struct Track {
        double freq;
        std::string name;
        int column = -1;
        std::vector<double> t, v;
    };
    std::vector<Track> tracks_;
    double tstop_;
    bool resolved_ = false;
};

// Called with the fraction of tstop done, for progress reports.
using Progress = std::function<void(double)>;

// Each returns false with *error set ("Error: FILE:LINE: ...") when it stops early.
bool analysis_op(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
bool analysis_dc(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                 const Progress& progress = {});
bool analysis_ac(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                 const Progress& progress = {});
bool analysis_tran(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error,
                   const Progress& progress);
// Output and input-referred noise densities over the sweep into out, their integrals over it
// into totals (begun once out is ended).
bool analysis_noise(Circuit& c, const AnalysisCard& a, RawPlot* out, RawPlot* totals,
                    std::string* error, const Progress& progress = {});
// The DC small-signal gain from the input source to the output, and the input and output
// resistances.
bool analysis_tf(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
// The derivative of a DC output by every resistance and independent source's value, and
// the same per percent of each value, at the operating point.
bool analysis_sens(Circuit& c, const AnalysisCard& a, RawPlot* out, std::string* error);
// Whichever analysis a is; second gets the second plot of the analyses that make two.
bool analysis_run(Circuit& c, const AnalysisCard& a, RawPlot* out, RawPlot* second,
                  std::string* error, const Progress& progress = {});

}  // namespace korva
