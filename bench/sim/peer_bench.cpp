// korva32 beside gnucap on the same netlists, each as a program of its own: a 100,000-node RC
// ladder over 1,000 transient steps (wall time and peak resident memory; korva32 writes every
// node to its rawfile, gnucap prints one), a 10,000-node ladder's operating point, and a sweep
// of 64 steps of a 1,000-node ladder transient on every core against the same steps one at a
// time. gnucap is left out when it is not installed; a run over its time limit is stopped.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bench_timing.h"
#include "sim/simulate.h"

extern char** environ;

namespace {

struct Run {
    double seconds = -1;  // -1: did not run; a run stopped at its limit reports the limit
    double mb = 0;        // peak resident set
    bool stopped = false;
    int status = -1;
};

// Starts the program with its output to /dev/null (no shell), waits at most limit seconds.
Run spawn(const std::vector<std::string>& args, double limit) {
    Run r;
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    double t0 = bench::now_ms();
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return r;
    int st = 0;
    rusage ru{};
    for (;;) {
        pid_t w = wait4(pid, &st, WNOHANG, &ru);
        if (w == pid) break;
        if (bench::now_ms() - t0 > limit * 1e3) {
            kill(pid, SIGKILL);
            wait4(pid, &st, 0, &ru);
            r.stopped = true;
            break;
        }
        usleep(2000);
    }
    r.seconds = (bench::now_ms() - t0) / 1e3;
    r.mb = ru.ru_maxrss / 1024.0;
    r.status = st;
    return r;
}

std::string ladder(int nodes, const std::string& cards) {
    std::string s = "rc ladder\nV1 n0 0 DC 1 PULSE(0 1 0 1n 1n 1 2)\n";
    s.reserve(static_cast<size_t>(nodes) * 40);
    for (int k = 1; k <= nodes; ++k) {
        std::string a = "n" + std::to_string(k - 1), b = "n" + std::to_string(k);
        s += "R" + std::to_string(k) + " " + a + " " + b + " 1k\n";
        s += "C" + std::to_string(k) + " " + b + " 0 1p\n";
    }
    return s + cards + ".end\n";
}

std::string put(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void row(const char* what, const Run& r, const char* target) {
    if (r.seconds < 0) {
        std::printf("  %-10s %-44s not run\n", "", what);
        return;
    }
    std::printf("  %-55s %8.3f s%s %7.1f MB  %s\n", what, r.seconds, r.stopped ? "+" : " ", r.mb,
                target);
}

double sweep_seconds(const std::string& circuit, const std::string& result, unsigned threads) {
    korva::SimRequest req;
    req.circuit = circuit;
    req.result = result;
    req.progress = false;
    req.threads = threads;
    double best = 1e300;
    for (int i = 0; i < 2; ++i) {
        double t0 = bench::now_ms();
        if (korva::sim_run(req) != 0) return -1;
        best = std::min(best, (bench::now_ms() - t0) / 1e3);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string korva = (std::filesystem::path(argv[0]).parent_path() / "korva32").string();
    if (argc > 1) korva = argv[1];
    std::string tmpl = (std::filesystem::temp_directory_path() / "korva-peer-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string dir = tmpl;
    bool ok = true;

    std::printf("100,000-node RC ladder, .tran 1n 1u (1,000 steps):\n");
    std::string big = put(dir, "big.cir", ladder(100000, ".tran 1n 1u\n"));
    Run k = spawn({korva, big, "-r", dir + "/big.raw"}, 120);
    row("korva32 (every node written)", k, "(target 6 s, 300 MB)");
    ok &= k.status == 0 && k.seconds < 6 && k.mb < 300;
    std::filesystem::remove(dir + "/big.raw");
    std::string bigg = put(dir, "big_g.cir", ladder(100000, ".print tran v(n1)\n.tran 1n 1u\n"));
    row("gnucap (one node printed)", spawn({"gnucap", "-b", bigg}, 60), "");

    std::printf("10,000-node RC ladder, .op:\n");
    std::string op = put(dir, "op.cir", ladder(10000, ".op\n"));
    Run best;
    for (int i = 0; i < 3; ++i) {
        Run r = spawn({korva, op, "-r", dir + "/op.raw"}, 60);
        if (best.seconds < 0 || r.seconds < best.seconds) best = r;
    }
    row("korva32, whole program, best of 3", best, "(in-process figure: sim_bench)");
    std::string opg = put(dir, "op_g.cir", ladder(10000, ".print op v(n10000)\n.op\n"));
    row("gnucap", spawn({"gnucap", "-b", opg}, 60), "");

    std::printf("64 steps of a 1,000-node RC ladder, .tran 1n 1u each:\n");
    std::string sweep = put(dir, "sweep.cir",
                            ladder(1000,
                                   ".param rl=1k\nRL n1000 0 {rl}\n"
                                   ".step param rl 1k 64k 1k\n.tran 1n 1u\n"));
    double serial = sweep_seconds(sweep, dir + "/sweep.raw", 1);
    double parallel = sweep_seconds(sweep, dir + "/sweep.raw", 0);
    std::printf(
        "  one step at a time %8.3f s, on every core %8.3f s: %.1f times faster "
        "(target 10)\n",
        serial, parallel, serial / parallel);
    ok &= parallel > 0 && serial / parallel >= 10;
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
