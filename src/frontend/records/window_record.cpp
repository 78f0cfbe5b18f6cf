/*
 * Answers questions about a window's command line, rewrites its grid type, maps plot names to
 * analysis choices and back, and words the window's titles. The functions keep no state: what they
 * return depends on their arguments alone. line_commands() does the quote-aware splitting on which
 * line_is_plot_only() rests, and the two caption functions build on window_name() so that a window
 * is called the same everywhere.
 */
#include "frontend/records/window_record.h"

#include <algorithm>
#include <cctype>
#include <string_view>

const char* analysis_plot_name(AnalysisChoice choice) {
    switch (choice) {
        case AnalysisChoice::Noise:
            return "noise";
        case AnalysisChoice::Ac:
            return "ac";
        case AnalysisChoice::Dc:
            return "dc";
        case AnalysisChoice::PoleZero:
            return "pz";
        case AnalysisChoice::Distortion:
            return "dist";
        case AnalysisChoice::Transient:
            break;
    }
    return "tran";
}

AnalysisChoice analysis_choice_for_plot(const std::string& plot_name) {
    // The short name is the kind followed by its number (tran1, ac2, ...).
    std::string kind;
    // Takes the leading letters, so "tran12" gives "tran". The whole prefix must then equal a
    // name: "transfer1" matches none and falls back to Transient.
    for (char c : plot_name) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        kind.push_back(c);
    }
    const AnalysisChoice all[] = {AnalysisChoice::Transient, AnalysisChoice::Ac,
                                  AnalysisChoice::Dc,        AnalysisChoice::PoleZero,
                                  AnalysisChoice::Noise,     AnalysisChoice::Distortion};
    // Comparing through analysis_plot_name() keeps both directions of the mapping on one table; a
    // new choice must also be added to the array above to be found here.
    for (AnalysisChoice c : all)
        if (kind == analysis_plot_name(c)) return c;
    return AnalysisChoice::Transient;
}

namespace {

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when the word at i (a whole name, in any case) is followed by blanks and "(".
bool call_at(std::string_view line, std::size_t i, std::string_view name) {
    // A name character just before means i is inside a longer word, as at the "log" of "mylog(".
    if (i > 0 && is_name_char(line[i - 1])) return false;
    // Needs i to be at most line.size(), or the unsigned difference wraps. Only the line is
    // lowered below, so name must be given in lower case.
    if (line.size() - i < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); k++)
        if (std::tolower(static_cast<unsigned char>(line[i + k])) != name[k]) return false;
    std::size_t j = i + name.size();
    while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) j++;
    // "log10(" is no call of log: the scan stops at "1", which is neither a blank nor "(".
    return j < line.size() && line[j] == '(';
}

}  // namespace

bool line_calls_db_or_log(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); i++)
        if (call_at(line, i, "db") || call_at(line, i, "log")) return true;
    return false;
}

std::vector<std::string> line_commands(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= line.size(); i++) {
        // One step past the end acts as a ";", so the last command is stored by the same code as
        // the others.
        const char c = i < line.size() ? line[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            // At the end an unclosed quote falls through instead of continuing, so the text from
            // the last separator on is still kept as one command.
            if (i < line.size()) continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c != ';') continue;
        std::string_view cmd(line.data() + start, i - start);
        // Moved on before the blank test, so that a skipped empty command does not leak into the
        // next one.
        start = i + 1;
        const std::size_t b = cmd.find_first_not_of(" \t");
        if (b == std::string_view::npos) continue;
        const std::size_t e = cmd.find_last_not_of(" \t");
        out.emplace_back(cmd.substr(b, e - b + 1));
    }
    return out;
}

bool line_is_plot_command(const std::string& cmd) {
    // Expects a trimmed command, as line_commands() gives it. "plot" alone and "plot(" pass,
    // "plots" and "plot_2" do not; case counts.
    return cmd.compare(0, 4, "plot") == 0 && (cmd.size() == 4 || !is_name_char(cmd[4]));
}

bool line_is_plot_only(const std::string& line) {
    // Commands are separated by ';' outside quotes; each must begin with the word "plot".
    const std::vector<std::string> cmds = line_commands(line);
    // The empty test is needed because all_of is true for an empty range, and a blank line is no
    // plot line.
    return !cmds.empty() && std::all_of(cmds.begin(), cmds.end(), line_is_plot_command);
}

std::string line_with_grid(const std::string& line, const std::string& grid) {
    static const char* const kGrids[] = {"lingrid", "loglog", "xlog",  "ylog",
                                         "polar",   "smith",  "nogrid"};
    std::string out;
    std::string command;
    auto finish = [&] {
        // Each command of the line: its words without a grid keyword, then the grid.
        std::string kept;
        std::size_t i = 0;
        while (i < command.size()) {
            std::size_t b = command.find_first_not_of(" \t", i);
            if (b == std::string::npos) break;
            std::size_t e = command.find_first_of(" \t", b);
            if (e == std::string::npos) e = command.size();
            const std::string word = command.substr(b, e - b);
            bool is_grid = false;
            for (const char* g : kGrids) is_grid = is_grid || word == g;
            if (!is_grid) kept += (kept.empty() ? "" : " ") + word;
            i = e;
        }
        // With grid "loglog", "plot a xlog; plot b" becomes "plot a loglog; plot b loglog". A
        // command left without words is dropped, separator included, so no grid keyword stands
        // alone.
        if (!kept.empty()) out += (out.empty() ? "" : "; ") + kept + " " + grid;
        command.clear();
    };
    for (char c : line) {
        if (c == ';') {
            finish();
            continue;
        }
        command.push_back(c);
    }
    // The last command has no ";" after it and would be lost without this call.
    finish();
    return out;
}

std::string window_name(const WindowRecord& record) {
    return record.number <= 1 ? "main window" : "plot window " + std::to_string(record.number);
}

std::string dialog_title(const std::string& base, const WindowRecord& record) {
    return record.number <= 1 ? base : base + ": " + window_name(record);
}

std::string plot_window_caption(const WindowRecord& record) {
    return record.command.empty() ? window_name(record)
                                  : window_name(record) + ": " + record.command;
}
