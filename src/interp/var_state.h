// State of the shell variables, the option flags that setting them switches, and the
// environment settings read at start-up. Owns the user's variable list.
#pragma once

#include <string>
#include <vector>

#include "interp/variables.h"

// The debug classes the `debug` option switches; cshpar is VarState::cp_debug.
struct DebugClasses {
    bool siminterface = false;
    bool parser = false;
    bool eval = false;
    bool vecdb = false;
    bool graf = false;
    bool ginterface = false;
    bool control = false;
    bool async = false;
};

// The environment settings of start-up; defaults apply where the variable is absent.
struct EnvSettings {
    std::string exec_dir;       // KORVA_EXEC_DIR
    std::string lib_dir;        // KORVA_LIB_DIR
    std::string news;           // KORVA_NEWS
    std::string vxgcap;         // KORVA_VXGCAP
    std::string help;           // KORVA_HELP
    std::string scripts;        // KORVA_SCRIPTS
    std::string path;           // KORVA_PATH
    std::string host;           // KORVA_HOST
    std::string bugaddr;        // KORVA_BUGADDR
    std::string editor;         // KORVA_EDITOR
    bool ascii_rawfile = true;  // KORVA_ASCIIRAWFILE: the write command writes text rawfiles
};

struct VarState {
    // The user's variables, newest first; names are unique.
    std::vector<Variable> variables;

    // Interpreter switches set by cp_vset and cleared by cp_remvar.
    bool noglob = false;     // no file-name pattern expansion
    bool nonomatch = false;  // a pattern that matches nothing stays as it is
    bool noclobber = false;  // no overwriting of existing files
    bool cp_debug = false;   // interpreter debug messages (class cshpar)
    std::string prompt;      // the prompt text; empty means the default "-> "

    // Options applied by cp_usrset.
    DebugClasses debug;
    std::string rawfile = "rawkorva.raw";  // default file name of the write command
    bool nopage = false;
    bool strictnumparse = false;  // numbers need a "_" before their unit letters
    int rawfileprec = -1;         // digits of text rawfile values; -1 is the writer's default
    int numdgt = -1;              // digits of printed numbers; -1 is the default
    bool unixcom = false;         // unknown commands go to the system-command hook
    bool units_degrees = false;   // angles in degrees instead of radians

    EnvSettings env;
};
