/*
 * Formats text printf-style and hands it to the session's sink, keeping the matching counts, paint
 * flags, listing and last answer in s.out. Text for the standard streams passes through
 * show_report, which also judges whether the command failed. A listing gathers over several calls
 * and stays open until out_page is called with finish true. The sink and the flags may each be
 * null: the text is then dropped or the flags left alone, while the counters still move.
 */
#include "util/output.h"

#include <cstring>
#include <vector>

#include "session.h"

namespace {

// The form of a system error's report: the name of what failed and the system's text.
constexpr const char* kSystemErrorFormat = "%s: %s\n";

// The text of one report; a report that begins "Error" or "Syntax" marks the command failed,
// and so does a system error's report.
void show_report(Session& s, OutKind kind, const std::string& text, const char* format) {
    // The kind is not looked at, so text for the standard output that begins this way fails the
    // command too.
    if (text.compare(0, 5, "Error") == 0 || text.compare(0, 6, "Syntax") == 0) {
        out_command_failed(s);
        if (s.out.flags) s.out.flags->error_seen = true;
    } else if (kind == OutKind::Report && std::strcmp(format, kSystemErrorFormat) == 0) {
        // The formats are compared by content, so report_sim_error lands here as well, though its
        // text begins with the place.
        out_command_failed(s);
    }
    s.out.shown++;
    if (s.out.sink) s.out.sink->report(kind, text);
}

bool is_standard_stream(std::FILE* stream) {
    return stream == stdin || stream == stdout || stream == stderr;
}

}  // namespace

void out_command_failed(Session& s) {
    if (s.out.flags) s.out.flags->run_on_paint = false;
    s.out.failures++;
}

std::string string_vprintf(const char* format, std::va_list args) {
    char small[256];
    std::va_list copy;
    // The first vsnprintf uses up the list it is given, so it runs on a copy and leaves args for
    // the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminating NUL: 255 characters fit in small, while 256 need a second pass
    // into 257 bytes, cut back to 256 afterwards.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string string_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    return text;
}

int out_fprintf(Session& s, std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    if (is_standard_stream(stream)) {
        show_report(s, stream == stderr ? OutKind::Report : OutKind::Output, text, format);
    } else if (stream) {
        // Other streams get the bytes directly, with no sink, no count and no failure mark.
        std::fwrite(text.data(), 1, text.size(), stream);
    }
    return static_cast<int>(text.size());
}

int out_errorf(Session& s, std::FILE* /*stream*/, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    show_report(s, OutKind::Report, text, format);
    return static_cast<int>(text.size());
}

int out_printf(Session& s, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    s.out.shown++;
    if (s.out.sink) s.out.sink->message_box(text);
    return static_cast<int>(text.size());
}

void out_page(Session& s, std::string_view text, bool finish) {
    if (!s.out.listing_open) {
        // The command that makes a listing is not run again at the next paint.
        if (s.out.flags) s.out.flags->run_on_paint = false;
        s.out.listing_open = true;
        s.out.listing_streaming = false;
        s.out.listing.clear();
    }
    s.out.listing.append(text);
    s.out.shown++;
    if (!finish) {
        // Tested after the append, so a piece can exceed the limit: 65530 bytes held and 10 added
        // go out as one piece of 65540.
        if (s.out.listing.size() < kListingPiece) return;
        if (!s.out.listing_streaming && s.out.sink) s.out.sink->listing_begin(s.out.leave_file);
        s.out.listing_streaming = true;
        if (s.out.sink) s.out.sink->listing_part(s.out.listing);
        s.out.listing.clear();
        return;
    }
    // The listing is taken out and marked closed before the sink is called, so a call to out_page
    // from within the sink would start a new one.
    std::string listing = std::move(s.out.listing);
    s.out.listing.clear();
    s.out.listing_open = false;
    if (s.out.listing_streaming) {
        s.out.listing_streaming = false;
        if (s.out.sink) {
            if (!listing.empty()) s.out.sink->listing_part(listing);
            s.out.sink->listing_end();
        }
        return;
    }
    if (s.out.sink) s.out.sink->show_listing(listing, s.out.leave_file);
}

void out_pagef(Session& s, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = string_vprintf(format, args);
    va_end(args);
    if (text.size() > 4095) text.resize(4095);
    out_page(s, text, false);
}

std::string out_prompt(Session& s, std::string_view question) {
    std::optional<std::string> answer;
    if (s.out.sink) answer = s.out.sink->prompt(question, s.out.prompt_answer);
    if (answer) {
        if (answer->size() > 255) answer->resize(255);
        s.out.prompt_answer = *answer;
    } else {
        s.out.prompt_answer.clear();
    }
    // Set whether or not an answer came; failures is not raised.
    if (s.out.flags) *s.out.flags = PaintFlags{false, true};
    return s.out.prompt_answer;
}

std::optional<std::string> out_input_line(Session& s) {
    std::optional<std::string> line;
    if (s.out.sink) line = s.out.sink->input_line(s.out.prompt_answer);
    // At the end of input the remembered answer is kept, where out_prompt clears it, and the
    // caller can tell that end from an empty line.
    if (line) {
        if (line->size() > 255) line->resize(255);
        s.out.prompt_answer = *line;
    }
    if (s.out.flags) *s.out.flags = PaintFlags{false, true};
    return line;
}

int out_system(Session& s, std::string_view command) {
    std::string text = "\nSystem wants: " + std::string(command) + "\n";
    if (s.out.sink) s.out.sink->message_box(text);
    return 0;
}

void out_plain_stdout(Session& s, std::string_view text) {
    // Goes round show_report, so echoed text that begins "Error" does not fail the command.
    if (s.out.sink) s.out.sink->plain_stdout(text);
}

void report_sim_error(Session& s, int /*code*/, std::string_view place) {
    // A string_view need not end in a NUL, so %s is given a copy, which lives until the call
    // returns.
    out_errorf(s, s.cp.err_stream, "%s: %s\n", std::string(place).c_str(), "korva error");
}

void internal_error(Session& s, std::string_view text) {
    out_fprintf(s, stderr, "internal error:  %s\n", std::string(text).c_str());
}

void external_error(Session& s, std::string_view text) {
    out_fprintf(s, stderr, "external error:  %s\n", std::string(text).c_str());
}
