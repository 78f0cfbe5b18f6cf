// Sweeps as the program writes them: one plot per step and analysis in step order, the step in
// the plot name and a Step: line, the same bytes whatever the number of threads, and .mc runs
// whose draws follow their distributions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulate.h"
#include "support/temp_dir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The plots of a binary real rawfile as korva32 writes it.
struct ReadPlot {
    std::string name, step;
    std::vector<std::string> vars;
    std::vector<double> data;
    size_t points = 0;
};

std::string header_value(const std::string& text, size_t from, const char* key) {
    size_t at = text.find(std::string("\n") + key, from);
    if (at == std::string::npos) return "";
    at += std::strlen(key) + 1;
    return text.substr(at, text.find('\n', at) - at);
}

std::vector<ReadPlot> read_plots(const std::string& text) {
    std::vector<ReadPlot> plots;
    size_t pos = 0;
    while ((pos = text.find("Plotname: ", pos)) != std::string::npos) {
        ReadPlot p;
        p.name = text.substr(pos + 10, text.find('\n', pos) - pos - 10);
        size_t binary = text.find("\nBinary:\n", pos);
        std::string head = text.substr(pos, binary - pos);
        size_t step = head.find("\nStep: ");
        if (step != std::string::npos)
            p.step = head.substr(step + 7, head.find('\n', step + 1) - step - 7);
        p.points = std::stoul(header_value(head, 0, "No. Points: "));
        size_t nv = std::stoul(header_value(head, 0, "No. Variables: "));
        std::istringstream vars(head.substr(head.find("Variables:\n") + 11));
        for (std::string line; std::getline(vars, line);) {
            std::istringstream words(line);
            std::string index, name;
            words >> index >> name;
            p.vars.push_back(name);
        }
        p.data.resize(p.points * nv);
        std::memcpy(p.data.data(), text.data() + binary + 9, p.data.size() * sizeof(double));
        pos = binary + 9 + p.data.size() * sizeof(double);
        plots.push_back(std::move(p));
    }
    return plots;
}

// The file without its Date: lines, which name the second of the run.
std::string without_dates(std::string text) {
    for (size_t at; (at = text.find("\nDate: ")) != std::string::npos;)
        text.erase(at, text.find('\n', at + 1) - at);
    return text;
}

class Sweep : public ::testing::Test {
  protected:
    // Runs the circuit; the result's bytes, empty on a failure.
    std::string run(const std::string& netlist, unsigned threads) {
        std::string cir = dir_.file("c.cir", netlist);
        korva::SimRequest req;
        req.circuit = cir;
        req.result = dir_.path() + "/c.raw";
        req.progress = false;
        req.threads = threads;
        status_ = korva::sim_run(req);
        return slurp(req.result);
    }
    TempDir dir_;
    int status_ = -1;
};

// A divider swept over R1 and the source: each step's plot holds V1 * R2 / (R1 + R2), the
// first card varying slowest; a transient of the same steps follows each operating point.
TEST_F(Sweep, StepsInOrderWithTheirNamesAndValues) {
    const std::string net =
        "divider\nV1 in 0 1\nR1 in out {r1}\nR2 out 0 1k\nC1 out 0 1n\n.param r1=1k\n"
        ".step param r1 list 1k 3k\n.step V1 1 3 1\n.op\n.tran 1u 10u\n";
    std::string text = run(net, 0);
    ASSERT_EQ(status_, 0);
    std::vector<ReadPlot> plots = read_plots(text);
    ASSERT_EQ(plots.size(), 12u);
    size_t k = 0;
    for (double r1 : {1e3, 3e3}) {
        for (double v1 : {1.0, 2.0, 3.0}) {
            char name[80], step[80];
            std::snprintf(name, sizeof name, ": r1 = %gk, v1 = %g", r1 / 1e3, v1);
            std::snprintf(step, sizeof step, "r1=%g v1=%g", r1, v1);
            SCOPED_TRACE(name);
            const ReadPlot& op = plots[k++];
            const ReadPlot& tran = plots[k++];
            EXPECT_EQ(op.name, std::string("Operating Point") + name);
            EXPECT_EQ(tran.name, std::string("Transient Analysis") + name);
            EXPECT_EQ(op.step, step);
            EXPECT_EQ(tran.step, step);
            ASSERT_EQ(op.vars[1], "v(out)");
            EXPECT_NEAR(op.data[1], v1 * 1e3 / (r1 + 1e3), 1e-12);
            EXPECT_NEAR(tran.data[(tran.points - 1) * tran.vars.size() + 2], v1 * 1e3 / (r1 + 1e3),
                        1e-9);
        }
    }
    EXPECT_TRUE(without_dates(run(net, 1)) == without_dates(text)) << "one thread writes apart";
    EXPECT_TRUE(without_dates(run(net, 3)) == without_dates(text)) << "three threads write apart";
}

// A step that fails ends the sweep there: the steps before it are kept, later ones are not.
TEST_F(Sweep, AFailingStepKeepsTheStepsBeforeIt) {
    std::string text =
        run("t\nV1 a 0 1\nR1 a 0 {r}\n.param r=1\n.step param r list 1k 2k 0 3k\n.op\n", 0);
    EXPECT_EQ(status_, 1);
    std::vector<ReadPlot> plots = read_plots(text);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[0].step, "r=1000");
    EXPECT_EQ(plots[1].step, "r=2000");
}

// Monte Carlo draws: the same seed draws the same values on any number of threads, another
// seed others; gauss(1k, 0.3, 3) has a standard deviation of 100 and unif(1k, 0.2) stays
// within 800 and 1200 with a deviation of 200 / sqrt(3).
TEST_F(Sweep, MonteCarloDrawsFollowTheirDistributions) {
    const std::string net =
        "mc\nI1 0 a 1m\nRa a 0 {gauss(1k, 0.3, 3)}\nI2 0 b 1m\nRb b 0 {unif(1k, 0.2)}\n"
        ".mc 400\n.options seed=7\n.op\n";
    std::string text = run(net, 0);
    ASSERT_EQ(status_, 0);
    std::vector<ReadPlot> plots = read_plots(text);
    ASSERT_EQ(plots.size(), 400u);
    EXPECT_EQ(plots[0].name, "Operating Point: run = 1");
    EXPECT_EQ(plots[399].step, "run=400");
    double sum[2] = {}, sq[2] = {}, lo = 1e9, hi = -1e9;
    for (const ReadPlot& p : plots) {
        for (int k = 0; k < 2; ++k) {
            double r = p.data[k] * 1e3;  // v(a), v(b) in ohms
            sum[k] += r;
            sq[k] += r * r;
        }
        lo = std::min(lo, p.data[1] * 1e3), hi = std::max(hi, p.data[1] * 1e3);
    }
    const double n = 400;
    const double sd_want[2] = {100.0, 200.0 / std::sqrt(3.0)};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        double mean = sum[k] / n, sd = std::sqrt(sq[k] / n - mean * mean);
        EXPECT_NEAR(mean, 1000.0, 4 * sd_want[k] / std::sqrt(n));
        EXPECT_NEAR(sd, sd_want[k], 0.15 * sd_want[k]);
    }
    EXPECT_GE(lo, 800.0);
    EXPECT_LE(hi, 1200.0);
    EXPECT_TRUE(without_dates(run(net, 2)) == without_dates(text)) << "two threads draw apart";
    std::string other = net;
    other.replace(other.find("seed=7"), 6, "seed=8");
    EXPECT_TRUE(without_dates(run(other, 0)) != without_dates(text)) << "another seed, same draws";
}

// .step temp rebuilds every device at the step's temperature: a diode fed 1 mA sits at
// V = N Vt(T) ln(I / IS(T) + 1), IS(T) = IS (T/Tnom)^(XTI/N) exp((T/Tnom - 1) EG / (N Vt(T))),
// and a resistor with TC1 and TC2 at R (1 + TC1 dT + TC2 dT^2). The diode's EG, XTI and TNOM
// are not the defaults: they were once dropped as unknown parameters.
TEST_F(Sweep, TemperatureStepsMoveEveryTemperatureRule) {
    std::string text =
        run("t\nI1 0 a 1m\nD1 a 0 dd\n.model dd D IS=1e-14 N=1.2 EG=0.69 XTI=2 TNOM=40\nI2 0 b 1m\n"
            "R1 b 0 1k tc1=2e-3 tc2=1e-5\n.step temp list -40 27 85 150\n.op\n",
            0);
    ASSERT_EQ(status_, 0);
    std::vector<ReadPlot> plots = read_plots(text);
    ASSERT_EQ(plots.size(), 4u);
    constexpr double kBoltzmann = 1.380649e-23, kCharge = 1.602176634e-19;
    const double tnom = 313.15, is = 1e-14, n = 1.2, eg = 0.69, xti = 2;
    const double temps[] = {-40, 27, 85, 150};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(temps[k]);
        ASSERT_EQ(plots[k].vars, (std::vector<std::string>{"v(a)", "v(b)"}));
        const double t = temps[k] + 273.15, vt = kBoltzmann * t / kCharge, ratio = t / tnom;
        const double is_t = is * std::pow(ratio, xti / n) * std::exp((ratio - 1) * eg / (n * vt));
        EXPECT_NEAR(plots[k].data[0], n * vt * std::log(1e-3 / is_t + 1), 1e-6);
        const double dt = temps[k] - 27;
        EXPECT_NEAR(plots[k].data[1], 1.0 * (1 + 2e-3 * dt + 1e-5 * dt * dt), 1e-9);
    }
}

// .save writes what it names, in its order; a name that is nothing is warned about.
TEST_F(Sweep, SaveChoosesTheVectors) {
    std::string text = run("t\nV1 in 0 1\nR1 in out 1k\nR2 out 0 1k\n.save i(v1) v(out)\n.op\n", 0);
    ASSERT_EQ(status_, 0);
    std::vector<ReadPlot> plots = read_plots(text);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].vars, (std::vector<std::string>{"i(v1)", "v(out)"}));
    EXPECT_NEAR(plots[0].data[0], -0.5e-3, 1e-15);
    EXPECT_NEAR(plots[0].data[1], 0.5, 1e-12);
}

}  // namespace
