// Reading a script into cards: lines of any length, .include files read in their place (never
// a file already being read, never deeper than kMaxIncludeDepth), "+" continuation lines.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "interp/startup.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

struct DeckReader {
    Session& s;
    int next_line = 1;
    std::vector<FileId> chain;  // the files being read, outermost first
    std::string name;           // of the script, for the reports
    int lines = 0;              // lines read from every file of the script
    bool failed = false;        // a file could not be read, or the script grew too long
};

std::optional<FileId> file_id(std::FILE* f) {
    struct stat info;
    int fd = fileno(f);
    if (fd < 0 || fstat(fd, &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// One line without its line end ("\n", or "\r\n" as a text-mode read would give), its first
// kMaxScriptLineKept characters kept and the rest passed over; false at the end of the file.
// *complete tells whether the line had its line end.
bool read_line(std::FILE* f, std::string* line, bool* complete) {
    line->clear();
    bool any = false;
    int c;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!line->empty() && line->back() == '\r') line->pop_back();
            *complete = true;
            return true;
        }
        if (line->size() < kMaxScriptLineKept) line->push_back(static_cast<char>(c));
    }
    *complete = false;
    return any;
}

void read_cards(DeckReader& r, std::FILE* f, const std::string& name, std::vector<Card>& out,
                int depth);

// Reads the file an .include line names in place of the line, between two comment cards.
void include_file(DeckReader& r, const std::string& line, std::vector<Card>& out, int depth) {
    Session& s = r.s;
    std::string_view rest = std::string_view(line).substr(8);
    std::optional<std::string> name = string_next_token(&rest);
    if (!name) {
        out_errorf(s, s.cp.err_stream, "Error: .include filename missing\n");
        return;
    }
    if (depth >= kMaxIncludeDepth) {
        out_errorf(s, s.cp.err_stream, "Error: .include %s: nested more than %d files deep\n",
                   name->c_str(), kMaxIncludeDepth);
        return;
    }
    std::FILE* f = path_open(s, *name, "r");
    if (!f) {
        out_fprintf(s, stderr, "%s: %s\n", name->c_str(), path_open_error(errno));
        return;
    }
    std::optional<FileId> id = file_id(f);
    for (const FileId& open : r.chain) {
        if (id && *id == open) {
            out_errorf(s, s.cp.err_stream, "Error: .include %s: file is already being read\n",
                       name->c_str());
            std::fclose(f);
            return;
        }
    }
    if (id) r.chain.push_back(*id);
    out.push_back(Card{r.next_line++, "*" + line.substr(1), "", {}});
    read_cards(r, f, *name, out, depth + 1);
    out.push_back(Card{r.next_line++, "*end of:" + line.substr(8), "", {}});
    if (id) r.chain.pop_back();
    std::fclose(f);
}

void read_cards(DeckReader& r, std::FILE* f, const std::string& name, std::vector<Card>& out,
                int depth) {
    std::string line;
    bool complete = true;
    while (!r.failed && read_line(f, &line, &complete)) {
        if (!line.empty() && line[0] == '@') break;  // an at-sign line ends the script
        if (++r.lines > kMaxScriptLines) {
            out_errorf(r.s, r.s.cp.err_stream,
                       "Error: %s: more than %d lines with the files it includes\n", r.name.c_str(),
                       kMaxScriptLines);
            r.failed = true;
            return;
        }
        if (!complete) out_errorf(r.s, r.s.cp.err_stream, "Warning: premature EOF\n");
        if (string_has_prefix(".include", line)) {
            include_file(r, line, out, depth);
            continue;
        }
        out.push_back(Card{r.next_line++, line, "", {}});
    }
    if (!r.failed && std::ferror(f)) {
        out_fprintf(r.s, stderr, "%s: %s\n", name.c_str(), std::strerror(errno ? errno : EIO));
        r.failed = true;
    }
}

bool breaks_chain(const std::string& line) { return line.empty() || line[0] == '*'; }

// Joins each "+" line to the most recent line from the second on that is neither empty nor
// a comment; one with no such line keeps its place and carries the error.
void join_continuations(std::vector<Card>& deck) {
    std::vector<Card> joined;
    joined.reserve(deck.size());
    std::size_t target = std::string::npos;
    for (std::size_t i = 0; i < deck.size(); i++) {
        Card& card = deck[i];
        if (i > 0 && !card.line.empty() && card.line[0] == '+') {
            if (target != std::string::npos) {
                Card& host = joined[target];
                host.line += ' ';
                host.line.append(card.line, 1);
                host.source_lines.push_back(std::move(card));
                continue;
            }
            card.error = "Illegal continuation card: ignored.";
        }
        joined.push_back(std::move(card));
        if (i > 0)
            target = breaks_chain(joined.back().line) ? std::string::npos : joined.size() - 1;
    }
    deck = std::move(joined);
}

}  // namespace

std::vector<Card> deck_read(Session& s, std::FILE* file, const std::string& name, bool* ok) {
    DeckReader reader{s, 1, {}, name.empty() ? "script" : name};
    if (std::optional<FileId> id = file_id(file)) reader.chain.push_back(*id);
    std::vector<Card> deck;
    errno = 0;
    read_cards(reader, file, name, deck, 0);
    if (ok) *ok = !reader.failed;
    if (reader.failed) return {};
    join_continuations(deck);
    return deck;
}
