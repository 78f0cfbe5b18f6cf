// The command table: every command word of the language, with the handler each subsystem
// declares for it. It lives beside the session because it is where the subsystems meet: the
// interpreter dispatches through it without knowing the modules behind the handlers.
#include "analysis/fourier.h"
#include "analysis/spectrum.h"
#include "graphics/plot_command.h"
#include "interp/history.h"
#include "interp/interp.h"
#include "interp/shell_commands.h"
#include "interp/variables.h"
#include "vectors/measure.h"
#include "vectors/print_command.h"
#include "vectors/types.h"
#include "vectors/userfunc.h"
#include "vectors/vector_commands.h"

// clang-format off
const Command cp_coms[] = {
    {"let",        cmd_let,      false,  false,  0,  kAnyArgs,  cp_prompt_vector,    1,  "varname = expr : Assign vector variables."},
    {"define",     cmd_define,   false,  false,  0,  kAnyArgs,  nullptr,             1,  "[[func (args)] stuff] : Define a user-definable function."},
    {"set",        cmd_set,      false,  false,  0,  kAnyArgs,  cp_prompt_variable,  0,  "[option] [option = value] ... : Set a variable."},
    {"alias",      cmd_alias,    false,  false,  0,  kAnyArgs,  nullptr,             0,  "[[word] alias] : Define an alias."},
    {"deftype",    cmd_deftype,  false,  false,  3,  kAnyArgs,  nullptr,             0,  "spec name pat ... : Redefine vector and plot types.\n"},
    {"plot",       cmd_plot,     false,  false,  1,  kAnyArgs,  cp_prompt_variable,  1,  "expr ... [vs expr] [xl xlo xhi] [yl ylo yhi] : Plot things."},
    {"display",    cmd_display,  false,  false,  0,  kAnyArgs,  cp_prompt_nothing,   1,  ": Display vector status."},
    {"destroy",    cmd_destroy,  false,  false,  0,  kAnyArgs,  nullptr,             0,  "[plotname] ... : Throw away all the data in the plot."},
    {"setcirc",    nullptr,      false,  true,   0,  1,         nullptr,             0,  "[circuit name] : Change the current circuit."},
    {"write",      cmd_write,    false,  false,  0,  kAnyArgs,  nullptr,             2,  "file expr ... : Write data to a file."},
    {"tran",       nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.tran card args] : Do a transient analysis."},
    {"ac",         nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.ac card args] : Do an ac analysis."},
    {"dc",         nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.dc card args] : Do a dc analysis."},
    {"pz",         nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.pz card args] : Do a pole / zero analysis."},
    {"sens",       nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.ac card args] : Do a sensitivity analysis."},
    {"disto",      nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.disto card args] : Do an distortion analysis."},
    {"noise",      nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[.noise card args] : Do a noise analysis."},
    {"listing",    nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[logical] [physical] [deck] : Print the current circuit."},
    {"edit",       nullptr,      false,  true,   0,  1,         nullptr,             0,  "[filename] : Edit a korva deck and then load it in."},
    {"dump",       nullptr,      false,  true,   0,  0,         nullptr,             0,  ": Print a dump of the current circuit."},
    {"fourier",    cmd_fourier,  false,  false,  1,  kAnyArgs,  nullptr,             1,  "fund_freq vector ... : Do a fourier analysis of some data."},
    {"show",       nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "devspecs ... : parmspecs ... : Print out device parameters."},
    {"alter",      nullptr,      false,  true,   3,  kAnyArgs,  nullptr,             0,  "devspecs : parmname value : Alter device parameters."},
    {"resume",     nullptr,      false,  true,   0,  0,         nullptr,             0,  ": Continue after a stop."},
    {"state",      nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "(unimplemented) : Print the state of the circuit."},
    {"stop",       nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[stop args] : Set a breakpoint."},
    {"trace",      nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[all] [node ...] : Trace a node."},
    {"save",       nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[all] [node ...] : Save a korva output."},
    {"iplot",      nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[all] [node ...] : Incrementally plot a node."},
    {"status",     nullptr,      false,  true,   0,  0,         nullptr,             0,  ": Print the current breakpoints and traces."},
    {"delete",     nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  "[all] [break number ...] : Delete breakpoints and traces."},
    {"step",       nullptr,      false,  true,   0,  1,         nullptr,             0,  "[number] : Iterate number times, or one."},
    {"reset",      nullptr,      false,  true,   0,  0,         nullptr,             0,  ": Terminate a simulation after a breakpoint (formerly 'end')."},
    {"run",        nullptr,      false,  true,   0,  1,         nullptr,             0,  "[rawfile] : Run the simulation as specified in the input file."},
    {"version",    cmd_version,  false,  false,  0,  kAnyArgs,  nullptr,             0,  "[number] : Print the version number."},
    {"linearize",  nullptr,      false,  true,   0,  kAnyArgs,  nullptr,             0,  " [ vec ... ] : Convert plot into one with linear scale."},
    // The shell's and the measurements' commands, beyond the simulator's own set.
    {"print",      cmd_print,    false,  false,  1,  kAnyArgs,  cp_prompt_vector,    1,  "[col | line] expr ... : Print vector values."},
    {"meas",       cmd_meas,     false,  false,  3,  kAnyArgs,  nullptr,             2,  "[tran|ac|dc|noise|sp] name max|min|pp|avg|rms|integ|find|when|trig expr ... : Measure a value and store it."},
    {"spectrum",   cmd_spectrum, false,  false,  1,  kAnyArgs,  nullptr,             1,  "[rect|hann|bh] [db|linear] [from=t] [to=t] [points=n] [fund=f] vector ... : Keep the spectrum of some data as a new plot."},
    {"echo",       cmd_echo,     false,  false,  0,  kAnyArgs,  nullptr,             0,  "[-n] [stuff ...] : Print stuff."},
    {"help",       cmd_help,     false,  false,  0,  kAnyArgs,  nullptr,             1,  "[command ...] : Print the usage of commands."},
    {"unset",      cmd_unset,    false,  false,  1,  kAnyArgs,  nullptr,             1,  "varname ... : Unset a variable."},
    {"unalias",    cmd_unalias,  false,  false,  1,  kAnyArgs,  nullptr,             1,  "word ... : Undefine an alias."},
    {"source",     cmd_source,   false,  false,  1,  kAnyArgs,  nullptr,             0,  "file [arg ...] : Run a command script."},
    {"cd",         cmd_cd,       false,  false,  0,  1,         nullptr,             0,  "[directory] : Change the working directory."},
    {"quit",       cmd_quit,     false,  false,  0,  0,         nullptr,             0,  ": Quit the program."},
    {"exit",       cmd_quit,     false,  false,  0,  0,         nullptr,             0,  ": Quit the program."},
    {nullptr,      nullptr,      false,  false,  0,  0,         nullptr,             0,  nullptr},
};
// clang-format on
