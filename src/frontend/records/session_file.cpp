/*
 * Turns a session into text and back. Writing goes top down, from the header line through files
 * and style to one block per window. Reading cuts the text into lines, splits each into words and
 * hands them to a Reader, which fills the result in place: a window line opens a block, and the
 * attribute lines after it apply to that block until the next window line. A refused line adds a
 * message and leaves the values already read as they were. The writer and the reader share the
 * header text and the analysis table, so a change to the format has to be made on both sides.
 */
#include "frontend/records/session_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Compared as a whole line when reading, so a text with any other number or a trailing blank is
// rejected entirely.
constexpr std::string_view kFirstLine = "marvik32 session 1";
// No window has this many panes: a bound on what a file can ask for.
constexpr std::size_t kMaxPanes = 64;

// clang-format off
constexpr struct {
    // One table serves both directions: put_window looks up the word by choice, Reader::analysis
    // the choice by word. A choice with no row is written as no line at all and reads back as the
    // Transient default.
    AnalysisChoice choice;
    const char* word;
} kAnalyses[] = {
    {AnalysisChoice::Transient,  "tran"},
    {AnalysisChoice::Ac,         "ac"},
    {AnalysisChoice::Dc,         "dc"},
    {AnalysisChoice::PoleZero,   "pz"},
    {AnalysisChoice::Noise,      "noise"},
    {AnalysisChoice::Distortion, "dist"},
};
// clang-format on

std::string quoted(std::string_view text) {
    // The backslash is escaped as well as the quote, because split drops a backslash and keeps
    // what follows it: a\b goes out as "a\\b" and comes back as a\b.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Without a precision, to_chars gives the shortest text that from_chars turns back into the same
// double, whatever the locale: 0.1 is written as 0.1. No double in this form comes near 64
// characters, so the error code is not looked at.
std::string number(double v) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// The main or window line must come first, as the reader refuses attributes that have no window
// open. Optional parts that are unset produce no line, and the reader then leaves the defaults of
// SessionWindow in place.
void put_window(std::string& out, const SessionWindow& w) {
    out += w.main ? "main\n" : "window\n";
    if (w.geometry) {
        const SessionGeometry& g = *w.geometry;
        out += "geometry " + std::to_string(g.x) + " " + std::to_string(g.y) + " " +
               std::to_string(g.width) + " " + std::to_string(g.height) + "\n";
    }
    for (const auto& a : kAnalyses)
        if (a.choice == w.analysis) out += std::string("analysis ") + a.word + "\n";
    if (!w.line.empty()) out += "line " + quoted(w.line) + "\n";
    if (w.zoom) {
        const SessionZoom& z = *w.zoom;
        out += "zoom " + number(z.xlow) + " " + number(z.xhigh) + " " + number(z.ylow) + " " +
               number(z.yhigh) + "\n";
    }
    for (const SessionPaneZoom& p : w.pane_zooms)
        out += "pane_zoom " + std::to_string(p.pane) + " " + number(p.zoom.xlow) + " " +
               number(p.zoom.xhigh) + " " + number(p.zoom.ylow) + " " + number(p.zoom.yhigh) + "\n";
    if (w.cursors.a) out += "cursor a " + number(*w.cursors.a) + "\n";
    if (w.cursors.b) out += "cursor b " + number(*w.cursors.b) + "\n";
    // The index goes out only together with a file, so the -1 of an unbound window is not written;
    // the reader takes no negative index.
    if (!w.bound_file.empty())
        out += "bound " + quoted(w.bound_file) + " " + std::to_string(w.bound_index) + "\n";
}

// ---- Reading ------------------------------------------------------------------------------

// The words of one line: bare words split at blanks, quoted words with their escapes undone.
// False when a quote is left open or a quoted word runs into the next.
bool split(std::string_view line, std::vector<std::string>& words) {
    // i stays on the first character not yet consumed. Each round skips blanks, then takes one
    // word; a blank line gives no words and is still a success.
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        if (i >= line.size()) return true;
        std::string word;
        // A quote opens a quoted word only at the start of a word; inside a bare word it is an
        // ordinary character. The pair "" gives an empty word, which the callers have to expect.
        if (line[i] == '"') {
            bool closed = false;
            for (i++; i < line.size(); i++) {
                // Any escaped character stands for itself, so \n gives the letter n. A backslash
                // that ends the line is kept as it is, and the quote then counts as open.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[++i];
                } else if (line[i] == '"') {
                    closed = true;
                    i++;
                    break;
                } else {
                    word += line[i];
                }
            }
            // After the closing quote only a blank or the end of the line may follow: "a"b is
            // refused instead of being read as one or two words.
            if (!closed || (i < line.size() && line[i] != ' ' && line[i] != '\t')) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(std::move(word));
    }
}

// The whole word must be a finite number. Checking r.ptr against the end refuses 1.5x, from_chars
// itself refuses a leading plus sign, and isfinite keeps out inf and nan, which from_chars would
// accept.
bool read_double(const std::string& word, double* v) {
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, *v);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(*v);
}

// Overflow comes back as an error code and is refused, and so is 3.0, since parsing stops at the
// point before the end of the word.
bool read_int(const std::string& word, int* v) {
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, *v);
    return r.ec == std::errc() && r.ptr == end;
}

// Holds the state between lines: the result being filled and the window that attributes go to. The
// SessionRead must outlive it, as only a reference is kept.
class Reader {
  public:
    explicit Reader(SessionRead& out) : out_(out) {}

    void line(int number, std::string_view text) {
        number_ = number;
        std::vector<std::string> w;
        if (!split(text, w)) return refuse("a quote is not closed where it should be");
        // The empty check guards front(), because a line starting with "" has an empty first word;
        // such a line goes on to be refused as an unknown keyword.
        if (w.empty() || (!w[0].empty() && w[0].front() == '#')) return;
        const std::string& key = w[0];
        if (key == "file") return file(w);
        if (key == "style") return style(w);
        if (key == "main" || key == "window") return window(w);
        // These words are listed here and again in attribute, whose last case is taken without a
        // test. A new window attribute needs both places, or it would be read as a binding.
        if (key == "geometry" || key == "analysis" || key == "line" || key == "zoom" ||
            key == "pane_zoom" || key == "cursor" || key == "bound") {
            if (!current_) return refuse("'" + key + "' before any window");
            return attribute(w);
        }
        refuse("unknown keyword '" + key + "'");
    }

  private:
    void refuse(const std::string& why) {
        out_.errors.push_back("line " + std::to_string(number_) + ": " + why);
    }
    // n counts the keyword too, so count(w, 5) asks for four values. The handlers call it before
    // they index w, which keeps w[1] and later words in range.
    bool count(const std::vector<std::string>& w, std::size_t n) {
        if (w.size() == n) return true;
        refuse("'" + w[0] + "' takes " + std::to_string(n - 1) + " value(s)");
        return false;
    }

    void file(const std::vector<std::string>& w) {
        if (!count(w, 2)) return;
        if (w[1].empty()) return refuse("empty file name");
        if (out_.session.files.size() >= kMaxSessionFiles) return refuse("too many files");
        out_.session.files.push_back(w[1]);
    }
    void style(const std::vector<std::string>& w) {
        if (!count(w, 2)) return;
        if (w[1] != "modern" && w[1] != "classic") return refuse("style is modern or classic");
        // Assigning makes the optional set, so a session without a style line stays
        // distinguishable from one that says classic.
        out_.session.modern = w[1] == "modern";
    }
    void window(const std::vector<std::string>& w) {
        // Cleared before any check, so that the attributes after a refused window are refused too
        // instead of changing the window before it.
        current_ = nullptr;
        if (!count(w, 1)) return;
        const bool main = w[0] == "main";
        if (main && !out_.session.windows.empty()) return refuse("'main' must be the first window");
        if (out_.session.windows.size() >= kMaxSessionWindows) return refuse("too many windows");
        out_.session.windows.emplace_back();
        // Taken anew after each emplace_back, which may move the windows. Nothing else in the
        // class grows that vector, so the pointer holds until the next window line.
        current_ = &out_.session.windows.back();
        current_->main = main;
    }
    void attribute(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        if (key == "geometry") return geometry(w);
        if (key == "analysis") return analysis(w);
        if (key == "line") return plot_line(w);
        if (key == "zoom") return zoom(w);
        if (key == "pane_zoom") return pane_zoom(w);
        if (key == "cursor") return cursor(w);
        bound(w);
    }
    void geometry(const std::vector<std::string>& w) {
        // Parsed into a local and stored only when every value is good, so a bad line leaves an
        // earlier geometry untouched. x and y may be negative; width and height run from 1 to
        // 100000.
        SessionGeometry g;
        if (!count(w, 5)) return;
        if (!read_int(w[1], &g.x) || !read_int(w[2], &g.y) || !read_int(w[3], &g.width) ||
            !read_int(w[4], &g.height) || g.width <= 0 || g.height <= 0 || g.width > 100000 ||
            g.height > 100000)
            return refuse("bad geometry");
        current_->geometry = g;
    }
    void analysis(const std::vector<std::string>& w) {
        if (!count(w, 2)) return;
        for (const auto& a : kAnalyses)
            if (w[1] == a.word) {
                current_->analysis = a.choice;
                return;
            }
        refuse("unknown analysis '" + w[1] + "'");
    }
    void plot_line(const std::vector<std::string>& w) {
        if (!count(w, 2)) return;
        // Measured after the escapes are undone, so the backslashes in the file do not count
        // towards the limit.
        if (w[1].size() > kMaxCommandLine) return refuse("the line is too long");
        // Only plot commands: a session draws, it does not run what else a line might say.
        if (!line_is_plot_only(w[1])) return refuse("not a line of plot commands");
        current_->line = w[1];
    }
    // Four limits from w[first]: false when they are no numbers or no range.
    static bool limits(const std::vector<std::string>& w, std::size_t first, SessionZoom* z) {
        // Both ranges must be strictly rising: 0 1 5 5 is refused because the y range is empty.
        return read_double(w[first], &z->xlow) && read_double(w[first + 1], &z->xhigh) &&
               read_double(w[first + 2], &z->ylow) && read_double(w[first + 3], &z->yhigh) &&
               z->xlow < z->xhigh && z->ylow < z->yhigh;
    }
    void zoom(const std::vector<std::string>& w) {
        SessionZoom z;
        if (!count(w, 5)) return;
        if (!limits(w, 1, &z)) return refuse("bad zoom limits");
        current_->zoom = z;
    }
    void pane_zoom(const std::vector<std::string>& w) {
        SessionPaneZoom p;
        if (!count(w, 6)) return;
        // Panes run from 1 to 63; the first pane's limits come from the zoom keyword instead.
        if (!read_int(w[1], &p.pane) || p.pane < 1 || p.pane >= static_cast<int>(kMaxPanes) ||
            !limits(w, 2, &p.zoom))
            return refuse("bad pane zoom");
        if (current_->pane_zooms.size() >= kMaxPanes) return refuse("too many panes");
        // Entries are appended in file order, and a pane named twice gets two entries, unlike
        // zoom, where the last line wins.
        current_->pane_zooms.push_back(p);
    }
    void cursor(const std::vector<std::string>& w) {
        double x = 0;
        if (!count(w, 3)) return;
        if ((w[1] != "a" && w[1] != "b") || !read_double(w[2], &x)) return refuse("bad cursor");
        (w[1] == "a" ? current_->cursors.a : current_->cursors.b) = x;
    }
    void bound(const std::vector<std::string>& w) {
        int index = 0;
        if (!count(w, 3)) return;
        if (w[1].empty() || !read_int(w[2], &index) || index < 0) return refuse("bad plot binding");
        current_->bound_file = w[1];
        current_->bound_index = index;
    }

    SessionRead& out_;
    SessionWindow* current_ = nullptr;
    int number_ = 0;
};

}  // namespace

// Windows are written in the order given. The main window, if there is one, has to be first in the
// vector, or session_read refuses it along with its attributes.
std::string session_write(const SessionFile& session) {
    std::string out = std::string(kFirstLine) + "\n";
    for (const std::string& f : session.files) out += "file " + quoted(f) + "\n";
    if (session.modern) out += *session.modern ? "style modern\n" : "style classic\n";
    for (const SessionWindow& w : session.windows) put_window(out, w);
    return out;
}

SessionRead session_read(std::string_view text) {
    SessionRead out;
    // Tested before any line is cut, so an oversized text yields one message and an empty session.
    if (text.size() > kMaxSessionBytes) {
        out.errors.push_back("the file is larger than a session can be");
        return out;
    }
    Reader reader(out);
    int number = 0;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the rest of the text is the last line. A newline at the very end
        // leaves nothing behind it, so it adds no empty line to the count.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Done before the header is compared, so files with CRLF line ends are read as well.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank and comment lines are counted too, so the number in a message matches what an
        // editor shows.
        number++;
        if (first) {
            first = false;
            if (line != kFirstLine) {
                out.errors.push_back("line 1: not a session file");
                return out;
            }
            continue;
        }
        reader.line(number, line);
    }
    // Still true only when the text was empty and the loop never ran.
    if (first) out.errors.push_back("line 1: not a session file");
    return out;
}
