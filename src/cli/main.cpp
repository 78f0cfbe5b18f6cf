// marvik: the terminal program. Runs the start-up sequence, loads the rawfiles named, then
// sources each -s script and runs each -c line in the order given; without either it reads
// command lines from standard input until its end.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/leak_check.h"
#include "cli/line_editor.h"
#include "cli/pictures.h"
#include "cli/terminal_sink.h"
#include "graphics/device.h"
#include "interp/interp.h"
#include "interp/startup.h"
#include "marvik_usage.h"
#include "pictures/picture_output.h"
#include "rawfile/csv_write.h"
#include "session.h"
#include "util/load_progress.h"
#include "util/memory.h"
#include "util/output.h"
#include "util/safe_file.h"
#include "vectors/vectors.h"

namespace {

constexpr const char* kUsage = kMarvikUsage;

struct Action {
    bool is_script;
    std::string text;
};

struct Options {
    std::vector<Action> actions;
    std::vector<std::string> rawfiles;
    std::string picture;
    std::string picture_size;  // --size as given
    int picture_dpi = 0;
    // --csv: the file to write, the rawfile to read and the vectors to write.
    std::string csv_file;
    std::string csv_rawfile;
    std::vector<std::string> csv_vectors;
};

// Parses the command line; yields -1 to go on, else the exit status.
int parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs("marvik 3e2\n", stdout);
            return 0;
        }
        if (arg == "-c" || arg == "-s" || arg == "-o") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "marvik: option %s needs an argument\n%s", arg.c_str(),
                             kUsage);
                return 2;
            }
            std::string value = argv[++i];
            if (arg == "-o")
                options->picture = value;
            else
                options->actions.push_back({arg == "-s", value});
            continue;
        }
        if (arg == "--size" || arg == "--dpi") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "marvik: option %s needs an argument\n%s", arg.c_str(),
                             kUsage);
                return 2;
            }
            std::string value = argv[++i];
            if (arg == "--size") {
                options->picture_size = value;
                continue;
            }
            char* end = nullptr;
            long dpi = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || dpi < 1 || dpi > 10000) {
                std::fprintf(stderr, "marvik: the resolution must be from 1 to 10000 dpi: %s\n",
                             value.c_str());
                return 2;
            }
            options->picture_dpi = static_cast<int>(dpi);
            continue;
        }
        if (arg == "--csv") {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "marvik: option --csv needs a file and a rawfile\n%s", kUsage);
                return 2;
            }
            if (!options->actions.empty() || !options->rawfiles.empty() ||
                !options->picture.empty()) {
                std::fprintf(stderr, "marvik: option --csv goes alone\n%s", kUsage);
                return 2;
            }
            options->csv_file = argv[i + 1];
            options->csv_rawfile = argv[i + 2];
            // Everything after the rawfile names vectors, even words that begin with "-".
            for (int j = i + 3; j < argc; j++) options->csv_vectors.push_back(argv[j]);
            return -1;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "marvik: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        options->rawfiles.push_back(arg);
    }
    return -1;
}

// Reads command lines from standard input, showing the prompt when it is a terminal. Lines
// typed at a terminal are interactive (and edited with the line editor when this build has
// one); lines piped in are read as a script is. Control-D typed inside a line runs the quit
// procedure, which ends the reading.
void read_stdin(Session& s) {
    bool tty = isatty(STDIN_FILENO) != 0;
    if (tty) {
        LineEditor editor(s);
        if (editor.ready()) {
            while (!s.cp.quit_done) {
                std::optional<std::string> line = editor.read_line(cp_prompt_text(s));
                if (!line) break;
                s.cp.interactive = true;
                cp_evloop(s, *line);
            }
            return;
        }
    }
    std::string line;
    while (!s.cp.quit_done) {
        if (tty) {
            std::fputs(cp_prompt_text(s).c_str(), stdout);
            std::fflush(stdout);
        }
        if (!terminal_read_line(&line)) break;
        s.cp.interactive = tty;
        cp_evloop(s, line);
        if (std::feof(stdin)) break;
    }
    if (std::ferror(stdin)) {
        out_fprintf(s, stderr, "%s: %s\n", "standard input", std::strerror(EIO));
    }
}

// Without -o the graphs go nowhere; the first one says so, once a run.
class NoDisplay : public FrameBuffer {
  public:
    explicit NoDisplay(Session& s) : s_(s) {}
    bool select_mode(int) override { return true; }
    void enter_drawing() override {
        if (told_) return;
        told_ = true;
        out_errorf(s_, s_.cp.err_stream,
                   "Note: no display; use -o FILE to write pictures, or marvik32\n");
    }
    void set_color_slot(int) override {}
    void draw_line(int, int, int, int) override {}
    void draw_text(std::string_view, int, int) override {}
    void draw_arc(int, int, int, double, double) override {}

  private:
    Session& s_;
    bool told_ = false;
};

// Loads a rawfile named on the command line; one that gives no plot makes the run fail.
void load_rawfile(Session& s, const std::string& file) {
    std::size_t before = s.vec.plot_list.size();
    db_load_file(s, file);
    if (s.vec.plot_list.size() == before) out_command_failed(s);
}

// Standard output that could not take everything written to it fails the run.
bool stdout_ok(Session& s) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    int err = errno ? errno : EIO;
    std::fprintf(stderr, "marvik: can't write the standard output: %s\n", std::strerror(err));
    (void)s;
    return false;
}

// Points the display device where -o, --size and --dpi send the graphs (fallback without -o);
// false after a message when they cannot go there.
bool open_pictures(Session& s, const Options& options, Pictures& pictures, FrameBuffer* fallback) {
    PictureSize size;
    if (options.picture.empty()) {
        if (!options.picture_size.empty() || options.picture_dpi > 0) {
            std::fprintf(stderr, "marvik: --size and --dpi go with -o FILE\n%s", kUsage);
            return false;
        }
    } else {
        std::string error;
        size.dpi = options.picture_dpi;
        if (!options.picture_size.empty() &&
            !PictureOutput::parse_size(options.picture_size, &size, &error)) {
            std::fprintf(stderr, "marvik: %s\n", error.c_str());
            return false;
        }
    }
    return pictures.open(s, options.picture, size, fallback);
}

// True, with the message, when the output file is one of the inputs (the same file under any
// name): writing it would replace the data the run reads.
bool is_input(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (file_is_same(output, input)) {
            std::fprintf(stderr, "Error: %s is an input of this run\n", output.c_str());
            return true;
        }
    }
    return false;
}

// --csv: reads the rawfile and writes the vectors asked for; 0 when the file was written.
int export_csv(Session& s, const Options& options) {
    if (is_input(options.csv_file, {options.csv_rawfile})) return 1;
    cp_startup(s);
    std::size_t before = s.vec.plot_list.size();
    // Standard output may be where the text goes (--csv /dev/stdout): the plots are read
    // without their announcements.
    s.vec.reloading = true;
    db_load_file(s, options.csv_rawfile);
    s.vec.reloading = false;
    if (s.vec.plot_list.size() == before) return 1;
    return csv_write_names(s, options.csv_file, options.csv_vectors) == 0 ? 0 : 1;
}

// The exit status, the run ended once everything is written out. The session is left
// standing: giving a large data set back block by block takes longer than the rest of a short
// run, and the system takes it back whole. Builds that check for leaks return the status, so
// that the session is taken apart as usual.
int end_run(int status) {
    if (kLeakChecked) return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    mem_limit_thread_reserves();
    mem_install_terminate_handler();
    Options options;
    int status = parse_options(argc, argv, &options);
    if (status >= 0) return status;

    Session session;
    TerminalSink sink;
    session.out.sink = &sink;
    // A long load tells how far it has come on a terminal's standard error.
    ProgressLine progress(
        isatty(STDERR_FILENO) != 0,
        [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        },
        [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); });
    session.vec.load_progress = &progress;
    if (!options.csv_file.empty()) return export_csv(session, options);
    session.vec.name_loaded_plots = true;
    NoDisplay no_display(session);
    Pictures pictures;
    if (!options.picture.empty() && is_input(options.picture, options.rawfiles)) return 1;
    if (!open_pictures(session, options, pictures, &no_display)) return 2;
    cp_startup(session);
    for (const std::string& file : options.rawfiles) load_rawfile(session, file);
    for (const Action& action : options.actions) {
        if (session.cp.quit_done) break;  // a quit ends the program after its line
        if (action.is_script) {
            cp_source(session, action.text);
        } else {
            // A -c line is no terminal input: "#" starts a comment and a control-D in it
            // does not quit.
            FrameBuffer* surface = options.picture.empty() ? &no_display : pictures.surface();
            session_run_line(session, {&session.gr.own_window, surface, false, false}, action.text);
        }
    }
    if (options.actions.empty()) read_stdin(session);
    if (!session.cp.quit_done) cp_quit(session);
    bool pictures_ok = pictures.close();
    vxg_set_surface(session, nullptr);
    bool output_ok = stdout_ok(session);
    return end_run(session.out.failures > 0 || !pictures_ok || !output_ok ? 1 : 0);
}
