/*
 * Carries out the interpreter's built-in commands, whose handlers share the signature that rows of
 * the command table expect. Each takes its words from args and acts on the session: variables,
 * aliases, scripts, output or the quit state. Help and quit first offer the request to the front
 * end's sink, if there is one, and do their own work only when it declines. Errors are reported as
 * text, since the handlers return nothing.
 */
#include "interp/shell_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/interp.h"
#include "interp/startup.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"

namespace {

// One line of help: the command word, its usage text (without the line end one of them
// carries) and the mark of a command that only the simulator carries out.
std::string usage_line(const Command& c) {
    std::string usage = c.usage ? c.usage : "";
    while (!usage.empty() && (usage.back() == '\n' || usage.back() == ' ')) usage.pop_back();
    // An empty usage gives npos here, so the erase covers the whole (empty) text.
    std::size_t lead = usage.find_first_not_of(' ');
    usage.erase(0, lead == std::string::npos ? usage.size() : lead);
    return string_printf("%-10s %s%s", c.name, usage.c_str(), c.korva_only ? " (korva only)" : "");
}

}  // namespace

void cmd_echo(Session& s, const WordList& args) {
    bool newline = true;
    std::size_t first = 0;
    if (!args.empty() && args[0].text == "-n") {
        newline = false;
        first = 1;
    }
    std::string text;
    for (std::size_t i = first; i < args.size(); i++) {
        if (i > first) text += ' ';
        text += args[i].text;
    }
    if (newline) text += '\n';
    // A lone "-n" leaves nothing to write. Passing the text through "%s" keeps percent signs in
    // the words literal.
    if (!text.empty()) out_fprintf(s, s.cp.out_stream, "%s", text.c_str());
}

void cmd_help(Session& s, const WordList& args) {
    // The sink sees only the first word, or an empty text for a plain help.
    if (s.out.sink && s.out.sink->help_requested(args.empty() ? "" : args[0].text)) return;
    if (args.empty()) {
        for (const Command* c = cp_coms; c->name; c++) out_page(s, usage_line(*c) + "\r\n", false);
        // Ends the paged listing, as the listing of variables does.
        out_page(s, "", true);
        return;
    }
    for (const Word& w : args) {
        if (const Command* c = cp_find_command(w.text))
            out_fprintf(s, s.cp.out_stream, "%s\n", usage_line(*c).c_str());
        else
            out_errorf(s, s.cp.err_stream, "Error: no such command as %s.\n", w.text.c_str());
    }
}

void cmd_unset(Session& s, const WordList& args) {
    for (const Word& w : args) cp_remvar(s, cp_trim_dquotes(w.text));
}

void cmd_unalias(Session& s, const WordList& args) {
    for (const Word& w : args) {
        auto& aliases = s.hist.aliases;
        aliases.erase(std::remove_if(aliases.begin(), aliases.end(),
                                     [&](const Alias& a) { return a.name == w.text; }),
                      aliases.end());
    }
}

// Needs at least one word, as both branches read args[0]. With "f a b", f is the script and the
// list {a, b} goes along as its arguments.
void cmd_source(Session& s, const WordList& args) {
    if (args.size() == 1)
        cp_source(s, args[0].text);
    else
        cp_source_args(s, args[0].text, WordList(args.begin() + 1, args.end()));
}

void cmd_cd(Session& s, const WordList& args) {
    if (!s.cp.cd_allowed) {
        out_errorf(s, s.cp.err_stream, "Error: cd: the directory may not change here\n");
        return;
    }
    std::string dir;
    if (!args.empty()) {
        dir = args[0].text;
    } else if (const char* home = std::getenv("HOME")) {
        dir = home;
    } else {
        out_errorf(s, s.cp.err_stream, "Error: no home directory\n");
        return;
    }
    if (chdir(dir.c_str()) != 0) {
        out_fprintf(s, stderr, "%s: %s\n", dir.c_str(), std::strerror(errno));
        out_command_failed(s);
    }
}

void cmd_quit(Session& s, const WordList&) {
    // When the sink takes the request, quit_done is not set here; otherwise cp_quit sets it, which
    // stops cp_source before its next script line.
    if (s.out.sink && s.out.sink->quit_requested()) return;
    cp_quit(s);
}
