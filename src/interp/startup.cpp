#include "interp/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"

namespace {

// Where a setting's default comes from: a fixed text, or a directory setting read before it,
// a backslash and a fixed name.
enum class Base { Fixed, ExecDir, LibDir };

struct EnvRow {
    const char* variable;
    std::string EnvSettings::*field;
    Base base;
    const char* text;  // the fixed default, or the name after the directory
};

// In reading order: the two directories first, then the settings built from them.
// clang-format off
constexpr EnvRow kEnvironment[] = {
    {"KORVA_EXEC_DIR", &EnvSettings::exec_dir, Base::Fixed,   "e:\\korva3\\bin"},
    {"KORVA_LIB_DIR",  &EnvSettings::lib_dir,  Base::Fixed,   "e:\\korva3\\lib"},
    {"KORVA_NEWS",     &EnvSettings::news,     Base::LibDir,  "news"},
    {"KORVA_VXGCAP",   &EnvSettings::vxgcap,   Base::LibDir,  "vxgcap"},
    {"KORVA_HELP",     &EnvSettings::help,     Base::LibDir,  "helpdir"},
    {"KORVA_SCRIPTS",  &EnvSettings::scripts,  Base::LibDir,  "scripts"},
    {"KORVA_PATH",     &EnvSettings::path,     Base::ExecDir, "korva3"},
    {"KORVA_HOST",     &EnvSettings::host,     Base::Fixed,   ""},
    {"KORVA_BUGADDR",  &EnvSettings::bugaddr,  Base::Fixed,   ""},
    {"KORVA_EDITOR",   &EnvSettings::editor,   Base::Fixed,   "notepad.exe"},
};
// clang-format on

void read_environment(EnvSettings& env) {
    for (const EnvRow& row : kEnvironment) {
        if (const char* value = std::getenv(row.variable)) {
            env.*row.field = value;
            continue;
        }
        switch (row.base) {
            case Base::Fixed:
                env.*row.field = row.text;
                break;
            case Base::ExecDir:
                env.*row.field = env.exec_dir + "\\" + row.text;
                break;
            case Base::LibDir:
                env.*row.field = env.lib_dir + "\\" + row.text;
                break;
        }
    }
    // The variable's presence counts as true whatever its text, and so does its absence.
    env.ascii_rawfile = true;
}

// Never an errno of fopen: marks a file that exists but is not a regular file.
constexpr int kNotRegular = ENOEXEC;

// Opens a regular file. Opening a FIFO would wait for a writer and a device may never end, so
// the name is opened without waiting and looked at before anything is read.
std::FILE* open_file(const std::string& name, const char* mode) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegular;
    if (error != 0) {
        close(fd);
        errno = error;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

// The directory text of a sourcepath element.
std::optional<std::string> directory_text(const Variable& v) {
    switch (v.type) {
        case VAR_NUM:
            return string_printf("%d", v.number);
        case VAR_REAL:
            return string_printf("%lg", v.real);
        case VAR_STRING:
            return cp_trim_dquotes(v.string);
        default:
            return std::nullopt;
    }
}

void report_open_failure(Session& s, const std::string& name, int error) {
    out_fprintf(s, stderr, "%s: %s\n", name.c_str(), path_open_error(error));
}

// Whether a script line runs, and the text it runs.
std::optional<std::string_view> script_command(const std::string& line) {
    if (!line.empty() && line[0] == '*') {
        if (line.size() >= 2 && line[1] == '#') return std::string_view(line).substr(2);
        return std::nullopt;
    }
    if (string_prefix_nocase(".control", line) || string_prefix_nocase(".endc", line))
        return std::nullopt;
    return std::string_view(line);
}

}  // namespace

void cp_startup(Session& s) {
    s.cp.in_stream = stdin;
    s.cp.out_stream = stdout;
    s.cp.err_stream = stderr;
    read_environment(s.var.env);
    s.cp.program_name = kIdentity.name;
    s.cp.interactive = false;
    if (std::FILE* rc = open_file("korva.rc", "r")) {
        std::fclose(rc);
        cp_source(s, "korva.rc");
    } else if (errno == kNotRegular) {
        report_open_failure(s, "korva.rc", errno);
    }
    if (s.cp.device_start) s.cp.device_start(s);
}

std::FILE* path_open(Session& s, const std::string& name, const char* mode) {
    const std::vector<Variable>* dirs = nullptr;
    if (name.find('/') != std::string::npos || !cp_getvar(s, "sourcepath", VAR_LIST, &dirs))
        return open_file(name, mode);
    errno = ENOENT;
    for (const Variable& dir : *dirs) {
        std::optional<std::string> text = directory_text(dir);
        if (!text) continue;
        if (std::FILE* f = open_file(*text + "/" + name, mode)) return f;
    }
    return nullptr;
}

const char* path_open_error(int error) {
    return error == kNotRegular ? "not a regular file" : std::strerror(error);
}

void cp_source(Session& s, const std::string& file_name) {
    CpOutermostScope outermost(s);
    bool was_interactive = s.cp.interactive;
    s.cp.interactive = false;
    std::FILE* f = path_open(s, file_name, "r");
    if (!f) {
        // Nothing of the script ran: the interpreter is back to reading typed lines.
        report_open_failure(s, file_name, errno);
        s.cp.interactive = true;
        return;
    }
    bool read_ok = true;
    std::vector<Card> deck = deck_read(s, f, file_name, &read_ok);
    std::fclose(f);
    // A script read in part is not run: its missing end may hold what makes the rest safe.
    if (!read_ok || !cp_pushlevel(s)) {
        s.cp.interactive = was_interactive;
        return;
    }
    for (Card& card : deck) {
        if (s.cp.quit_done || cp_stopping(s)) break;  // the script said quit, or it stops
        // A continuation error is not shown for a script: its line runs unchanged.
        if (std::optional<std::string_view> command = script_command(card.line))
            cp_evloop(s, *command);
        card = Card();  // released once its line has run
    }
    cp_popcontrol(s);
    s.cp.interactive = was_interactive;
}

void cp_quit(Session& s) {
    s.cp.quit_done = true;
    if (s.cp.device_close) s.cp.device_close(s);
    out_printf(s, "%s-%s done\n", s.cp.program_name.c_str(), kIdentity.version);
}
