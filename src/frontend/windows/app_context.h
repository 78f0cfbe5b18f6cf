// The window program as the dialogs see it: the session, the window records, the one way to
// run a command line, repainting, loading, and the Interaction behind every modal box.
// MainWindow implements it; dialogs and file commands take an AppContext& and nothing else.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <string>
#include <vector>

#include "frontend/records/message_log.h"
#include "frontend/records/window_record.h"
#include "util/wordlist.h"

class Interaction;
class QPaintDevice;
class QWidget;
struct Session;

// The plot-command history ring: 26 entries of at most 79 characters, newest first.
class PlotHistory {
  public:
    static constexpr int kEntries = 26;
    static constexpr int kListed = 24;  // the Plot dialog lists this many
    static constexpr int kEntryLength = 79;
    // Puts line first, in the place of the oldest once the ring is full.
    void add(const std::string& line);
    // Newest first, at most kListed.
    QStringList listed() const;
    const std::deque<std::string>& entries() const { return entries_; }

  private:
    std::deque<std::string> entries_;
};

class AppContext {
  public:
    virtual ~AppContext() = default;

    virtual Session& session() = 0;
    virtual Interaction& interaction() = 0;
    // The main window: owner of every box and dialog.
    virtual QWidget* main_widget() = 0;

    virtual WindowRecord& main_record() = 0;
    // The record dialogs, printing, copying and read-out work on.
    virtual WindowRecord& current_record() = 0;

    // Runs a line at once for a menu item or dialog button ("display", "fourier ...",
    // "write ..."): no record's flags change; its reports are shown after it in one box.
    virtual void run_line_now(const std::string& line) = 0;
    // Calls a command handler at once with words given whole, as run_line_now runs a line
    // (Save As hands its path to the write command this way: no lexing, no substitution).
    virtual void run_command_now(void (*handler)(Session&, const WordList&),
                                 const WordList& words) = 0;
    // Stores line as record's command line as the Command and Plot dialogs' OK does: a line
    // longer than kMaxCommandLine is refused with a box (false). Otherwise a changed line clears
    // the zoomed flag, run_on_paint is set, error_seen cleared, and the window repainted (the
    // line runs once there; a line that is not all plot commands is not kept for later paints).
    virtual bool store_command(WindowRecord& record, const std::string& line) = 0;
    // Runs the record's line again into the window's picture and shows it.
    virtual void repaint(WindowRecord& record) = 0;
    // The db check for record's line: false (with its box, run_on_paint cleared) when the line
    // calls db or log outside AC analysis.
    virtual bool db_check(WindowRecord& record, const std::string& line) = 0;
    // The read-out's first-click flag: set when the Command or Plot dialog opens.
    virtual void set_first_click() = 0;

    // Loads a rawfile as Load Database does (menu items enabled, caption, analysis choice,
    // zoom cleared); false when nothing was loaded.
    virtual bool load_database(const QString& path) = 0;
    // The path of the last database chosen; empty for none.
    virtual QString database_path() const = 0;
    // Item 133 (Create Last & Re-execute) follows whether a database is chosen.
    virtual void set_create_last_enabled(bool enabled) = 0;
    // Writes text into the message pane (errors and warnings show it).
    virtual void pane_message(MessageKind kind, const std::string& text) = 0;

    // Runs the Fourier dialog's lines with the tables in the one Fourier window and the
    // harmonics as a comb plot beside it.
    virtual void run_fourier(const std::vector<std::string>& lines) = 0;

    virtual PlotHistory& plot_history() = 0;

    // The font chosen for graph text; set_graph_font repaints every window.
    virtual QFont graph_font() const = 0;
    virtual void set_graph_font(const QFont& font) = 0;

    // Draws record's line onto a printer page or a picture for the clipboard with the mapping
    // windows use (black lines when print is set); reports are shown after it. False when the
    // line could not run (another line is running).
    virtual bool draw_record(WindowRecord& record, QPaintDevice& target, bool print) = 0;
};
