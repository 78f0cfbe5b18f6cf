/*
 * Sends a session's text to the standard streams and reads its answers from stdin. Each write is
 * flushed at once, and stdout is flushed before stderr is written or stdin read, so text appears
 * in the order it was made. A long listing goes through listing_begin, its listing_part calls and
 * listing_end, with held_cr_ carrying a possibly split line end between pieces.
 */
#include "cli/terminal_sink.h"

#include <cstdio>
#include <string>

namespace {

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

void TerminalSink::report(OutKind kind, std::string_view text) {
    if (kind == OutKind::Output) {
        write(stdout, text);
    } else {
        std::fflush(stdout);
        write(stderr, text);
    }
}

void TerminalSink::message_box(std::string_view text) {
    std::fflush(stdout);
    write(stderr, text);
    if (!text.empty() && text.back() != '\n') write(stderr, "\n");
}

namespace {

// The text with its "\r\n" line ends as plain line ends.
std::string plain_lines(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++) {
        // A "\r" with no "\n" after it is kept, even as the last character.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain.push_back(text[i]);
    }
    return plain;
}

}  // namespace

void TerminalSink::show_listing(std::string_view text, bool /*leave_file*/) {
    write(stdout, plain_lines(text));
}

void TerminalSink::listing_begin(bool /*leave_file*/) { held_cr_ = false; }

void TerminalSink::listing_part(std::string_view text) {
    std::string plain;
    // The held "\r" is dropped when "\n" follows: "a\r" then "\nb" prints "a\nb", but "a\r" then
    // "b" keeps it. This must precede the update of held_cr_.
    if (held_cr_ && (text.empty() || text[0] != '\n')) plain.push_back('\r');
    held_cr_ = !text.empty() && text.back() == '\r';
    if (held_cr_) text.remove_suffix(1);
    plain += plain_lines(text);
    write(stdout, plain);
}

void TerminalSink::listing_end() {
    // No "\n" can follow now, so the held "\r" stands alone and is printed.
    if (held_cr_) write(stdout, "\r");
    held_cr_ = false;
}

std::optional<std::string> TerminalSink::prompt(std::string_view question,
                                                std::string_view /*previous*/) {
    std::fflush(stdout);
    write(stderr, question);
    write(stderr, " ");
    std::string line;
    // An int keeps EOF distinct from every byte value.
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::optional<std::string> TerminalSink::input_line(std::string_view /*previous*/) {
    std::fflush(stdout);
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without "\n" is still returned; an empty line gives "", not nullopt.
    if (c == EOF && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void TerminalSink::plain_stdout(std::string_view text) { write(stdout, text); }
