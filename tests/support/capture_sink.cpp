/*
 * Every sink call appends one event to a single list, so the order across kinds is kept, and all()
 * later filters that list by kind. TestSession::run feeds lines to cp_evloop one at a time on the
 * same session, so state carries from line to line. The free functions below split command lines,
 * compare text with golden files and locate the shared test data.
 */
#include "support/capture_sink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interp/interp.h"

// Any kind other than Output is filed as Report.
void CaptureSink::report(OutKind kind, std::string_view text) {
    events.push_back({kind == OutKind::Output ? Event::Output : Event::Report, std::string(text)});
}

void CaptureSink::message_box(std::string_view text) {
    events.push_back({Event::Box, std::string(text)});
}

void CaptureSink::show_listing(std::string_view text, bool leave_file) {
    last_leave_file = leave_file;
    events.push_back({Event::Listing, std::string(text)});
}

// The question is recorded even when no answer is queued. A queued nullopt gives the caller the
// same result as an empty queue, but uses up its place.
std::optional<std::string> CaptureSink::prompt(std::string_view question, std::string_view) {
    events.push_back({Event::Prompt, std::string(question)});
    if (prompt_answers.empty()) return std::nullopt;
    std::optional<std::string> answer = prompt_answers.front();
    prompt_answers.pop_front();
    return answer;
}

void CaptureSink::plain_stdout(std::string_view text) {
    events.push_back({Event::Plain, std::string(text)});
}

std::string CaptureSink::all(Event::Kind kind) const {
    std::string text;
    for (const Event& e : events)
        if (e.kind == kind) text += e.text;
    return text;
}

void TestSession::run(std::initializer_list<const char*> lines) {
    for (const char* line : lines) cp_evloop(session, line);
}

// Runs of blanks yield no empty words: in "a  b" the second blank gives end == start == 2 and is
// skipped. Tabs stay inside words.
WordList split_words(const std::string& line) {
    WordList words;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) words.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string golden_compare(const std::string& name, const std::string& text) {
    std::filesystem::path path = std::filesystem::path(MARVIK_GOLDEN_DIR) / name;
    const char* update = std::getenv("MARVIK_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites; the early return means nothing is compared in that run.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "golden file " + path.string() + " is missing (run with MARVIK_UPDATE_GOLDEN=1)";
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string expected = buffer.str();
    if (expected == text) return "";
    std::istringstream a(expected), b(text);
    std::string la, lb;
    for (int line = 1;; line++) {
        bool ga = static_cast<bool>(std::getline(a, la));
        bool gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb) break;
        if (!ga || !gb || la != lb) {
            std::ostringstream d;
            d << name << ": first difference at line " << line
              << "\n- expected: " << (ga ? la : "<end>") << "\n+ actual:   " << (gb ? lb : "<end>");
            return d.str();
        }
    }
    // Reached when all lines match but the bytes differ, as with "a\n" against "a": getline yields
    // one line for both.
    return name + ": texts differ in line ends";
}

std::string testdata_dir() {
    std::filesystem::path dir = std::filesystem::path(MARVIK_TESTDATA_DIR) / "rawfiles";
    if (std::filesystem::is_directory(dir)) return dir.string();
    return "";
}

// CI counts as set even when its value is empty.
bool testdata_skip() { return testdata_dir().empty() && std::getenv("CI") == nullptr; }

std::string testdata_missing() {
    return "no shared test data: the folder " +
           std::filesystem::path(MARVIK_TESTDATA_DIR).lexically_normal().string() +
           "/rawfiles (../shared/testdata beside the repository) is absent";
}
