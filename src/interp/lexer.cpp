// The command-line lexer: splits one line into words, keeping a quote flag beside each
// character that was quoted, and enforces the word and line length limits.
#include <string>

#include "interp/interp.h"
#include "interp/startup.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr int kWordLimit = 511;  // characters a word may hold
constexpr int kLineLimit = 511;  // characters a line may hold
constexpr int kEndOfInput = -1;  // the byte 255
constexpr int kControlD = 4;
constexpr int kControlV = 22;
constexpr int kEscape = 27;

// One pass over one line. Reading a character counts it against the line limit and applies
// both limits; the end of the string reads as a line feed and is not a character of the line.
// Once the string is used up or the line limit cut it, every further read is a line feed.
class Lexer {
  public:
    Lexer(Session& s, std::string_view line) : s_(s), line_(line) { words_.reserve(8); }

    std::optional<WordList> run();

  private:
    int read_char();
    int next_char();
    void finish_word();
    void read_single_quoted();
    void read_double_quoted(char mark);
    bool stops_quotation(int c);
    std::optional<WordList> finish_line();
    std::optional<WordList> end_of_input();

    Session& s_;
    std::string_view line_;
    std::size_t pos_ = 0;
    int line_count_ = 0;   // characters of the line read so far
    bool at_end_ = false;  // the string is used up, or the line limit cut it
    int pending_ = 0;      // a character a quotation stopped at, for the main loop
    bool has_pending_ = false;
    Word word_;
    WordList words_;
};

int Lexer::read_char() {
    if (at_end_ || pos_ >= line_.size() || line_[pos_] == '\0') {
        at_end_ = true;
        return '\n';
    }
    int c = static_cast<signed char>(line_[pos_++]);
    if (c == kEscape) c = '[';
    if (c != kEndOfInput) line_count_++;
    if (static_cast<int>(word_.size()) >= kWordLimit) {
        out_errorf(s_, s_.cp.err_stream, "Warning: word too long.\n");
        c = ' ';
    }
    if (line_count_ >= kLineLimit) {
        out_errorf(s_, s_.cp.err_stream, "Warning: line too long.\n");
        at_end_ = true;
        c = '\n';
    }
    return c;
}

int Lexer::next_char() {
    if (!has_pending_) return read_char();
    has_pending_ = false;
    return pending_;
}

void Lexer::finish_word() {
    if (word_.empty()) return;
    words_.push_back(std::move(word_));
    word_ = Word();
}

// A line end or the end-of-input byte ends a quotation; the main loop then handles it.
bool Lexer::stops_quotation(int c) {
    if (c != '\n' && c != kEndOfInput) return false;
    pending_ = c;
    has_pending_ = true;
    return true;
}

// Characters up to the next single quote join the word quoted; the marks stay out of it.
void Lexer::read_single_quoted() {
    while (static_cast<int>(word_.size()) < kWordLimit) {
        int c = read_char();
        if (stops_quotation(c) || c == '\'') return;
        word_.push(static_cast<char>(c), true);
    }
}

// A double-quoted or backquoted text keeps its marks and its characters as they are, except
// that a backslash quotes the character after it. At 510 characters the mark closes the word.
void Lexer::read_double_quoted(char mark) {
    word_.push(mark);
    while (static_cast<int>(word_.size()) < kWordLimit - 1) {
        int c = read_char();
        bool escaped = false;
        if (c == '\\') {
            c = read_char();
            escaped = true;
        }
        if (stops_quotation(c)) return;
        word_.push(static_cast<char>(c), escaped);
        if (c == mark && !escaped) return;
    }
    word_.push(mark);
}

std::optional<WordList> Lexer::finish_line() {
    finish_word();
    if (words_.empty()) {
        Word null_word;
        null_word.null = true;
        words_.push_back(std::move(null_word));
    }
    return std::move(words_);
}

// The list as gathered when input ends: the finished words, then the node that the word
// being read would have filled, still null. A line cut off after some words therefore holds a
// null word, which the evaluation loop refuses instead of running half a line.
std::optional<WordList> Lexer::end_of_input() {
    if (!s_.cp.interactive) return std::nullopt;
    out_plain_stdout(s_, "quit\n");
    cp_quit(s_);
    Word current;
    current.null = true;
    words_.push_back(std::move(current));
    return std::move(words_);
}

std::optional<WordList> Lexer::run() {
    for (;;) {
        int c = next_char();
        if (c == '#' && line_count_ == 1 && !s_.cp.interactive) return std::nullopt;
        switch (c) {
            case ' ':
            case '\t':
                finish_word();
                break;
            case '\n':
                return finish_line();
            case '\'':
                read_single_quoted();
                break;
            case '"':
            case '`':
                read_double_quoted(static_cast<char>(c));
                break;
            case kControlD:
            case kEndOfInput:
                return end_of_input();
            case kControlV: {
                int q = read_char();
                if (q == '\n' && at_end_) return finish_line();
                word_.push(static_cast<char>(q), true);
                break;
            }
            default:
                word_.push(static_cast<char>(c));
                break;
        }
    }
}

}  // namespace

std::optional<WordList> cp_lexline(Session& s, std::string_view line) {
    Lexer lexer(s, line);
    return lexer.run();
}
