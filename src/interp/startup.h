// Start-up and command scripts: the environment settings, the start-up script, finding,
// reading and running scripts, and the quit procedure.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "util/wordlist.h"

struct Session;

// One line of a script. A line continued by "+" lines holds them in source_lines.
struct Card {
    int line_number = 0;
    std::string line;   // the text without its line end
    std::string error;  // a message attached to the line; empty when none
    std::vector<Card> source_lines;
};

// How deeply .include lines may nest below the file being read.
constexpr int kMaxIncludeDepth = 64;

// The start-up sequence: streams, environment settings, identity, "korva.rc".
void cp_startup(Session& s);
// Runs the file (found with path_open) as a command script in a control level of its own.
void cp_source(Session& s, const std::string& file_name);
// Runs the file as cp_source does with the shell variables argc and argv set to the number and
// the list of the argument words; the caller's argc and argv are put back afterwards.
void cp_source_args(Session& s, const std::string& file_name, const WordList& args);
// Opens the file, searching the sourcepath directories for a name without "/"; null when it
// cannot be opened (errno tells why). A directory is never opened.
std::FILE* path_open(Session& s, const std::string& name, const char* mode);
// The cards of a script: .include lines replaced by the files they name, "+" lines joined
// to the line they continue.
std::vector<Card> deck_read(Session& s, std::FILE* file);
// Stops the graphics and shows "NAME-VERSION done"; the front end ends the program.
void cp_quit(Session& s);
