// Results of any size through the terminal program: the time and peak resident memory of
// `marvik FILE -c 'plot ...' -o out.png` on generated binary rawfiles of 10,000,000 and
// 100,000,000 points, of a 539-vector file of 1,000,000 points with two of them plotted, and of a
// 2 GB text rawfile of 10 vectors, side by side with another build given as the peer. With --huge
// it also opens a 32 GB file of 8 vectors and plots three of them one after the other (the disk
// must have room for it). Every file is generated here and removed afterwards.
//
//   big_file_bench [--ours PATH] [--peer PATH/TO/marvik] [--huge | --only-huge | --only-text]
//                  [DIR]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "big_rawfile.h"

extern char** environ;

namespace {

struct Run {
    double seconds = -1;
    double peak_mb = -1;
    int status = -1;
};

// Runs the program with its output thrown away; its time and peak resident memory.
Run measure(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    Run r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double free_gb(const std::string& dir) {
    struct statvfs st {};
    if (statvfs(dir.c_str(), &st) != 0) return 0;
    return static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize) / 1e9;
}

// Drops the file's pages from the cache where the system lets us, so a run reads from disk
// as a first look at a file would; only a hint.
void forget_pages(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Writes the file in a child process: the peak resident memory a spawned program reports
// includes the peak of the process it was spawned from, which must stay small.
bool generate(const std::string& file, std::uint64_t points, int vectors, bool text) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const bool ok = text ? bench::write_big_text_rawfile(file, points, vectors)
                             : bench::write_big_rawfile(file, points, vectors);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Case {
    const char* name;
    std::uint64_t points;
    int vectors;
    std::vector<std::string> commands;  // each given with -c
    double held_mb;                     // the values the commands need held
    bool text = false;                  // a text section (about 23 bytes a value)
};

void run_case(const Case& c, const std::string& dir, const std::string& ours,
              const std::string& peer, bool cold) {
    const std::string file = dir + "/big_file_bench.raw";
    const double file_gb = static_cast<double>(c.points) * c.vectors * (c.text ? 23 : 8) / 1e9;
    // A case that writes the plot again needs room for the copy too.
    const bool writes = c.commands.size() == 1 && c.commands[0].find("@OUT@") != std::string::npos;
    if (free_gb(dir) < file_gb * (writes ? 2 : 1) + 10) {
        std::printf("%-34s skipped: %.1f GB free in %s, %.1f GB needed\n", c.name, free_gb(dir),
                    dir.c_str(), file_gb + 10);
        return;
    }
    if (!generate(file, c.points, c.vectors, c.text)) {
        std::printf("%-34s could not write %s\n", c.name, file.c_str());
        std::remove(file.c_str());
        return;
    }
    for (const std::string* program : {&ours, &peer}) {
        if (program->empty()) continue;
        std::vector<std::string> args = {*program, file};
        const std::string out = dir + "/big_file_bench_out.raw";
        for (std::string cmd : c.commands) {
            if (const std::size_t at = cmd.find("@OUT@"); at != std::string::npos)
                cmd.replace(at, 5, out);
            args.insert(args.end(), {"-c", cmd});
        }
        args.insert(args.end(), {"-o", dir + "/big_file_bench.png"});
        if (cold)
            forget_pages(file);
        else
            measure(args);  // a first run brings the file into the page cache
        const Run r = measure(args);
        std::remove(out.c_str());
        std::printf("%-34s %-5s %8.2f s %9.0f MB peak (%.2f x the %.0f MB held + ...) status %d\n",
                    c.name, program == &ours ? "ours" : "peer", r.seconds, r.peak_mb,
                    c.held_mb > 0 ? r.peak_mb / c.held_mb : 0.0, c.held_mb, r.status);
        std::fflush(stdout);
    }
    std::remove(file.c_str());
    std::remove((dir + "/big_file_bench.png").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string ours = "./marvik", peer, dir = "/tmp";
    bool huge = false, only_huge = false, only_text = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--peer") && i + 1 < argc)
            peer = argv[++i];
        else if (!std::strcmp(argv[i], "--ours") && i + 1 < argc)
            ours = argv[++i];
        else if (!std::strcmp(argv[i], "--huge"))
            huge = true;
        else if (!std::strcmp(argv[i], "--only-huge"))
            huge = only_huge = true;
        else if (!std::strcmp(argv[i], "--only-text"))
            only_text = true;
        else
            dir = argv[i];
    }
    const double mb = 1e6 / (1 << 20);
    const std::vector<Case> cases = {
        {"10,000,000 points, plot v(1)", 10000000, 2, {"plot v(1)"}, 160 * mb},
        {"100,000,000 points, plot v(1)", 100000000, 2, {"plot v(1)"}, 1600 * mb},
        {"539 vectors x 1,000,000, plot 2", 1000000, 539, {"plot v(1) v(2)"}, 24 * mb},
        // The whole plot written again: its vectors are read from the file a block of points
        // at a time, none of them made: the figure is against one vector's 8 MB.
        {"539 vectors x 1,000,000, write", 1000000, 539, {"write @OUT@"}, 8 * mb},
    };
    // Every vector of a text section is read at load: all ten are held.
    const Case text{"2 GB text, 10 vectors, plot v(1)", 8500000, 10, {"plot v(1)"}, 680 * mb, true};
    if (!only_huge && !only_text)
        for (const Case& c : cases) run_case(c, dir, ours, peer, false);
    if (!only_huge) run_case(text, dir, ours, peer, false);
    if (huge) {
        // 500,000,000 points of 8 vectors: 32 GB, 4 GB a vector.
        const Case c{"32 GB, plot v(1), v(2), v(3)",
                     500000000,
                     8,
                     {"plot v(1)", "plot v(2)", "plot v(3)"},
                     8000 * mb};
        run_case(c, dir, ours, "", true);
    }
    return 0;
}
