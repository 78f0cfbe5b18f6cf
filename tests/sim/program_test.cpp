// The korva32 program as users and the viewer meet it: command line, error reports and exit
// status, result files, and rawfiles that the viewer loads and analyses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/constants.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What one finished child left behind: status is the exit code 0 to 255, or -1 when the child was
// killed by a signal or could not be started or waited for.
struct Outcome {
    int status;
    std::string out, err;
};

// Binary mode keeps the bytes of a rawfile unchanged. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison and not as an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KorvaProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own each run: two builds' tests may run side by side.
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
    }

    // Replaces a file of the same name, which lets a loop reuse c.cir. The temporary stream is
    // destroyed at the end of its statement, so the text is on file before a child is started to
    // read it.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // The program started straight from an argument list, no shell between: standard output
    // and error each into a file of the test's folder.
    Outcome run(const char* program, const std::vector<std::string>& args) {
        // Both capture files lie in the folder that results() lists, so they have to be gone again
        // before this method returns.
        fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        // argv holds pointers into words, so words must not grow or change from here until execv.
        // The closing null pointer is how execv finds the end of the list.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        // The FIFO test calls this while its reader thread is alive, so the child makes only
        // system calls on memory prepared before the fork.
        pid_t pid = fork();
        if (pid == 0) {
            // Close-on-exec drops these two descriptors when the program starts. The copies dup2
            // makes as 1 and 2 do not inherit the flag and stay open.
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            // Status 126 means the output files could not be set up, 127 below that the program
            // could not be executed. _exit leaves without flushing the test process's copied
            // buffers or running its exit handlers.
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // -1 marks a failed fork or wait, and the test of rc below has to come before WIFEXITED so
        // that it is not decoded as a real wait status.
        int rc = -1;
        if (pid < 0 || waitpid(pid, &rc, 0) != pid) rc = -1;
        Outcome r{rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
        fs::remove(out);
        fs::remove(err);
        return r;
    }
    Outcome korva(const std::vector<std::string>& args) { return run(KORVA_BINARY, args); }
    Outcome marvik(const std::vector<std::string>& args) { return run(MARVIK_BINARY, args); }
    // Files in the directory besides the circuits, for "nothing left behind".
    std::vector<std::string> results() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string n = e.path().filename().string();
            if (n.size() < 4 || n.substr(n.size() - 4) != ".cir") names.push_back(n);
        }
        return names;
    }
    TempDir temp_;
    fs::path dir_;
};

TEST_F(KorvaProgram, HelpVersionAndUsageErrors) {
    Outcome r = korva({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "korva32 circuit simulator, version 1.0\n");
    r = korva({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: korva32 CIRCUIT [-r RESULT] [-a]"), std::string::npos);
    r = korva({});
    EXPECT_EQ(r.status, 1);
    // Only the first line of standard error is compared, so any further text after it is left
    // open.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "korva32: no circuit file given");
    // No a.cir exists in these runs, yet the message is about the option: the command line has to
    // be judged before the circuit is opened.
    r = korva({"a.cir", "-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "korva32: unknown option '-q'");
    r = korva({"a.cir", "-r"});
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "korva32: option '-r' needs a file name");
}

TEST_F(KorvaProgram, DefaultResultNameAndViewerLoadsBothFormats) {
    // The name has two dots on purpose: only the last extension may be replaced, giving
    // lowpass.v2.raw beside the circuit.
    fs::path c =
        write("lowpass.v2.cir",
              "RC low pass\nV1 in 0 DC 1 AC 1\nR1 in out 1k\nC1 out 0 1u\n.op\n.ac dec 10 10 10k\n"
              ".tran 0.1m 5m\n.end\n");
    Outcome r = korva({c.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    fs::path bin = dir_ / "lowpass.v2.raw";
    ASSERT_TRUE(fs::exists(bin));
    // The samples after the header are binary, so only the beginning is kept, which also keeps
    // failure messages readable.
    std::string head = slurp(bin).substr(0, 400);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(head.rfind("Title: RC low pass\nDate: ", 0), 0u) << head;
    // The three variables are the two node voltages and the current of V1. The point count fills
    // 20 characters here, one digit and 19 spaces.
    EXPECT_NE(
        head.find("\nPlotname: Operating Point\nFlags: real\nNo. Variables: 3\nNo. Points: 1" +
                  std::string(19, ' ') + "\nCommand: # korva32 circuit simulator, version 1.0\n"),
        std::string::npos)
        << head;
    // The same circuit again as text. It needs its own result name, because the binary file is
    // still to be loaded below.
    ASSERT_EQ(korva({c.string(), "-a", "-r", (dir_ / "text.raw").string()}).status, 0);
    EXPECT_NE(slurp(dir_ / "text.raw").find("\nValues:\n 0\t"), std::string::npos);
    // The viewer must list the same plots and vectors for either format. The runs of spaces in the
    // expected texts are its column padding and have to match exactly.
    for (const char* f : {"lowpass.v2.raw", "text.raw"}) {
        SCOPED_TRACE(f);
        Outcome v = marvik({(dir_ / f).string(), "-c", "display"});
        EXPECT_EQ(v.status, 0) << v.err;
        EXPECT_EQ(v.err.find("Error"), std::string::npos) << v.err;
        EXPECT_NE(v.out.find("Name: Operating Point"), std::string::npos);
        EXPECT_NE(v.out.find("Name: AC Analysis"), std::string::npos);
        EXPECT_NE(v.out.find("v(out)              : voltage, real, "), std::string::npos) << v.out;
        EXPECT_NE(v.out.find("time                : time, real, "), std::string::npos);
    }
}

struct ErrorCase {
    const char* name;
    const char* netlist;
    const char* message;  // after "Error: DIR/c.cir:"
};

const ErrorCase kErrors[] = {
    {"unknown element", "t\nV1 a 0 1\nY1 a 0 0 npn\n.op\n", "3: unknown element 'y1'"},
    {"missing node", "t\nV1 a 0 1\nE1 a 0 b\n.op\n", "3: missing node in 'e1'"},
    {"missing value", "t\nV1 a 0 1\nC1 a 0\n.op\n", "3: missing value in 'c1'"},
    {"extra value", "t\nV1 a 0 1\nR1 a 0 1 2\n.op\n", "3: extra value '2' in 'r1'"},
    {"unknown model", "t\nV1 a 0 1\nD1 a 0 nosuch\n.op\n", "3: unknown model 'nosuch' in 'd1'"},
    {"wrong model kind", "t\nV1 a 0 1\nD1 a 0 nm\n.model nm NMOS\n.op\n",
     "3: model 'nm' of 'd1' is not a diode model"},
    {"unknown source parameter", "t\nV1 a 0 SINE(0 1 1k)\nR1 a 0 1\n.op\n",
     "2: unknown parameter 'sine' in 'v1'"},
    {"recursive subcircuit", "t\n.subckt loop a\nR1 a 0 1\nXr a loop\n.ends\nX1 n loop\n.op\n",
     "4: subcircuit 'loop' calls itself"},
    {"floating node", "t\nV1 a 0 1\nR1 a 0 1k\nC1 a b 1u\nC2 b 0 1u\n.op\n",
     "4: node 'b' has no DC path to ground"},
    {"floating through a current source", "t\nI1 0 x 1m\n.op\n",
     "2: node 'x' has no DC path to ground"},
    {"voltage source loop", "t\nV1 a 0 1\nV2 a 0 2\nR1 a 0 1\n.op\n",
     "3: loop of voltage sources and inductors closed by 'v2'"},
    {"inductor loop", "t\nV1 a 0 1\nR1 a b 1\nL1 b 0 1m\nL2 0 b 2m\n.op\n",
     "5: loop of voltage sources and inductors closed by 'l2'"},
    {"singular matrix", "t\nV1 a 0 1\nR1 a b 1k\nR2 b 0 1k\nE1 c 0 c 0 1\nR3 c 0 1k\n.op\n",
     "7: singular matrix at the current of 'e1' at the operating point"},
    {"singular matrix at a node", "t\nI1 0 b 1m\nR1 b 0 1k\nG1 b 0 b 0 -1m\n.op\n",
     "5: singular matrix at node 'b' of 'r1' at the operating point"},
    {"unknown dc source", "t\nV1 a 0 1\nR1 a 0 1\n.dc v9 0 1 0.1\n",
     "4: unknown source 'v9' in '.dc'"},
    {"unknown controlling source", "t\nV1 a 0 1\nR1 a 0 1\nF1 a 0 vx 2\n.op\n",
     "4: unknown voltage source 'vx' in 'f1'"},
};

TEST_F(KorvaProgram, ErrorsReportFileAndLineAndWriteNothing) {
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.name);
        fs::path cir = write("c.cir", c.netlist);
        fs::path raw = dir_ / "c.raw";
        Outcome r = korva({cir.string(), "-r", raw.string()});
        EXPECT_EQ(r.status, 1);
        // The whole of standard error is compared, so a second message or a warning would fail
        // here too.
        EXPECT_EQ(r.err, "Error: " + cir.string() + ":" + c.message + "\n");
        // results() skips c.cir, so an empty list rules out both c.raw and any temporary file.
        EXPECT_EQ(results(), std::vector<std::string>{});
    }
}

TEST_F(KorvaProgram, NoAnalysisAndUnreadableCircuit) {
    fs::path cir = write("c.cir", "t\nR1 a 0 1\n.end\n");
    // No -r is given in this run or the next, so a result written by mistake would be c.raw and
    // would show in the check at the end.
    Outcome r = korva({cir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: " + cir.string() + ": no analysis ('.op', '.dc', '.ac' or '.tran')\n");
    cir = write("c.cir", "t\n.op\n");
    r = korva({cir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: " + cir.string() + ": the circuit has no elements\n");
    // This circuit is sound, so the next two runs can fail only because of the result path.
    cir = write("c.cir", "t\nR1 a 0 1\nI1 0 a 1\n.op\n");
    r = korva({cir.string(), "-r", (dir_ / "no/such/dir/c.raw").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot write '" + (dir_ / "no/such/dir/c.raw").string() +
                         "': No such file or directory\n");
    // The extra "." makes the path differ as text from the circuit's own, so comparing the two
    // strings would not notice that they name one file.
    r = korva({cir.string(), "-r", (dir_ / "." / "c.cir").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: RESULT is an input of this run\n");
    // Refusing is not enough: the circuit must not have been truncated before the refusal.
    EXPECT_EQ(slurp(cir), "t\nR1 a 0 1\nI1 0 a 1\n.op\n");
    r = korva({(dir_ / "none.cir").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: cannot open '" + (dir_ / "none.cir").string() + "'\n");
    EXPECT_EQ(results(), std::vector<std::string>{});
}

// Newton that gives up mid-run and a step that collapses: the message names the time, the
// points computed so far are written with a warning, and the status is 1.
TEST_F(KorvaProgram, PartialResultsAfterNonConvergenceAndTinySteps) {
    // The message again starts with the line number, here the line of the .tran card. It is only
    // the beginning of the report, because the time at which the step collapses is not fixed.
    struct Case {
        const char* name;
        const char* netlist;
        const char* message;
    };
    // In the first circuit itl4=1 allows a single Newton iteration per time point, too few for a
    // diode. In the second the tolerances lie far below the relative rounding of a double, about
    // 1e-16, so no step is ever accurate enough and the step keeps shrinking.
    const Case cases[] = {
        {"newton",
         "t\nV1 in 0 SIN(0 5 1k)\nR1 in a 1k\nD1 a 0 dd\n.model dd D\n.options itl4=1\n.op\n.tran "
         "10u 1m\n",
         "8: Newton did not converge at time 0 s"},
        {"step",
         "t\nV1 in 0 SIN(0 1 1k)\nR1 in a 1k\nC1 a 0 1u\n.options reltol=1e-20 vntol=1e-30\n.tran "
         "10u 1m\n",
         "6: time step too small at time "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path cir = write("c.cir", c.netlist);
        fs::path raw = dir_ / "c.raw";
        Outcome r = korva({cir.string(), "-r", raw.string()});
        EXPECT_EQ(r.status, 1);
        std::string first = "Error: " + cir.string() + ":" + c.message;
        EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
        EXPECT_NE(r.err.find("\nWarning: the results up to that point are written to '" +
                             raw.string() + "'\n"),
                  std::string::npos)
            << r.err;
        ASSERT_TRUE(fs::exists(raw));
        Outcome v = marvik({raw.string(), "-c", "display"});
        EXPECT_NE(v.out.find("Name: Transient Analysis"), std::string::npos) << v.out;
        // Removed so that the next case cannot find this file in its place, and so that the empty
        // list below speaks of temporaries only.
        fs::remove(raw);
        EXPECT_EQ(results(), std::vector<std::string>{});
    }
}

// A symmetric diode clipper driven by a sine: the viewer's own fourier finds odd harmonics only,
// with the magnitudes of the static clipping curve solved here independently.
// Two .dc sweeps on one card: the viewer reads every vector as runs of the inner sweep and
// indexes one run, with its scale, by the outer sweep's number.
TEST_F(KorvaProgram, NestedDcSweepLoadsAsRuns) {
    // V1 is the inner sweep with 0, 1, 2 and V2 the outer one with 0, 10, giving 2 runs of 3
    // points, 6 in all. Equal resistors make out the mean of a and b.
    fs::path cir = write("n.cir",
                         "t\nV1 a 0 0\nV2 b 0 0\nR1 a out 1k\nR2 out b 1k\n"
                         ".dc V1 0 2 1 V2 list 0 10\n");
    // Both passes write n.raw, the second replacing the binary file with the text one.
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        std::vector<std::string> args{cir.string()};
        if (text) args.push_back("-a");
        ASSERT_EQ(korva(args).status, 0);
        // Index 1 selects the run with V2 = 10, so v(out) = (V1 + 10) / 2 gives 5, 5.5 and 6
        // against the scale 0, 1, 2.
        Outcome v = marvik({(dir_ / "n.raw").string(), "-c", "display", "-c", "print v(out)[1]"});
        EXPECT_EQ(v.err.find("Warning"), std::string::npos) << v.err;
        EXPECT_NE(v.out.find("v(out)              : voltage, real, 6 long, dims = [2, 3]\n"),
                  std::string::npos)
            << v.out;
        EXPECT_NE(
            v.out.find("0     0.000000e+00   5.000000e+00\n1     1.000000e+00   5.500000e+00\n"
                       "2     2.000000e+00   6.000000e+00\n"),
            std::string::npos)
            << v.out;
    }
}

TEST_F(KorvaProgram, ClipperHarmonicsThroughTheViewersFourier) {
    // Two periods of 1 kHz in steps of at most 1 us, so at least 1000 points a period. Nothing in
    // the circuit stores charge, since the model sets no capacitance, so the output follows the
    // input curve at every instant.
    fs::path cir = write("clip.cir",
                         "clipper\nV1 in 0 SIN(0 3 1k)\nR1 in out 1k\nD1 out 0 dd\nD2 0 out dd\n"
                         ".model dd D IS=1e-14\n.tran 5u 2m 0 1u\n");
    ASSERT_EQ(korva({cir.string()}).status, 0);
    Outcome v = marvik({(dir_ / "clip.raw").string(), "-c", "fourier 1k v(out)"});
    ASSERT_EQ(v.status, 0) << v.err;
    // -1 marks a harmonic the viewer's table did not show; the ASSERT_GE below turns it into a
    // failure.
    std::vector<double> mag(10, -1);
    std::istringstream lines(v.out);
    std::string line;
    while (std::getline(lines, line)) {
        int k = -1;
        double f = 0, m = 0;
        // A table row starts with harmonic, frequency and magnitude. Requiring f to be k times 1
        // kHz drops other lines that happen to begin with three numbers; such whole numbers are
        // exact in a double, so == is sound.
        if (std::sscanf(line.c_str(), " %d %lf %lf", &k, &f, &m) == 3 && k >= 0 && k < 10 &&
            f == k * 1000.0)
            mag[k] = m;
    }
    // out = g(in): (in - out) / R = Is (e^(out/vt) - e^(-out/vt)) + 2 gmin out, by bisection.
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    // The output lies between -|vin| and |vin|, and the residual only falls as o rises, so there
    // is exactly one root to close in on. 200 halvings go well past the precision of a double.
    auto clip = [&](double vin) {
        double lo = -std::fabs(vin), hi = std::fabs(vin);
        for (int i = 0; i < 200; ++i) {
            double o = 0.5 * (lo + hi);
            // The two opposed exponentials combine to 2 Is sinh(o/vt), and 2e-12 is a gmin of
            // 1e-12 for each of the two diodes. A positive residual means o is still too low, so
            // lo moves up.
            double res = (vin - o) / 1e3 - 1e-14 * 2 * std::sinh(o / vt) - 2e-12 * o;
            (res > 0 ? lo : hi) = o;
        }
        return lo;
    };
    // Samples of one period for the Fourier sums below, taken at interval midpoints. The factor 2
    // / n turns a sum into an amplitude: a plain sin(ph) would give b = 1 at k = 1.
    const int n = 20000;
    for (int k = 1; k < 10; ++k) {
        double a = 0, b = 0;
        for (int j = 0; j < n; ++j) {
            double ph = 2 * kPi * (j + 0.5) / n;
            double o = clip(3 * std::sin(ph));
            a += o * std::cos(k * ph) * 2 / n;
            b += o * std::sin(k * ph) * 2 / n;
        }
        double expected = std::hypot(a, b);
        SCOPED_TRACE(k);
        ASSERT_GE(mag[k], 0) << v.out;
        // The curve is odd, clip(-v) = -clip(v), so even harmonics cancel. The simulated ones
        // carry small numerical errors and are bounded relative to the fundamental instead of
        // compared with zero.
        if (k % 2 == 0) {
            EXPECT_LT(mag[k], 1e-4 * mag[1]);
        } else {
            // The tolerance is one percent of the fundamental, not of the harmonic itself, as the
            // higher ones are small.
            EXPECT_NEAR(mag[k], expected, 0.01 * mag[1]);
        }
    }
    // Shows that the diodes really clip: a linear circuit would pass the even-harmonic checks with
    // no third harmonic at all.
    EXPECT_GT(mag[3], 0.1 * mag[1]);
}

}  // namespace

#include "sim/simulate.h"

namespace {

TEST(KorvaResultName, ExtensionOfTheLastComponentReplaced) {
    struct Case {
        const char* circuit;
        const char* result;
    };
    // A dot counts only inside the last path component and not as its first character: run.v2/amp
    // has no extension and gains one, and .hidden is a whole name. The case of the old extension
    // does not matter.
    const Case cases[] = {
        {"amp.cir", "amp.raw"},     {"dir/amp.v2.cir", "dir/amp.v2.raw"},
        {"amp", "amp.raw"},         {"run.v2/amp", "run.v2/amp.raw"},
        {".hidden", ".hidden.raw"}, {"/abs/x.CIR", "/abs/x.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circuit);
        EXPECT_EQ(korva::sim_default_result(c.circuit), c.result);
    }
}

}  // namespace

#include <chrono>

namespace {

// A long transient reports its progress on stderr, percent of tstop rising, a few lines a second.
TEST_F(KorvaProgram, ProgressOfALongTransient) {
    // The pulse is 1 s wide with a period of 2 s, so the run of 30 us sees only its first edge.
    // The 1 ns step limit still forces at least 30000 steps through 800 RC sections, which makes
    // the run long.
    std::string net = "ladder\nV1 n0 0 PULSE(0 1 0 1n 1n 1 2)\n";
    for (int k = 1; k <= 800; ++k) {
        net += "R" + std::to_string(k) + " n" + std::to_string(k - 1) + " n" + std::to_string(k) +
               " 1k\n";
        net += "C" + std::to_string(k) + " n" + std::to_string(k) + " 0 1p\n";
    }
    net += ".tran 1n 30u 0 1n\n";
    fs::path cir = write("long.cir", net);
    // The clock covers the whole process, so seconds is at least as long as the transient and the
    // upper limit on the line count stays valid on a slow machine.
    auto t0 = std::chrono::steady_clock::now();
    Outcome r = korva({cir.string()});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    std::string line;
    int count = 0, last = -1;
    while (std::getline(lines, line)) {
        int pct = -1;
        char tail = 0;
        // Text after the percent sign would be read into tail and make the count 2, so a match of
        // 1 also rejects trailing characters.
        ASSERT_EQ(std::sscanf(line.c_str(), "korva32: transient analysis %d%%%c", &pct, &tail), 1)
            << line;
        // Strictly rising, so the same percentage may not be printed twice. Starting last at -1
        // lets 0% through.
        EXPECT_GT(pct, last);
        EXPECT_LE(pct, 100);
        last = pct;
        ++count;
    }
    // At most one line each quarter second, with one to spare: a run of 2 s may show no more than
    // 9.
    EXPECT_LE(count, 4 * seconds + 1);
    // Lines start a quarter second into the transient; on a loaded machine starting the
    // process and reading the netlist can take most of a second, so only a long run must
    // have shown one.
    if (seconds > 2.5) {
        EXPECT_GE(count, 1);
    }
}

}  // namespace

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

// korva32 started without a shell: its standard error in a pipe, optionally under an address
// space limit.
class Child {
  public:
    // An address_space of 0 means no limit. If the pipe cannot be made the constructor returns
    // with pid_ still -1, which callers see through pid() or as -1 from wait().
    explicit Child(const std::vector<std::string>& args, rlim_t address_space = 0) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        // program and copy own the characters that argv points to, so both have to live until the
        // child has called execv.
        std::string program = KORVA_BINARY;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // The copy on descriptor 2 loses close-on-exec while both original ends keep it, so
            // the running program holds the write end only as its standard error.
            dup2(fds[1], 2);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 1);
            // Set in the child after the fork, so the test process keeps its own limits; execv
            // carries this one over to the program.
            if (address_space) {
                rlimit lim{address_space, address_space};
                setrlimit(RLIMIT_AS, &lim);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent has to give up its write end, or reading would never reach the end of the
        // pipe and wait() would hang.
        close(fds[1]);
        err_fd_ = fds[0];
    }
    ~Child() {
        // A failed ASSERT can leave a test before wait() was called; this ends and reaps the child
        // then. The test for pid_ > 0 matters, since kill with -1 would signal every process the
        // user may signal.
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (err_fd_ >= 0) close(err_fd_);
    }
    // Reads standard error until it holds text (true) or the child closed it (false).
    bool wait_for(const std::string& text) {
        // err_ keeps everything read so far, so text that is split over two reads is found, and
        // text from an earlier call is found without reading again. A read error counts as the
        // end.
        while (err_.find(text) == std::string::npos) {
            char buf[4096];
            ssize_t n = read(err_fd_, buf, sizeof buf);
            if (n <= 0) return false;
            err_.append(buf, n);
        }
        return true;
    }
    // Returns the raw wait status, to be taken apart with WIFEXITED or WIFSIGNALED, or -1 if there
    // was no child. A second call returns the stored value again.
    int wait() {
        // A zero byte is not expected in the messages, so this reads to the end of the pipe. Doing
        // it before waitpid keeps a child with much to say from blocking on a full pipe while the
        // parent waits for it.
        wait_for(std::string(1, '\0'));  // all of standard error
        int st = 0;
        if (pid_ > 0 && waitpid(pid_, &st, 0) == pid_) status_ = st;
        return status_;
    }
    pid_t pid() const { return pid_; }
    const std::string& err() const { return err_; }

  private:
    pid_t pid_ = -1;
    int err_fd_ = -1;
    // Negative until the child has been reaped, which is how the destructor knows whether it still
    // has to do so.
    int status_ = -1;
    std::string err_;
};

// A chain of RC sections from n0 to the node numbered by nodes, driven by one slow pulse; analysis
// is the card that goes last.
std::string ladder(int nodes, const std::string& analysis) {
    std::string net = "ladder\nV1 n0 0 PULSE(0 1 0 1n 1n 1 2)\n";
    for (int k = 1; k <= nodes; ++k) {
        std::string a = "n" + std::to_string(k - 1), b = "n" + std::to_string(k);
        net += "R" + std::to_string(k) + " " + a + " " + b + " 1k\nC" + std::to_string(k) + " " +
               b + " 0 1p\n";
    }
    return net + analysis + "\n";
}

// Killed mid-run by any signal, even one no program can catch, korva32 leaves the old result
// byte for byte and no temporary beside it.
TEST_F(KorvaProgram, SignalsMidRunLeaveTheOldResult) {
    // With steps of at most 1 ns, 400 us takes at least 400000 of them, so the run is still going
    // when the signal is sent.
    fs::path cir = write("long.cir", ladder(500, ".tran 1n 400u 0 1n"));
    fs::path raw = write("long.raw", "the old result\n");
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        Child run({cir.string(), "-r", raw.string()});
        ASSERT_GT(run.pid(), 0);
        // The first progress line proves that the transient is under way. A signal sent straight
        // after the start could arrive before the circuit was even read.
        ASSERT_TRUE(run.wait_for("korva32: transient analysis")) << run.err();
        kill(run.pid(), sig);
        int st = run.wait();
        // The program has to die of the signal itself; catching it and leaving with some exit code
        // would not pass.
        ASSERT_TRUE(WIFSIGNALED(st)) << st;
        EXPECT_EQ(WTERMSIG(st), sig);
        EXPECT_EQ(slurp(raw), "the old result\n");
        EXPECT_EQ(results(), std::vector<std::string>{"long.raw"});
    }
}

// Out of memory part way: the message, the plots finished before it written, status 1.
TEST_F(KorvaProgram, OutOfMemoryKeepsThePointsSoFar) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address space limit leaves no room for the sanitizer's shadow memory";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "an address space limit leaves no room for the sanitizer's shadow memory";
#endif
#endif
    // Ten million corners of a fast pulse train: their list alone outgrows the limit.
    fs::path cir = write("c.cir",
                         "t\nV1 a 0 PULSE(0 1 0 1n 1n 1n 4n)\nR1 a 0 1k\n.op\n"
                         ".tran 1u 40m\n");
    fs::path raw = dir_ / "c.raw";
    // 96 shifted left by 20 is 96 MiB, passed on to the child alone.
    Child run({cir.string(), "-r", raw.string()}, rlim_t{96} << 20);
    int st = run.wait();
    // An allocation failure that nobody caught would abort the program, which is death by signal
    // and fails here.
    ASSERT_TRUE(WIFEXITED(st)) << st << run.err();
    EXPECT_EQ(WEXITSTATUS(st), 1);
    EXPECT_EQ(run.err(),
              "Error: not enough memory\nWarning: the results up to that point are "
              "written to '" +
                  raw.string() + "'\n");
    Outcome v = marvik({raw.string(), "-c", "display"});
    EXPECT_NE(v.out.find("Name: Operating Point"), std::string::npos) << v.out << v.err;
}

// RESULT naming the circuit or a file it includes, by whatever name, is refused and every
// file stays as it was.
TEST_F(KorvaProgram, ResultThatIsAnInputIsRefused) {
    fs::path inc = write("parts.inc", "R2 a 0 1k\n");
    // The include is given relative to the circuit's folder, as the child keeps the working
    // directory of the test.
    fs::path cir = write("main.cir", "t\nV1 a 0 1\n.include parts.inc\n.op\n");
    fs::create_directory(dir_ / "sub");
    // The target of a link is read from the folder the link lies in, so "../parts.inc" leads from
    // sub back to the included file.
    fs::create_symlink("../parts.inc", dir_ / "sub" / "link.raw");
    fs::create_hard_link(cir, dir_ / "hard.raw");
    // Five names for two files: the first, third and fifth reach parts.inc, the second and fourth
    // main.cir. The hard link can be recognised only by the identity of the file, since no path
    // leads from it to the circuit's name.
    for (const fs::path& result : {inc, cir, dir_ / "sub" / "link.raw", dir_ / "hard.raw",
                                   dir_ / "sub" / ".." / "parts.inc"}) {
        SCOPED_TRACE(result.string());
        Outcome r = korva({cir.string(), "-r", result.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: RESULT is an input of this run\n");
    }
    EXPECT_EQ(slurp(inc), "R2 a 0 1k\n");
    EXPECT_EQ(slurp(cir), "t\nV1 a 0 1\n.include parts.inc\n.op\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "sub" / "link.raw"));
}

// A link is written through (it stays a link), a dangling one makes its target, a FIFO and a
// device are written in place and stay what they are.
TEST_F(KorvaProgram, ResultLinksFifosAndDevices) {
    fs::path cir = write("c.cir", "t\nV1 a 0 1\nR1 a 0 1k\n.op\n");
    fs::path target = write("target.raw", "old\n");
    fs::create_symlink("target.raw", dir_ / "link.raw");
    fs::create_symlink("made.raw", dir_ / "dangling.raw");
    for (const char* name : {"link.raw", "dangling.raw"}) {
        SCOPED_TRACE(name);
        Outcome r = korva({cir.string(), "-r", (dir_ / name).string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
        // slurp follows the link, so this reads the target. Nine characters are exactly "Title: t"
        // with its newline.
        std::string head = slurp(dir_ / name).substr(0, 9);
        EXPECT_EQ(head, "Title: t\n");
    }
    EXPECT_EQ(slurp(dir_ / "made.raw").substr(0, 9), "Title: t\n");

    fs::path fifo = dir_ / "pipe.raw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO for writing waits for a reader, and korva() returns only after the program
    // has ended, so the reading has to happen in a second thread.
    std::thread reader([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[4096];
        // read returns 0 once the writer has closed its end, which ends the loop with the whole
        // result in got.
        for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, n);
        if (fd >= 0) close(fd);
    });
    Outcome r = korva({cir.string(), "-r", fifo.string()});
    // Joined before got is looked at, since the thread may still be appending to it.
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got.substr(0, 9), "Title: t\n");
    EXPECT_NE(got.find("\nBinary:\n"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(fifo));

    fs::path dev = dir_ / "null.raw";
    // Device 1, 3 is the null device on Linux. Making a node usually needs privileges; without
    // them the test is marked as skipped here, though failures recorded above still count.
    if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "no device node can be made here";
    }
    r = korva({cir.string(), "-r", dev.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(dev));
    // The complete list is compared, so a temporary left by any of the runs above would show up.
    // The capture files of run() are already removed.
    std::vector<std::string> left = results();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dangling.raw", "link.raw", "made.raw", "null.raw",
                                              "pipe.raw", "target.raw"}));
}

// Subcircuits sixteen deep with long names and a long title: every header line stays within
// what a reader takes, names stay unique, one warning says so, and the viewer loads it all.
TEST_F(KorvaProgram, LongNamesAreShortenedAndTheResultLoads) {
    std::string net = "t" + std::string(1000, 'T') + "\n";
    std::string inner = "leaf";
    net += ".subckt leaf a b\nR1 a mid1 1k\nR2 mid1 mid2 1k\nR3 mid2 b 1k\n.ends\n";
    // Fifteen levels around the leaf make sixteen. Each one calls the previous through an instance
    // name of 38 or 39 characters, together 9 * 38 + 6 * 39 = 576, already more than a line of 511
    // can hold.
    for (int level = 1; level < 16; ++level) {
        std::string name = "level" + std::to_string(level);
        net += ".subckt " + name + " a b\nX" + std::string(36, 'i') + std::to_string(level) +
               " a m " + inner + "\nR1 m b 1k\n.ends\n";
        inner = name;
    }
    net += "V1 in 0 1\nXtop in 0 " + inner + "\n.op\n";
    fs::path cir = write("deep.cir", net);
    fs::path raw = dir_ / "deep.raw";
    Outcome r = korva({cir.string(), "-a", "-r", raw.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("Warning: names and titles too long for a rawfile header line (511 "
                          "characters) are shortened",
                          0),
              0u)
        << r.err;
    // Exactly one newline means one warning for the title and all names together.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    std::string text = slurp(raw);
    std::string header = text.substr(0, text.find("\nValues:\n"));
    std::istringstream lines(header);
    std::set<std::string> names;
    size_t vars = 0, longest = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline drops the newline, so one is added to count the line as a reader meets it.
        longest = std::max(longest, line.size() + 1);
        char name[600];
        int index = 0;
        // Only the lines of the variable table begin with a number, so the other header lines fail
        // at %d. The width 599 leaves room in name for the closing zero.
        if (std::sscanf(line.c_str(), "\t%d\t%599s", &index, name) == 2) {
            names.insert(name);
            ++vars;
        }
    }
    EXPECT_LE(longest, 511u);
    // Guards the two checks around it: with no variable lines found, the comparison of unique
    // names with lines would hold for nothing.
    EXPECT_GT(vars, 16u);
    EXPECT_EQ(names.size(), vars);
    Outcome v = marvik({raw.string(), "-c", "display"});
    EXPECT_EQ(v.status, 0);
    // Without its first letter the word is found in either case, "Error" or "error"; the same goes
    // for the warning below.
    EXPECT_EQ(v.err.find("rror"), std::string::npos) << v.err;
    EXPECT_EQ(v.err.find("arning"), std::string::npos) << v.err;
    EXPECT_NE(v.out.find("Name: Operating Point"), std::string::npos);
}

}  // namespace

namespace {

// Noise and transfer-function results load in the viewer, all three plots.
TEST_F(KorvaProgram, NoiseTransferFunctionAndSensitivityResultsLoad) {
    fs::path cir = write("n.cir",
                         "rc\nV1 in 0 DC 0 AC 1\nR1 in out 10k\nC1 out 0 1n\n"
                         ".noise v(out) V1 dec 10 1 1meg\n.tf v(out) V1\n");
    Outcome r = korva({cir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Outcome v = marvik({(dir_ / "n.raw").string(), "-c", "print noise1.onoise_spectrum[0]"});
    EXPECT_EQ(v.err.find("rror"), std::string::npos) << v.err;
    // Index 0 is the first frequency, 1 Hz, far below the corner of 10k and 1n near 16 kHz, so the
    // full noise of R1 appears: sqrt(4 k T R) = sqrt(1.658e-16) = 1.288e-8.
    EXPECT_NE(v.out.find("noise1.onoise_spectrum[0] = 1.28"), std::string::npos) << v.out;
    v = marvik({(dir_ / "n.raw").string(), "-c", "display"});
    EXPECT_EQ(v.err.find("rror"), std::string::npos) << v.err;
    EXPECT_NE(v.out.find("Name: Integrated Noise"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("transfer_function   : notype, real, 1 long"), std::string::npos) << v.out;
    cir = write("s.cir", "div\nV1 in 0 2\nR1 in out 1k\nR2 out 0 3k\n.sens v(out)\n");
    ASSERT_EQ(korva({cir.string()}).status, 0);
    v = marvik({(dir_ / "s.raw").string(), "-c", "display", "-c", "print r1_norm"});
    EXPECT_EQ(v.err.find("rror"), std::string::npos) << v.err;
    EXPECT_NE(v.out.find("(Sensitivity Analysis)"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("r1_norm             : voltage, real, 1 long"), std::string::npos)
        << v.out;
    // -V R2 / (R1 + R2)^2 per percent of R1: -3.75 mV.
    EXPECT_NE(v.out.find("r1_norm = -3.750"), std::string::npos) << v.out;
}

}  // namespace

namespace {

// The magnitudes column of a fourier table, by harmonic, and its THD line.
std::vector<double> fourier_magnitudes(const std::string& text, std::string* thd) {
    // thd is written only when a THD line occurs and otherwise keeps what the caller put there.
    std::vector<double> mag;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("THD:") != std::string::npos) *thd = line;
        int k = -1;
        double f = 0, m = 0;
        // A row is taken only if its harmonic is the next one due, so mag[k] belongs to harmonic
        // k. After a missing row nothing more is added, and the caller sees it as a size below 10.
        if (std::sscanf(line.c_str(), " %d %lf %lf", &k, &f, &m) == 3 &&
            k == static_cast<int>(mag.size()))
            mag.push_back(m);
    }
    return mag;
}

// .four prints the table the viewer's fourier prints for the same result: the same THD and
// harmonics (those above rounding noise) to the digits shown.
TEST_F(KorvaProgram, FourMatchesTheViewersFourier) {
    fs::path cir = write("clip.cir",
                         "clipper\nV1 in 0 SIN(0 3 1k)\nR1 in out 1k\nD1 out 0 dd\nD2 0 out dd\n"
                         ".model dd D IS=1e-14\n.tran 5u 2m 0 1u\n.four 1k v(out)\n");
    Outcome r = korva({cir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Fourier analysis for v(out):\n", 0), 0u) << r.out;
    Outcome v = marvik({(dir_ / "clip.raw").string(), "-c", "fourier 1k v(out)"});
    std::string thd_korva, thd_viewer;
    std::vector<double> a = fourier_magnitudes(r.out, &thd_korva);
    std::vector<double> b = fourier_magnitudes(v.out, &thd_viewer);
    // The sizes are asserted first because the loops below index up to 9 in a and b.
    ASSERT_EQ(a.size(), 10u) << r.out;
    ASSERT_EQ(b.size(), 10u) << v.out;
    EXPECT_EQ(thd_korva, thd_viewer);
    // Both values were read back from printed digits, so equal tables give identical doubles and
    // no tolerance is needed.
    for (size_t k = 1; k < 10; k += 2) EXPECT_EQ(a[k], b[k]) << k;
    // The constant part and the even harmonics cancel in this symmetric circuit. What remains is
    // rounding noise whose digits mean nothing, so it is only bounded, without regard to sign.
    for (size_t k = 0; k < 10; k += 2) EXPECT_LT(std::fabs(a[k]), 1e-9);
}

}  // namespace
