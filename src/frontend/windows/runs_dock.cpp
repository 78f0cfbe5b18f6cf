/*
 * Draws one tree from two sources: the stepped sets found in the session's plots and the history
 * of runs per file. Lines that free runs come back from the run_history functions and go out by
 * callback, after which follow() rebuilds the tree. Items carry their kind, key and value as data,
 * and the buttons read the selection back from these. Unchecked steps are remembered by plot name
 * outside the tree, so the user's choice outlasts each rebuild.
 */
#include "frontend/windows/runs_dock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "session.h"

namespace {

constexpr int kKindRole = Qt::UserRole;       // "set", "step", "file" or "run"
constexpr int kKeyRole = Qt::UserRole + 1;    // the set's key or the run's file
constexpr int kValueRole = Qt::UserRole + 2;  // the step's plot or the run's number

// Two kinds of run from one file get separate keys and so separate step filters: file "a.raw" with
// kind "tran" gives "a.raw|tran".
std::string set_key(const RunSet& set) { return set.file + "|" + set.kind; }

// "x/y/amp.raw" gives "amp.raw"; a path without a slash comes back whole.
QString file_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

RunsDock::RunsDock(QWidget* parent, Callbacks callbacks)
    : QDockWidget(QStringLiteral("Runs"), parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("RunsDock"));
    auto* inside = new QWidget(this);
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(4, 4, 4, 4);
    tree_ = new QTreeWidget(inside);
    tree_->setObjectName(QStringLiteral("RunsTree"));
    tree_->setHeaderHidden(true);
    auto* row = new QHBoxLayout;
    vector_ = new QLineEdit(inside);
    vector_->setObjectName(QStringLiteral("RunsVector"));
    vector_->setPlaceholderText(QStringLiteral("vector, e.g. v(out)"));
    auto* plot = new QPushButton(QStringLiteral("Plot All Steps"), inside);
    plot->setObjectName(QStringLiteral("PlotAllSteps"));
    auto* drop = new QPushButton(QStringLiteral("Drop Run"), inside);
    drop->setObjectName(QStringLiteral("DropRun"));
    row->addWidget(vector_, 1);
    row->addWidget(plot);
    row->addWidget(drop);
    layout->addWidget(tree_);
    layout->addLayout(row);
    setWidget(inside);
    connect(plot, &QPushButton::clicked, this, &RunsDock::plot_all_steps);
    connect(drop, &QPushButton::clicked, this, &RunsDock::drop_selected);
    connect(vector_, &QLineEdit::returnPressed, this, &RunsDock::plot_all_steps);
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // fill() changes item data too, and each change is signalled here. Without filling_, a
        // step still being built, which has no check state yet, would read as unchecked and be
        // added to the list.
        if (filling_ || item->data(0, kKindRole).toString() != QLatin1String("step")) return;
        std::vector<std::string>& off =
            unchecked_[item->data(0, kKeyRole).toString().toStdString()];
        const std::string plot = item->data(0, kValueRole).toString().toStdString();
        // Taken out first and put back only if unchecked, so a plot is listed at most once however
        // often its item changes.
        off.erase(std::remove(off.begin(), off.end(), plot), off.end());
        if (item->checkState(0) == Qt::Unchecked) off.push_back(plot);
    });
}

void RunsDock::loaded(Session& s, const std::string& file, std::uint64_t serial_before,
                      const std::string& time) {
    RunRecord run = run_record_of_load(s, serial_before, time);
    // A load that made no plots adds no run and leaves the tree as it was.
    if (run.plots.empty()) return;
    for (const std::string& line : run_history_add(history_, file, std::move(run)))
        callbacks_.free_runs(line);
    follow(s);
}

void RunsDock::set_cap(int cap) {
    for (const std::string& line : run_history_set_cap(history_, cap)) callbacks_.free_runs(line);
    // session_ is null until the first follow(); before that there is no tree to rebuild.
    if (session_) follow(*session_);
}

void RunsDock::follow(Session& s) {
    // Kept for the buttons and set_cap(), which are given no session, so it must stay alive as
    // long as they can be used.
    session_ = &s;
    run_history_forget(history_, s);
    sets_ = run_sets(s);
    fill();
}

// Clearing deletes the items, so no item pointer may be held across a call. Sets go in before
// files; plot_all_steps() relies on this order when nothing is selected.
void RunsDock::fill() {
    filling_ = true;
    tree_->clear();
    for (const RunSet& set : sets_) {
        auto* top = new QTreeWidgetItem(tree_, {QStringLiteral("%1: %2 steps of %3")
                                                    .arg(file_name(set.file))
                                                    .arg(set.plots.size())
                                                    .arg(QString::fromStdString(set.kind))});
        top->setData(0, kKindRole, QStringLiteral("set"));
        top->setData(0, kKeyRole, QString::fromStdString(set_key(set)));
        // A set seen for the first time gets an empty list here, so its steps all start checked.
        const std::vector<std::string>& off = unchecked_[set_key(set)];
        for (std::size_t k = 0; k < set.plots.size(); k++) {
            auto* step = new QTreeWidgetItem(
                top, {QStringLiteral("%1  %2").arg(
                         QString::fromStdString(set.plots[k]),
                         QString::fromStdString(run_step_label(set.steps[k])))});
            step->setData(0, kKindRole, QStringLiteral("step"));
            step->setData(0, kKeyRole, QString::fromStdString(set_key(set)));
            step->setData(0, kValueRole, QString::fromStdString(set.plots[k]));
            const bool on = std::find(off.begin(), off.end(), set.plots[k]) == off.end();
            step->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
        top->setExpanded(true);
    }
    for (const auto& [file, runs] : history_.files) {
        // A file with no runs left gets no heading.
        if (runs.empty()) continue;
        auto* top = new QTreeWidgetItem(tree_, {QString::fromStdString(file)});
        top->setData(0, kKindRole, QStringLiteral("file"));
        for (const RunRecord& r : runs) {
            QStringList plots;
            for (const std::string& p : r.plots) plots << QString::fromStdString(p);
            auto* item = new QTreeWidgetItem(
                top, {QStringLiteral("Run %1  %2  %3")
                          .arg(r.number)
                          .arg(QString::fromStdString(r.time), plots.join(QLatin1Char(' ')))});
            item->setData(0, kKindRole, QStringLiteral("run"));
            item->setData(0, kKeyRole, QString::fromStdString(file));
            item->setData(0, kValueRole, r.number);
        }
        top->setExpanded(true);
    }
    filling_ = false;
}

// Only unchecked steps are stored, so a set without an entry yields all its indices. With plots
// tran1, tran2 and tran3 and tran2 unchecked, the result is 0 and 2.
std::vector<int> RunsDock::chosen_steps(const RunSet& set) const {
    auto off = unchecked_.find(set_key(set));
    std::vector<int> chosen;
    for (std::size_t k = 0; k < set.plots.size(); k++) {
        const bool skipped =
            off != unchecked_.end() &&
            std::find(off->second.begin(), off->second.end(), set.plots[k]) != off->second.end();
        if (!skipped) chosen.push_back(static_cast<int>(k));
    }
    return chosen;
}

std::string RunsDock::all_steps_line(const Session& s, const std::string& plot,
                                     const std::string& vector) const {
    // Read afresh from the session rather than taken from sets_, so the line is right even if the
    // dock is hidden and hasn't followed the latest load.
    const std::vector<RunSet> sets = run_sets(s);
    const RunSet* set = run_set_of(sets, plot);
    if (!set) return "";
    const std::vector<int> chosen = chosen_steps(*set);
    // With every step unchecked there is nothing to draw.
    if (chosen.empty()) return "";
    return run_set_plot_line(*set, vector, chosen);
}

void RunsDock::show_set_of(Session& s, const std::string& plot) {
    // Rebuilding deletes the old items, and showing the dock can set off another rebuild through
    // its visibility signal, so the search for the item comes last.
    follow(s);
    show();
    raise();
    for (int i = 0; i < tree_->topLevelItemCount(); i++) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        for (int k = 0; k < top->childCount(); k++) {
            // The walk covers the history as well, but there the value is a run number, such as
            // "3", rather than a plot name.
            if (top->child(k)->data(0, kValueRole).toString().toStdString() != plot) continue;
            // The set is selected, not the step, since plotting works on whole sets.
            tree_->setCurrentItem(top);
            return;
        }
    }
}

void RunsDock::plot_all_steps() {
    if (!session_) return;
    QTreeWidgetItem* item = tree_->currentItem();
    // With nothing selected the first set is used; it is item 0 because fill() puts the sets
    // first.
    if (!item && !sets_.empty()) item = tree_->topLevelItem(0);
    if (!item) return;
    // A selected step stands for its set. A run leads to its file here, which the next check turns
    // away.
    if (item->parent()) item = item->parent();
    if (item->data(0, kKindRole).toString() != QLatin1String("set") || item->childCount() == 0)
        return;
    const std::string vector = vector_->text().trimmed().toStdString();
    if (vector.empty()) return;
    // The first step serves only to find the set again, so it doesn't matter whether it is
    // checked.
    const std::string first = item->child(0)->data(0, kValueRole).toString().toStdString();
    const std::string line = all_steps_line(*session_, first, vector);
    if (!line.empty()) callbacks_.plot_line(line);
}

void RunsDock::drop_selected() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item->data(0, kKindRole).toString() != QLatin1String("run")) return;
    const std::string line =
        run_history_drop(history_, item->data(0, kKeyRole).toString().toStdString(),
                         item->data(0, kValueRole).toInt());
    // The file and number have been read from the item by now; it must not be used below, as
    // follow() deletes it.
    if (!line.empty()) callbacks_.free_runs(line);
    if (session_) follow(*session_);
}
