// The Runs dock (Window > Runs): the stepped runs of the database with their steps, each step
// checked or not (the step filter "Plot All Steps" uses), and the history of the runs each file
// gave over loads and reloads, with their times. Owns the history (run_sets.h); the lines it
// makes (plot lines, destroy lines) go to the window through callbacks.
#pragma once

#include <QDockWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/records/run_sets.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class RunsDock : public QDockWidget {
    Q_OBJECT
  public:
    struct Callbacks {
        // A line that frees runs ("destroy tran1 ac2"), to run when the load in hand is over.
        std::function<void(const std::string&)> free_runs;
        // A plot line for the current window.
        std::function<void(const std::string&)> plot_line;
    };
    RunsDock(QWidget* parent, Callbacks callbacks);

    RunHistory& history() { return history_; }
    // A load of file made the plots linked after serial_before: its newest run; runs beyond the
    // cap are freed.
    void loaded(Session& s, const std::string& file, std::uint64_t serial_before,
                const std::string& time);
    // A new cap (at least 1): the runs it leaves out are freed.
    void set_cap(int cap);
    // Builds the lists again from the database (plots destroyed elsewhere leave the history).
    void follow(Session& s);

    // The steps of the set of plot that are checked (indices into its plots; all when none is
    // unchecked).
    std::vector<int> chosen_steps(const RunSet& set) const;
    // The line drawing vector of every chosen step of the set plot belongs to; "" when plot is
    // no step.
    std::string all_steps_line(const Session& s, const std::string& plot,
                               const std::string& vector) const;
    // Shows the dock with the set of plot selected.
    void show_set_of(Session& s, const std::string& plot);

    QTreeWidget* tree() const { return tree_; }
    QLineEdit* vector_field() const { return vector_; }

  private:
    void fill();
    void plot_all_steps();
    void drop_selected();

    Callbacks callbacks_;
    RunHistory history_;
    std::vector<RunSet> sets_;
    // Steps unchecked by the user, per set ("file|kind") and plot short name.
    std::map<std::string, std::vector<std::string>> unchecked_;
    Session* session_ = nullptr;
    QTreeWidget* tree_;
    QLineEdit* vector_;
    bool filling_ = false;
};
