// The line layer of the netlist reader: physical lines to logical lines (comments dropped,
// continuations joined, includes spliced in) and logical lines to tokens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "sim/netlist_internal.h"

namespace korva::detail {
namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr size_t kMaxFileBytes = size_t{256} << 20;
// All files together: includes of includes may otherwise multiply one small file many times.
constexpr size_t kMaxTotalBytes = size_t{512} << 20;

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\f' || s[b] == '\v'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\f' ||
                     s[e - 1] == '\v' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name of an include card: the rest of the line, quotes removed.
std::string include_name(const std::string& text) {
    size_t sp = text.find_first_of(" \t");
    std::string rest = sp == std::string::npos ? std::string() : trim(text.substr(sp));
    if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') &&
        rest.back() == rest.front()) {
        rest = rest.substr(1, rest.size() - 2);
    }
    return rest;
}

std::string first_word(const std::string& text) {
    return lower(text.substr(0, text.find_first_of(" \t")));
}

bool is_include(const std::string& text) {
    std::string word = first_word(text);
    return word == ".include" || word == ".inc";
}

// The words of a line, split at blanks, quotes removed from each.
std::vector<std::string> plain_words(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i <= text.size(); ++i) {
        char ch = i < text.size() ? text[i] : ' ';
        if (ch == ' ' || ch == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else if (ch != '"' && ch != '\'') {
            cur += ch;
        }
    }
    return out;
}

// The text of a library with every line outside ".lib SECTION" ... ".endl" blanked, so that
// line numbers stay those of the file; empty when the section is missing.
std::string library_section(const std::string& text, const std::string& section) {
    std::string out;
    out.reserve(text.size());
    bool inside = false, found = false;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(std::string_view(text).substr(pos, end - pos));
        std::vector<std::string> w = plain_words(line);
        if (!inside && w.size() == 2 && lower(w[0]) == ".lib" && lower(w[1]) == section) {
            inside = found = true;
        } else if (inside && !w.empty() && lower(w[0]) == ".endl") {
            inside = false;
        } else if (inside) {
            out.append(text, pos, end - pos);
        }
        out += '\n';
        pos = end + 1;
    }
    return found ? out : std::string();
}

}  // namespace

std::string lines_lower(std::string s) { return lower(std::move(s)); }

void LineReader::add(Line& l, int depth) {
    if (l.text[0] == '.' && first_word(l.text) == ".lib") {
        // ".lib FILE SECTION" reads one section of a library. ".lib NAME" heads a section
        // (and ".endl" ends it) in a library read whole by .include: those lines just count.
        std::vector<std::string> w = plain_words(l.text);
        if (w.size() == 2) return;
        if (w.size() < 2) throw SimError{where(l.at) + "missing file name in '.lib'"};
        if (!allow_include) throw SimError{where(l.at) + "'.lib' is not allowed here"};
        if (depth >= kMaxIncludeDepth) {
            throw SimError{where(l.at) + "includes nested too deeply at '" + w[1] + "'"};
        }
        std::string file = w[1][0] == '/' ? w[1] : dir_of(l.at.file_name()) + w[1];
        std::string section = lower(w[2]);
        read_file(file, &l.at, depth + 1, &section);
        return;
    }
    if (l.text[0] == '.' && first_word(l.text) == ".endl") return;
    if (l.text[0] == '.' && is_include(l.text)) {
        std::string file = include_name(l.text);
        if (file.empty()) throw SimError{where(l.at) + "missing file name in '.include'"};
        if (!allow_include) throw SimError{where(l.at) + "'.include' is not allowed here"};
        if (depth >= kMaxIncludeDepth) {
            throw SimError{where(l.at) + "includes nested too deeply at '" + file + "'"};
        }
        if (file[0] != '/') file = dir_of(l.at.file_name()) + file;
        read_file(file, &l.at, depth + 1);
        return;
    }
    Card c{l.at, tokenize(l)};
    if (!c.tok.empty()) cards.push_back(std::move(c));
}

void LineReader::read_text(const std::string& text, const std::string& name, bool title_first,
                           int depth) {
    auto file = std::make_shared<const std::string>(name);
    Line pending;
    std::string raw;
    int number = 0;
    bool title_pending = title_first;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        raw.assign(text, pos, end - pos);
        pos = end + 1;
        ++number;
        if (title_pending) {
            title = trim(raw);
            title_pending = false;
            continue;
        }
        size_t semi = raw.find(';');
        if (semi != std::string::npos) raw.erase(semi);
        std::string line = trim(raw);
        if (line.empty() || line[0] == '*') continue;
        if (line[0] == '+') {
            if (pending.text.empty()) {
                throw SimError{where({file, number}) + "continuation line with nothing before it"};
            }
            pending.text += ' ';
            pending.text.append(line, 1);
            continue;
        }
        // A card is complete once the next one starts: only then may it name an include.
        if (!pending.text.empty()) add(pending, depth);
        // An included file ends at its own .end; the including file goes on.
        if (depth > 0 && line[0] == '.' && first_word(line) == ".end") return;
        pending.at = {file, number};
        pending.text = std::move(line);
    }
    if (!pending.text.empty()) add(pending, depth);
}

void LineReader::read_file(const std::string& path, const Origin* from, int depth,
                           const std::string* section) {
    std::string prefix = from ? where(*from) : std::string("Error: ");
    // Never blocking: a FIFO or a terminal given as a circuit would otherwise wait for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw SimError{prefix + "cannot open '" + path + "'"};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) throw SimError{prefix + "cannot read '" + path + "'"};
    if (!S_ISREG(st.st_mode)) throw SimError{prefix + "'" + path + "' is not a regular file"};
    FileId id{st.st_dev, st.st_ino};
    if (std::find(open.begin(), open.end(), id) != open.end()) {
        throw SimError{prefix + "'" + path + "' includes itself"};
    }
    if (std::find(inputs.begin(), inputs.end(), id) == inputs.end()) inputs.push_back(id);
    if (static_cast<size_t>(st.st_size) > kMaxFileBytes)
        throw SimError{prefix + "file '" + path + "' is too large"};
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SimError{prefix + "cannot read '" + path + "'"};
        if (n == 0) break;
        total_bytes += static_cast<size_t>(n);
        if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
            throw SimError{prefix + "file '" + path + "' is too large"};
        }
        if (total_bytes > kMaxTotalBytes) {
            throw SimError{prefix + "the circuit and its includes exceed " +
                           std::to_string(kMaxTotalBytes >> 20) + " MB of text"};
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    if (section) {
        text = library_section(text, *section);
        if (text.empty())
            throw SimError{prefix + "section '" + *section + "' not found in '" + path + "'"};
    }
    open.push_back(id);
    read_text(text, path, from == nullptr, depth);
    open.pop_back();
}

std::vector<std::string> tokenize(const Line& line) {
    std::vector<std::string> out;
    out.reserve(4);
    const std::string& s = line.text;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(lower(std::move(cur)));
        cur.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\f' || c == '\v') {
            flush();
        } else if (c == '(' || c == ')' || c == '=') {
            flush();
            out.emplace_back(1, c);
        } else if (c == '{') {
            flush();
            int level = 0;
            size_t j = i;
            for (; j < s.size(); ++j) {
                if (s[j] == '{') ++level;
                if (s[j] == '}' && --level == 0) break;
            }
            if (j >= s.size()) throw SimError{where(line.at) + "missing '}'"};
            out.push_back(lower(s.substr(i, j - i + 1)));
            i = j;
        } else if (c == '}') {
            throw SimError{where(line.at) + "'}' without '{'"};
        } else {
            // A plain word: up to the next separator, taken at once.
            size_t j = i;
            while (j < s.size() &&
                   std::string_view(" \t,\r\f\v()={}").find(s[j]) == std::string_view::npos)
                ++j;
            cur.append(s, i, j - i);
            i = j - 1;
        }
    }
    flush();
    return out;
}

std::string where(const Origin& at) {
    return "Error: " + at.file_name() + ":" + std::to_string(at.line) + ": ";
}

}  // namespace korva::detail

namespace korva {

const std::string& Origin::file_name() const {
    static const std::string kNone;
    return file ? *file : kNone;
}

}  // namespace korva
