// State of the command lexer, the dispatcher and the control structures.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "interp/control.h"

struct Session;

struct CpState {
    std::FILE* in_stream = stdin;
    std::FILE* out_stream = stdout;
    std::FILE* err_stream = stderr;
    // Set for lines a user types; clear for script lines, "-c" lines and rawfile commands.
    // It decides whether "#" starts a comment and whether control-D runs the quit procedure.
    bool interactive = true;
    bool quit_done = false;  // the quit procedure has run
    std::string program_name = "marvik";
    // The secondary prompt of the line being read: the nesting prompt, or empty.
    std::string alt_prompt;
    // The control stack: levels[0..level] are in use, levels[level] is current.
    int level = 0;
    std::vector<ControlLevel> levels = std::vector<ControlLevel>(1);
    // Blocks and loop passes that may still run; negative means no limit. A harness that
    // must not hang (a fuzzer) sets it; when it runs out every running structure stops.
    long run_budget = -1;
    int run_depth = 0;  // doblock calls in progress
    // Set to stop the line that runs, from any thread (the window program's Stop): loops and
    // scripts end at their next command or pass. Cleared when the line given at the top level
    // is over, so it never stops the next one.
    std::atomic<bool> interrupt{false};
    // A script went past the stack limit: every script being run stops, back to the top level
    // (a chain of scripts that source each other would otherwise go on overflowing for ever).
    bool abandon_scripts = false;
    // The cd command may change the process's directory. A harness that must stay in its own
    // directory (a fuzzer, which removes what is in it after each run) clears it.
    bool cd_allowed = true;
    // The display device's start and end, run by cp_startup and the quit procedure. The
    // session fills them in: the interpreter itself knows no devices.
    void (*device_start)(Session& s) = nullptr;
    void (*device_close)(Session& s) = nullptr;
};
