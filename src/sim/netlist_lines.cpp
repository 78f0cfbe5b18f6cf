// The line layer of the netlist reader: physical lines to logical lines (comments dropped,
// continuations joined, includes spliced in) and logical lines to tokens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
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

namespace {

// The words of text as every card has them (see tokenize).
void plain_tokens(const Line& line, std::string_view s, std::vector<std::string>& out) {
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
            out.push_back(lower(std::string(s.substr(i, j - i + 1))));
            i = j;
        } else if (c == '}') {
            throw SimError{where(line.at) + "'}' without '{'"};
        } else if (c == '\'') {
            // 'expression' stands for {expression}.
            flush();
            size_t j = s.find('\'', i + 1);
            if (j == std::string_view::npos) throw SimError{where(line.at) + "missing closing '"};
            out.push_back("{" + lower(std::string(s.substr(i + 1, j - i - 1))) + "}");
            i = j;
        } else {
            // A plain word: up to the next separator, taken at once.
            size_t j = i;
            while (j < s.size() &&
                   std::string_view(" \t,\r\f\v()={}'").find(s[j]) == std::string_view::npos)
                ++j;
            cur.append(s.data() + i, j - i);
            i = j - 1;
        }
    }
    flush();
}

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// NAME = EXPRESSION pairs, the expressions free of blanks or not: each value runs up to the
// name of the next pair. Out come NAME, "=" and {EXPRESSION} words; text that holds no pair
// comes out as plain words.
void assignments(const Line& line, std::string_view s, std::vector<std::string>& out) {
    std::vector<std::pair<size_t, size_t>> pairs;  // where each name starts, where its '=' is
    int level = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'' || c == '"') {
            size_t j = s.find(c, i + 1);
            if (j == std::string_view::npos)
                throw SimError{where(line.at) + "missing closing " + c};
            i = j;
        } else if (c == '(' || c == '{') {
            ++level;
        } else if (c == ')' || c == '}') {
            if (c == '}' && level == 0) throw SimError{where(line.at) + "'}' without '{'"};
            level = std::max(0, level - 1);
        } else if (c == '=' && level == 0) {
            bool part =
                (i > 0 && std::strchr("<>!=", s[i - 1])) || (i + 1 < s.size() && s[i + 1] == '=');
            if (part) {
                if (i + 1 < s.size() && s[i + 1] == '=') ++i;
                continue;
            }
            size_t e = i;
            while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
            size_t b = e;
            while (b > 0 && name_char(s[b - 1])) --b;
            pairs.emplace_back(b, i);
        }
    }
    if (level > 0 && s.find('{') != std::string_view::npos)
        throw SimError{where(line.at) + "missing '}'"};
    if (pairs.empty()) {
        plain_tokens(line, s, out);
        return;
    }
    plain_tokens(line, s.substr(0, pairs[0].first), out);
    for (size_t k = 0; k < pairs.size(); ++k) {
        auto [b, eq] = pairs[k];
        std::string name = trim(s.substr(b, eq - b));
        if (!name.empty()) out.push_back(lower(name));
        out.emplace_back("=");
        size_t end = k + 1 < pairs.size() ? pairs[k + 1].first : s.size();
        std::string value = trim(s.substr(eq + 1, end - eq - 1));
        // Commas may separate the pairs, as blanks do.
        while (!value.empty() && value.back() == ',')
            value = trim(value.substr(0, value.size() - 1));
        if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"') &&
            value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        } else if (value.size() >= 2 && value[0] == '{') {
            // One {...} group stands for its inside; "{a}+{b}" stays as it is.
            int depth = 0;
            size_t close = 0;
            for (size_t j = 0; j < value.size() && !close; ++j) {
                if (value[j] == '{') ++depth;
                if (value[j] == '}' && --depth == 0) close = j;
            }
            if (close + 1 == value.size()) value = value.substr(1, value.size() - 2);
        }
        if (!trim(value).empty()) out.push_back("{" + lower(value) + "}");
    }
}

// Where the first n blank- or comma-separated words of s end.
size_t after_words(std::string_view s, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < s.size() && std::strchr(" \t,", s[i])) ++i;
        while (i < s.size() && !std::strchr(" \t,", s[i])) ++i;
    }
    return i;
}

}  // namespace

std::vector<std::string> tokenize(const Line& line) {
    std::vector<std::string> out;
    out.reserve(4);
    const std::string& s = line.text;
    const std::string head = first_word(s);
    if (head == ".func") {
        // The rest is "NAME(ARGS) [=] BODY", read by the card itself.
        out.push_back(head);
        std::string rest = trim(std::string_view(s).substr(head.size()));
        if (!rest.empty()) out.push_back(lower(rest));
        return out;
    }
    if (head == ".param") {
        out.push_back(head);
        assignments(line, std::string_view(s).substr(head.size()), out);
        return out;
    }
    if (head[0] == 'b') {
        // A behavioural source: name and two nodes, then V= or I= and an expression.
        size_t cut = after_words(s, 3);
        plain_tokens(line, std::string_view(s).substr(0, cut), out);
        assignments(line, std::string_view(s).substr(cut), out);
        return out;
    }
    plain_tokens(line, s, out);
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
