// Runs: the steps of a stepped sweep (several plots of one analysis from one file, each with its
// parameters in its name or its "Step:" line) recognised as one set, the plot line that draws
// a vector of every step, and the history of the runs a file gave over reloads, bounded by a cap
// whose overflow is freed through destroy. No Qt.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Session;
struct Plot;

struct StepParam {
    std::string name;
    std::string value;
};

struct StepInfo {
    int index = 0;  // the step's number from 1, 0 when the file does not say
    int count = 0;  // the steps of the run, 0 when not said
    std::vector<StepParam> params;
};

// The step a plot is: from its "Step:" line ("r1=1000 c1=1n", "r1 = 1k, c1 = 1n") or from a
// plot name of the form "Step Analysis: Step 1 of 3 params:  name = TEMP value = -10  AC
// Analysis"; nothing for a plot that is no step.
std::optional<StepInfo> run_step_of(const Plot& p);
// The parameters for a legend: "R1 = 1k", "TEMP = -10, VDD = 1.8"; numbers in SI form.
std::string run_step_label(const StepInfo& step);

// One stepped run: the plots of one file and one analysis (by short-name kind: tran, ac, ...)
// that are steps, in load order.
struct RunSet {
    std::string file;
    std::string kind;
    std::vector<std::string> plots;  // short names
    std::vector<StepInfo> steps;
};
// Every stepped run of the database with at least two steps.
std::vector<RunSet> run_sets(const Session& s);

// The plot line drawing vector of the chosen steps (indices into set.plots; empty: every step)
// with each step's parameters as its legend: plot tran1.v(out) as "R1 = 1k" tran2.v(out) ...
// "" when no step is chosen.
std::string run_set_plot_line(const RunSet& set, const std::string& vector,
                              const std::vector<int>& chosen = {});

// ---- The runs history of files

struct RunRecord {
    int number = 0;                  // Run 1, Run 2, ... per file
    std::string time;                // when it was loaded, as the caller gives it
    std::vector<std::string> plots;  // its plots' short names
    std::vector<std::uint64_t> serials;
};

struct RunHistory {
    int cap = 5;                                         // runs kept per file
    std::map<std::string, std::deque<RunRecord>> files;  // oldest run first
    std::map<std::string, int> numbered;                 // the last run number given per file
};

// Records a load of file as its newest run; the oldest runs beyond the cap leave the history.
// Yields the lines that free the plots of the runs that left ("destroy tran1 ac2"), for the
// caller to run through the interpreter.
std::vector<std::string> run_history_add(RunHistory& h, const std::string& file, RunRecord run);
// Drops run number of file from the history; the line that frees its plots, or "" when there is
// no such run.
std::string run_history_drop(RunHistory& h, const std::string& file, int number);
// A new cap (at least 1): the lines that free the runs it leaves out.
std::vector<std::string> run_history_set_cap(RunHistory& h, int cap);
// The run before the newest one of file, or null.
const RunRecord* run_history_previous(const RunHistory& h, const std::string& file);
// The run a load just made: the plots linked since the serial was serial_before, oldest first.
RunRecord run_record_of_load(const Session& s, std::uint64_t serial_before, std::string time);
// What a window comparing with the previous run draws as ghosts under the plot it shows: the
// plot at the same place among the plots of the same kind (tran, ac, ...) of the run before
// the one holding shown, and "Run N" for its legends. Nothing when shown is in no run or its
// run is the first one kept.
struct GhostChoice {
    std::string plot;
    std::string label;
};
std::optional<GhostChoice> run_ghost_of(const RunHistory& h, const Plot& shown);
// The stepped run a plot is a step of, or null.
const RunSet* run_set_of(const std::vector<RunSet>& sets, const std::string& plot);

// Forgets plots the database no longer has (destroyed by the user): a run left without plots
// leaves the history.
void run_history_forget(RunHistory& h, const Session& s);
