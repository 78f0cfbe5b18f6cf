// marvik: the terminal program. Runs the start-up sequence, loads the rawfiles named, then
// sources each -s script and runs each -c line in the order given; without either it reads
// command lines from standard input until its end.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/terminal_sink.h"
#include "graphics/device.h"
#include "interp/interp.h"
#include "interp/startup.h"
#include "session.h"
#include "util/memory.h"
#include "vectors/vectors.h"
#ifdef MARVIK_HAVE_QT
#include "frontend/picture_output.h"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: marvik [-c LINE]... [-s SCRIPT]... [-o FILE] [RAWFILE...]\n"
    "  -c LINE     run one command line\n"
    "  -s SCRIPT   source a command script\n"
    "  -o FILE     write the graph of every plot command to FILE (.png, .svg or .pdf)\n"
    "  --help      show this text\n"
    "  --version   show the program's version\n"
    "Without -c or -s, command lines are read from standard input.\n";

struct Action {
    bool is_script;
    std::string text;
};

struct Options {
    std::vector<Action> actions;
    std::vector<std::string> rawfiles;
    std::string picture;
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
                std::fprintf(stderr, "marvik: option %s needs an argument\n%s", arg.c_str(), kUsage);
                return 2;
            }
            std::string value = argv[++i];
            if (arg == "-o")
                options->picture = value;
            else
                options->actions.push_back({arg == "-s", value});
            continue;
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
// typed at a terminal are interactive; lines piped in are read as a script is. Control-D
// typed inside a line runs the quit procedure, which ends the reading.
void read_stdin(Session& s) {
    bool tty = isatty(STDIN_FILENO) != 0;
    std::string line;
    while (!s.cp.quit_done) {
        if (tty) {
            std::fputs(cp_prompt_text(s).c_str(), stdout);
            std::fflush(stdout);
        }
        line.clear();
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        if (c == EOF && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        s.cp.interactive = tty;
        cp_evloop(s, line);
        if (c == EOF) break;
    }
}

// Where -o sends the graphs: a picture writer handed to the display device as its surface.
class Pictures {
  public:
    // False (after a message) when no pictures can be written to the file.
    bool open(Session& s, const std::string& file) {
        if (file.empty()) return true;
#ifdef MARVIK_HAVE_QT
        std::string error;
        output_ = PictureOutput::open(file, &error);
        if (!output_) {
            std::fprintf(stderr, "marvik: %s\n", error.c_str());
            return false;
        }
        vxg_set_surface(s, output_->surface());
        session_ = &s;
        return true;
#else
        (void)s;
        std::fprintf(stderr, "marvik: this build writes no pictures (%s)\n", file.c_str());
        return false;
#endif
    }

    // The surface the graphs are drawn on; null when no pictures are written.
    FrameBuffer* surface() {
#ifdef MARVIK_HAVE_QT
        return output_ ? output_->surface() : nullptr;
#else
        return nullptr;
#endif
    }

    // Writes a picture still open and detaches the writer; false when a file failed.
    bool close() {
#ifdef MARVIK_HAVE_QT
        if (!output_) return true;
        output_->finish();
        vxg_set_surface(*session_, nullptr);
        for (const std::string& name : output_->failed())
            std::fprintf(stderr, "marvik: can't write the picture %s\n", name.c_str());
        bool ok = output_->failed().empty();
        output_.reset();
        return ok;
#else
        return true;
#endif
    }

  private:
#ifdef MARVIK_HAVE_QT
    std::unique_ptr<PictureOutput> output_;
    Session* session_ = nullptr;
#endif
};

}  // namespace

int main(int argc, char** argv) {
    mem_install_terminate_handler();
    Options options;
    int status = parse_options(argc, argv, &options);
    if (status >= 0) return status;

    Session session;
    TerminalSink sink;
    session.out.sink = &sink;
    Pictures pictures;
    if (!pictures.open(session, options.picture)) return 2;
    cp_startup(session);
    for (const std::string& file : options.rawfiles) db_load_file(session, file);
    for (const Action& action : options.actions) {
        if (session.cp.quit_done) break;  // a quit ends the program after its line
        if (action.is_script) {
            cp_source(session, action.text);
        } else {
            // A -c line is no terminal input: "#" starts a comment and a control-D in it
            // does not quit.
            session_run_line(session, {&session.gr.own_window, pictures.surface(), false, false},
                             action.text);
        }
    }
    if (options.actions.empty()) read_stdin(session);
    if (!session.cp.quit_done) cp_quit(session);
    bool pictures_ok = pictures.close();
    std::fflush(stdout);
    return session.out.failures > 0 || !pictures_ok ? 1 : 0;
}
