/*
 * Shows the session's vectors in a filtered tree under their files and plots, and turns double
 * clicks, menu choices and drags into expressions. follow() reads the session into data_ when the
 * plots have changed, and fill() draws the tree from data_, then and at each change of the filter.
 * Vector items hold indices into data_ rather than names, so whenever data_ is replaced the tree
 * must be filled again before an item is used. Clicks and menu choices leave through on_request_,
 * while a drag carries its expressions as text.
 */
#include "frontend/windows/signal_dock.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "session.h"
#include "vectors/vectors.h"

namespace {

// Set on vector items only: indices of the file in data_, of the plot in that file and of the
// vector in that plot.
constexpr int kFileRole = Qt::UserRole;
constexpr int kPlotRole = Qt::UserRole + 1;
constexpr int kVectorRole = Qt::UserRole + 2;

// The plots and their sizes: a new load, a reload or a destroy changes it.
std::string database_state(const Session& s) {
    // Plots with serials 4 and 7, holding 3 and 10 vectors, give "4:3 7:10 ".
    std::string state;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list)
        state += std::to_string(p->serial) + ":" + std::to_string(p->vectors.size()) + " ";
    return state;
}

QString plot_text(const SignalPlot& p) {
    QString t = QStringLiteral("%1  %2  (%3 points)")
                    .arg(QString::fromStdString(p.short_name), QString::fromStdString(p.name))
                    .arg(p.points);
    if (!p.step.empty()) t += QStringLiteral("  ") + QString::fromStdString(p.step);
    return t;
}

// Gives, say, "v(out)  [voltage, V, 101, real]"; an empty type or unit is left out, as in "x  [5,
// real]".
QString vector_text(const SignalVector& v) {
    QString t = QString::fromStdString(v.name);
    QStringList info;
    if (!v.type.empty()) info << QString::fromStdString(v.type);
    if (!v.unit.empty()) info << QString::fromStdString(v.unit);
    info << QString::number(v.length)
         << (v.complex ? QStringLiteral("complex") : QStringLiteral("real"));
    return t + QStringLiteral("  [") + info.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// The tree with its vectors as drag sources: a drop on a graph adds them to its window's line.
class SignalTreeWidget : public QTreeWidget {
  public:
    SignalTreeWidget(QWidget* parent, const SignalDock& dock) : QTreeWidget(parent), dock_(dock) {}

  protected:
    QStringList mimeTypes() const override { return {QString::fromLatin1(kSignalMimeType)}; }
    // The stock tree would pack its items in Qt's own format; the dock supplies expressions
    // instead, as it holds the data behind the indices.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        return dock_.drag_data(items);
    }

  private:
    const SignalDock& dock_;
};

}  // namespace

SignalDock::SignalDock(QWidget* parent, std::function<void(const Request&)> on_request)
    : QDockWidget(QStringLiteral("Signals"), parent), on_request_(std::move(on_request)) {
    setObjectName(QStringLiteral("SignalDock"));
    auto* inside = new QWidget(this);
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(4, 4, 4, 4);
    filter_ = new QLineEdit(inside);
    filter_->setObjectName(QStringLiteral("SignalFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter: part of a name, or a pattern (v(*))"));
    filter_->setClearButtonEnabled(true);
    tree_ = new SignalTreeWidget(inside, *this);
    tree_->setObjectName(QStringLiteral("SignalTree"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setDragEnabled(true);
    tree_->setDragDropMode(QAbstractItemView::DragOnly);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(filter_);
    layout->addWidget(tree_);
    setWidget(inside);
    setMaximumWidth(420);
    connect(filter_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        // A file or plot item gives "", so double clicking one sends no request.
        const std::string e = expression_of(item, SignalView::AsIs);
        if (!e.empty()) on_request_({e, false, false});
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, &SignalDock::context_menu);
}

void SignalDock::follow(Session& s) {
    std::string state = database_state(s);
    // Returning early spares more than work: a refill would lose the selection, the scroll
    // position and the plots the user has opened.
    if (state == shown_state_) return;
    shown_state_ = std::move(state);
    data_ = signal_tree_build(s);
    fill();
}

void SignalDock::fill() {
    // The selection holds indices into data_, so both must come from the same state.
    const SignalSelection sel = signal_tree_filter(data_, filter_->text().toStdString());
    tree_->clear();
    const bool open = !filter_->text().isEmpty();
    for (const SignalSelection::FilePart& f : sel.files) {
        const SignalFile& file = data_.files[f.file];
        const QString path = QString::fromStdString(file.path);
        // Only the last part of the path is shown, with the whole of it in the tooltip.
        auto* fi = new QTreeWidgetItem(
            tree_, {path.isEmpty() ? QStringLiteral("(made here)") : path.section('/', -1)});
        fi->setToolTip(0, path);
        // File and plot items stand for no expression, so only vectors can be dragged.
        fi->setFlags(fi->flags() & ~Qt::ItemIsDragEnabled);
        fi->setExpanded(true);
        for (const SignalSelection::PlotPart& p : f.plots) {
            const SignalPlot& plot = file.plots[p.plot];
            auto* pi = new QTreeWidgetItem(fi, {plot_text(plot)});
            pi->setToolTip(0, QString::fromStdString(plot.title));
            pi->setFlags(pi->flags() & ~Qt::ItemIsDragEnabled);
            // A filter opens all plots so that the matches show. Without one, a plot opens only if
            // it stands alone: 1 file with 1 plot gives 1, but 2 files with 1 plot each give 2 and
            // stay closed.
            pi->setExpanded(open || sel.files.size() * f.plots.size() == 1);
            for (int v : p.vectors) {
                auto* vi = new QTreeWidgetItem(pi, {vector_text(plot.vectors[v])});
                // These are positions in data_, not in the filtered tree: if the filter leaves
                // only the fifth vector of a plot, its item still holds 4.
                vi->setData(0, kFileRole, f.file);
                vi->setData(0, kPlotRole, p.plot);
                vi->setData(0, kVectorRole, v);
            }
        }
    }
}

std::string SignalDock::expression_of(const QTreeWidgetItem* item, SignalView view) const {
    // An item without a vector index is a file or a plot. It yields "", as a null item does, and
    // the callers take that to mean there is nothing to plot.
    if (!item || !item->data(0, kVectorRole).isValid()) return "";
    const SignalFile& f = data_.files[item->data(0, kFileRole).toInt()];
    const SignalPlot& p = f.plots[item->data(0, kPlotRole).toInt()];
    return signal_expression(p, p.vectors[item->data(0, kVectorRole).toInt()], view);
}

QMimeData* SignalDock::drag_data(const QList<QTreeWidgetItem*>& items) const {
    std::string expressions;
    for (const QTreeWidgetItem* item : items) {
        const std::string e = expression_of(item, SignalView::AsIs);
        // Joined by single spaces, as in "v(in) v(out)", with none at the front.
        if (!e.empty()) expressions += (expressions.empty() ? "" : " ") + e;
    }
    // With null data Qt starts no drag.
    if (expressions.empty()) return nullptr;
    auto* data = new QMimeData;
    // The signal type is what the tree declares in mimeTypes(); the plain text lets a text field
    // take the same drop.
    data->setData(QString::fromLatin1(kSignalMimeType), QByteArray::fromStdString(expressions));
    data->setText(QString::fromStdString(expressions));
    return data;
}

void SignalDock::context_menu(const QPoint& at) {
    QTreeWidgetItem* item = tree_->itemAt(at);
    QMenu menu(this);
    if (!fill_menu(menu, item)) return;
    // The position is relative to the viewport, not to the tree's frame, so the viewport maps it
    // to the screen. exec() returns once the menu has closed, so the menu can live on the stack.
    menu.exec(tree_->viewport()->mapToGlobal(at));
}

// False means the item is no vector and the menu was left empty. Past this check the item's three
// indices are known to be set.
bool SignalDock::fill_menu(QMenu& menu, const QTreeWidgetItem* item) {
    if (expression_of(item, SignalView::AsIs).empty()) return false;
    // The texts are taken now: a load while the menu is up builds the tree again.
    auto add = [&](const QString& text, SignalView view, bool new_window, bool remove) {
        const std::string e = expression_of(item, view);
        // Captured by copy, since e and the parameters are gone by the time the action is
        // triggered.
        connect(menu.addAction(text), &QAction::triggered, this, [=, this] {
            on_request_({e, new_window, remove, false});
        });
    };
    add(QStringLiteral("Plot"), SignalView::AsIs, false, false);
    add(QStringLiteral("Plot in New Window"), SignalView::AsIs, true, false);
    menu.addSeparator();
    add(QStringLiteral("dB"), SignalView::Db, false, false);
    add(QStringLiteral("Phase"), SignalView::Phase, false, false);
    add(QStringLiteral("Magnitude"), SignalView::Magnitude, false, false);
    add(QStringLiteral("Real Part"), SignalView::Real, false, false);
    add(QStringLiteral("Imaginary Part"), SignalView::Imaginary, false, false);
    menu.addSeparator();
    // display lists the vector itself, whatever the graph would draw of it.
    const SignalFile& f = data_.files[item->data(0, kFileRole).toInt()];
    const SignalPlot& p = f.plots[item->data(0, kPlotRole).toInt()];
    // Qualified by its plot, as in "tran1.v(out)", and a copy for the same reason as the texts
    // above.
    const std::string name =
        p.short_name + "." + p.vectors[item->data(0, kVectorRole).toInt()].name;
    connect(menu.addAction(QStringLiteral("Display")), &QAction::triggered, this, [=, this] {
        on_request_({name, false, false, true});
    });
    add(QStringLiteral("Remove from Window"), SignalView::AsIs, false, true);
    // The hook is optional and adds its entries last. The names it gets are references into data_,
    // so actions that outlive the call need copies of them.
    if (extend_menu)
        extend_menu(menu, p.short_name, p.vectors[item->data(0, kVectorRole).toInt()].name);
    return true;
}
