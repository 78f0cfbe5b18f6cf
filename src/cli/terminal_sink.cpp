#include "cli/terminal_sink.h"

#include <cstdio>
#include <string>

#include "interp/startup.h"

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

void TerminalSink::show_listing(std::string_view text, bool /*leave_file*/) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain.push_back(text[i]);
    }
    write(stdout, plain);
}

std::optional<std::string> TerminalSink::prompt(std::string_view question,
                                                std::string_view /*previous*/) {
    std::fflush(stdout);
    write(stderr, question);
    write(stderr, " ");
    std::string line;
    if (!terminal_read_line(&line)) return std::nullopt;
    return line;
}

bool terminal_read_line(std::string* line) {
    line->clear();
    bool any = false;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        any = true;
        if (line->size() < kMaxScriptLineKept) line->push_back(static_cast<char>(c));
    }
    if (c == EOF && !any) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

std::optional<std::string> TerminalSink::input_line(std::string_view /*previous*/) {
    std::fflush(stdout);
    std::string line;
    if (!terminal_read_line(&line)) return std::nullopt;
    return line;
}

void TerminalSink::plain_stdout(std::string_view text) { write(stdout, text); }
