// Line editing for the terminal program when standard input is a terminal: arrow keys and the
// other editing keys of libedit, a history kept in ~/.marvik_history between runs, and Tab
// completion of command names, vector names and file names.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Session;

class LineEditor {
  public:
    // Binds the editor to standard input and output and loads the history file (none when
    // HOME is unset or empty).
    explicit LineEditor(Session& s);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // False when this build has no line editing or the editor could not be set up.
    bool ready() const;
    // One line without its line end, shown after the prompt; nothing at the end of the input.
    // A line that is not blank enters the history, and the history file is rewritten.
    std::optional<std::string> read_line(const std::string& prompt);

    // What Tab offers for the word ending at the cursor, given the line up to the cursor:
    // command names at a command's start, else vector names of the current plot and file
    // names; sorted, without duplicates.
    static std::vector<std::string> candidates(Session& s, const std::string& before_cursor,
                                               std::size_t word_start);

  private:
    struct Impl;
    Impl* impl_ = nullptr;
};
