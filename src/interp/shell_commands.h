// The shell's own commands beside the data commands: echo, help, unset, unalias, source, cd,
// and quit (also named exit). Each works on the interpreter's state only.
#pragma once

#include "util/wordlist.h"

struct Session;

// Writes the words joined by blanks on the output stream; "-n" first leaves off the line end.
void cmd_echo(Session& s, const WordList& args);
// The usage texts: of every command as a listing, or of the commands named.
void cmd_help(Session& s, const WordList& args);
// Removes the shell variables named (nothing for a name that is not set).
void cmd_unset(Session& s, const WordList& args);
// Removes the aliases named (nothing for a name that is no alias).
void cmd_unalias(Session& s, const WordList& args);
// Runs a command script; words after the file name become argc and argv.
void cmd_source(Session& s, const WordList& args);
// Changes the working directory: to the one named, else to $HOME.
void cmd_cd(Session& s, const WordList& args);
// Ends the program: the front end's own way when it has one, else the quit procedure now,
// after which nothing more of the line, script or loop runs.
void cmd_quit(Session& s, const WordList& args);
