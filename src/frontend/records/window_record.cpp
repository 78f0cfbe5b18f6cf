#include "frontend/records/window_record.h"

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
    for (char c : plot_name) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        kind.push_back(c);
    }
    const AnalysisChoice all[] = {AnalysisChoice::Transient, AnalysisChoice::Ac,
                                  AnalysisChoice::Dc,        AnalysisChoice::PoleZero,
                                  AnalysisChoice::Noise,     AnalysisChoice::Distortion};
    for (AnalysisChoice c : all)
        if (kind == analysis_plot_name(c)) return c;
    return AnalysisChoice::Transient;
}

namespace {

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when the word at i (a whole name, in any case) is followed by blanks and "(".
bool call_at(std::string_view line, std::size_t i, std::string_view name) {
    if (i > 0 && is_name_char(line[i - 1])) return false;
    if (line.size() - i < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); k++)
        if (std::tolower(static_cast<unsigned char>(line[i + k])) != name[k]) return false;
    std::size_t j = i + name.size();
    while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) j++;
    return j < line.size() && line[j] == '(';
}

}  // namespace

bool line_calls_db_or_log(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); i++)
        if (call_at(line, i, "db") || call_at(line, i, "log")) return true;
    return false;
}

bool line_is_plot_only(const std::string& line) {
    // Commands are separated by ';' outside quotes; each must begin with the word "plot".
    bool any = false;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= line.size(); i++) {
        char c = i < line.size() ? line[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            if (i < line.size()) continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c != ';') continue;
        std::string_view cmd(line.data() + start, i - start);
        start = i + 1;
        std::size_t b = cmd.find_first_not_of(" \t");
        if (b == std::string_view::npos) continue;
        cmd.remove_prefix(b);
        if (cmd.substr(0, 4) != "plot" || (cmd.size() > 4 && is_name_char(cmd[4]))) return false;
        any = true;
    }
    return any;
}
