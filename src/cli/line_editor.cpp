/*
 * Reads command lines through libedit, with tab completion and a history file in the home
 * directory. The constructor wires everything to one Impl; while read_line waits in el_gets,
 * libedit calls back into that Impl for the prompt and for completion. ready() must be true before
 * read_line is called. Without MARVIK_HAVE_LIBEDIT the editor is never ready and read_line yields
 * no line, but candidates() still works.
 */
#include "cli/line_editor.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interp/completion.h"
#include "interp/interp.h"
#include "session.h"
#include "vectors/vectors.h"

#ifdef MARVIK_HAVE_LIBEDIT
#include <histedit.h>
#endif

std::vector<std::string> LineEditor::candidates(Session& s, const std::string& before_cursor,
                                                std::size_t word_start) {
    return cp_complete_candidates(s, before_cursor, word_start);
}

#ifdef MARVIK_HAVE_LIBEDIT

struct LineEditor::Impl {
    Session& session;
    EditLine* el = nullptr;
    History* history = nullptr;
    HistEvent event;
    std::string prompt;
    std::string history_file;

    explicit Impl(Session& s) : session(s) {}

    // Libedit's callbacks receive just the EditLine, so the Impl is recovered from the client data
    // the constructor stored.
    static Impl* of(EditLine* el) {
        void* data = nullptr;
        el_get(el, EL_CLIENTDATA, &data);
        return static_cast<Impl*>(data);
    }
    // Hands out the string's own buffer, so prompt must stay alive and unchanged while a line is
    // being read.
    static char* prompt_text(EditLine* el) { return of(el)->prompt.data(); }
    static unsigned char complete(EditLine* el, int) { return of(el)->complete_word(); }

    unsigned char complete_word();
    void list(const std::vector<std::string>& words);
};

unsigned char LineEditor::Impl::complete_word() {
    const LineInfo* li = el_line(el);
    // The edit buffer is not null-terminated, so the length comes from the cursor; text after the
    // cursor plays no part in completion.
    std::string before(li->buffer, static_cast<std::size_t>(li->cursor - li->buffer));
    Completion c = cp_complete(session, before);
    if (!c.insert.empty()) {
        el_insertstr(el, c.insert.c_str());
        return CC_REFRESH;
    }
    if (c.listed.empty()) return CC_ERROR;
    list(c.listed);
    return CC_REDISPLAY;
}

// Shows the candidates in columns below the line; the line is drawn again under them.
void LineEditor::Impl::list(const std::vector<std::string>& words) {
    std::size_t width = 0;
    for (const std::string& w : words) width = std::max(width, w.size());
    width += 2;
    // With a longest word of 10, width is 12 and 78 / 12 gives 6 per line; a word of 80 would give
    // 0, hence the minimum of 1.
    std::size_t per_line = std::max<std::size_t>(1, 78 / width);
    std::string text = "\n";
    for (std::size_t i = 0; i < words.size(); i++) {
        text += words[i];
        bool last = (i + 1) % per_line == 0 || i + 1 == words.size();
        text += last ? std::string("\n") : std::string(width - words[i].size(), ' ');
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

LineEditor::LineEditor(Session& s) : impl_(new Impl(s)) {
    Impl& d = *impl_;
    d.el = el_init("marvik", stdin, stdout, stderr);
    d.history = history_init();
    // Whichever handle was created stays in Impl for the destructor to release, and ready()
    // reports false.
    if (!d.el || !d.history) return;
    history(d.history, &d.event, H_SETSIZE, 1000);
    history(d.history, &d.event, H_SETUNIQUE, 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        d.history_file = std::string(home) + "/.marvik_history";
        history(d.history, &d.event, H_LOAD, d.history_file.c_str());
    }
    // Set ahead of the prompt and completion callbacks, since both look up the Impl through it.
    el_set(d.el, EL_CLIENTDATA, impl_);
    el_set(d.el, EL_EDITOR, "emacs");
    el_set(d.el, EL_SIGNAL, 1);
    el_set(d.el, EL_HIST, history, d.history);
    el_set(d.el, EL_PROMPT, &Impl::prompt_text);
    // The wide call: the narrow one keeps converted copies of the two texts it never frees.
    el_wset(d.el, EL_ADDFN, L"marvik-complete", L"Complete a command, vector or file name",
            &Impl::complete);
    el_set(d.el, EL_BIND, "^I", "marvik-complete", nullptr);
    // The user's own ~/.editrc bindings come last, so they win.
    el_source(d.el, nullptr);
}

LineEditor::~LineEditor() {
    // The editor goes first because it still refers to the history through EL_HIST.
    if (impl_->el) el_end(impl_->el);
    if (impl_->history) history_end(impl_->history);
    delete impl_;
}

bool LineEditor::ready() const { return impl_->el && impl_->history; }

std::optional<std::string> LineEditor::read_line(const std::string& prompt) {
    Impl& d = *impl_;
    d.prompt = prompt;
    std::fflush(stdout);
    int count = 0;
    const char* text = nullptr;
    // A read interrupted by a signal is retried; errno is cleared each time so that a stale EINTR
    // cannot keep the loop going.
    do {
        errno = 0;
        text = el_gets(d.el, &count);
    } while (!text && count < 0 && errno == EINTR);
    // End of input gives nullopt, whereas a bare Enter arrives as "\n" with count 1 and returns an
    // empty string.
    if (!text || count <= 0) return std::nullopt;
    std::string line(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Blank lines stay out of the history; others are saved at once, so they survive an abrupt
    // exit.
    if (line.find_first_not_of(" \t") != std::string::npos) {
        history(d.history, &d.event, H_ENTER, line.c_str());
        if (!d.history_file.empty()) history(d.history, &d.event, H_SAVE, d.history_file.c_str());
    }
    return line;
}

#else

struct LineEditor::Impl {};
LineEditor::LineEditor(Session&) {}
LineEditor::~LineEditor() = default;
bool LineEditor::ready() const { return false; }
std::optional<std::string> LineEditor::read_line(const std::string&) { return std::nullopt; }

#endif
