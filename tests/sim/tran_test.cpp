// Transient responses against their closed forms, with both integration rules.
#include <gtest/gtest.h>

#include <cmath>

#include "sim_helpers.h"
#include "support/constants.h"

namespace korva {
namespace {

using test::real_vec;
using test::simulate;

struct StepCase {
    const char* name;
    const char* circuit;  // without analyses and options
    const char* vec;
    double tau;
    double (*exact)(double t, double tau);
};

double rc_charge(double t, double tau) { return 1 - std::exp(-t / tau); }
double rc_discharge(double t, double tau) { return 2 * std::exp(-t / tau); }
double rl_current(double t, double tau) { return 1e-3 * (1 - std::exp(-t / tau)); }
double rl_decay(double t, double tau) { return 5e-3 * std::exp(-t / tau); }

const StepCase kSteps[] = {
    {"rc charge", "V1 in 0 1\nR1 in out 1k\nC1 out 0 1u IC=0\n", "v(out)", 1e-3, rc_charge},
    {"rc discharge", "R1 out 0 2k\nC1 out 0 0.5u IC=2\n", "v(out)", 1e-3, rc_discharge},
    {"rl current", "V1 in 0 1\nR1 in a 1k\nL1 a 0 10m IC=0\n", "i(l1)", 10e-6, rl_current},
    {"rl decay", "R1 a 0 100\nL1 a 0 1m IC=5m\n", "i(l1)", 10e-6, rl_decay},
};

// Each rule, with the default tolerances and with a tight step, lands on the exponential at
// every point it computes; the scale is the time actually computed and ends at tstop.
TEST(SimTransient, StepResponsesMatchExponentials) {
    struct Setting {
        const char* options;
        double steps_per_tau;
        double tol;  // of the response's full swing
    };
    const Setting settings[] = {
        {".options method=trap\n", 20, 2e-4},
        {".options method=gear\n", 20, 5e-4},
        {".options method=trap reltol=1e-6\n", 200, 2e-6},
        {".options method=gear reltol=1e-6\n", 200, 5e-6},
    };
    for (const StepCase& c : kSteps) {
        for (const Setting& s : settings) {
            std::string net = std::string("t\n") + c.circuit + s.options;
            char tran[128];
            std::snprintf(tran, sizeof tran, ".tran %.17g %.17g 0 %.17g uic\n", c.tau / 10,
                          5 * c.tau, c.tau / s.steps_per_tau);
            net += tran;
            SCOPED_TRACE(net);
            test::SimOut r = simulate(net);
            ASSERT_TRUE(r.ok) << r.error;
            const RawPlot& p = r.plots[0];
            ASSERT_EQ(p.name, "Transient Analysis");
            std::vector<double> t = real_vec(p, "time"), v = real_vec(p, c.vec);
            ASSERT_GE(p.points, static_cast<size_t>(5 * s.steps_per_tau));
            EXPECT_EQ(t.front(), 0.0);
            EXPECT_DOUBLE_EQ(t.back(), 5 * c.tau);
            double swing = std::fabs(c.exact(0, c.tau) - c.exact(10 * c.tau, c.tau));
            double worst = 0;
            for (size_t j = 1; j < t.size(); ++j) {
                ASSERT_GT(t[j], t[j - 1]);
                ASSERT_LE(t[j] - t[j - 1], c.tau / s.steps_per_tau * (1 + 1e-9));
                worst = std::max(worst, std::fabs(v[j] - c.exact(t[j], c.tau)) / swing);
            }
            EXPECT_LT(worst, s.tol);
        }
    }
}

TEST(SimTransient, OperatingPointStartAndPulseCorners) {
    // Without uic the run starts at the operating point; the pulse's corners are time points.
    test::SimOut r = simulate(
        "t\nV1 in 0 PULSE(1 2 1m 0.1m 0.2m 1m 3m)\nR1 in out 1k\nC1 out 0 0.1u\n.tran 50u 5m\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(out)");
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    for (double corner : {1e-3, 1.1e-3, 2.1e-3, 2.3e-3, 4e-3, 4.1e-3}) {
        SCOPED_TRACE(corner);
        bool found = false;
        for (double x : t) found = found || std::fabs(x - corner) < 1e-15;
        EXPECT_TRUE(found);
    }
}

TEST(SimTransient, SineSourceAndTstart) {
    // A resistive divider follows its sine source exactly; tstart drops the points before it.
    test::SimOut r = simulate(
        "t\nV1 in 0 SIN(0.5 2 1k 0.2m 0 90)\nR1 in out 1k\nR2 out 0 1k\n.tran 10u 3m 1m\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), v = real_vec(r.plots[0], "v(out)");
    ASSERT_GT(t.size(), 150u);
    EXPECT_EQ(t.front(), 1e-3);
    for (size_t j = 0; j < t.size(); ++j) {
        double src = 0.5 + 2 * std::sin(2 * kPi * 1e3 * (t[j] - 0.2e-3) + kPi / 2);
        EXPECT_NEAR(v[j], src / 2, 1e-12);
    }
}

TEST(SimTransient, PwlAndExpSources) {
    test::SimOut r = simulate(
        "t\nV1 a 0 PWL(0 0 1m 2 2m 2 3m -1)\nR1 a 0 1k\n"
        "V2 b 0 EXP(0 1 0.5m 0.2m 2m 0.1m)\nR2 b 0 1k\n.tran 20u 4m\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time");
    std::vector<double> a = real_vec(r.plots[0], "v(a)"), b = real_vec(r.plots[0], "v(b)");
    for (size_t j = 0; j < t.size(); ++j) {
        double x = t[j];
        double pwl = x <= 1e-3   ? 2 * x / 1e-3
                     : x <= 2e-3 ? 2
                     : x <= 3e-3 ? 2 - 3 * (x - 2e-3) / 1e-3
                                 : -1;
        double e = x <= 0.5e-3 ? 0 : 1 - std::exp(-(x - 0.5e-3) / 0.2e-3);
        if (x > 2e-3) e += -(1 - std::exp(-(x - 2e-3) / 0.1e-3));
        EXPECT_NEAR(a[j], pwl, 1e-12);
        EXPECT_NEAR(b[j], e, 1e-12);
    }
}

// A long table: a triangle wave of 4,000 corners, each segment found by bisection.
TEST(SimTransient, LongPwlTableFollowsEverySegment) {
    std::string text = "t\nV1 a 0 PWL(";
    for (int k = 0; k <= 4000; ++k) text += std::to_string(k) + "u " + std::to_string(k % 2) + " ";
    text += ")\nR1 a 0 1k\n.tran 0.25u 4m\n";
    test::SimOut r = simulate(text);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), a = real_vec(r.plots[0], "v(a)");
    ASSERT_GT(t.size(), 16000u);
    for (size_t j = 0; j < t.size(); ++j) {
        double u = std::fmod(t[j] / 1e-6, 2.0);
        double want = u <= 1 ? u : 2 - u;
        ASSERT_NEAR(a[j], want, 1e-9) << "at " << t[j];
    }
}

// An undamped LC tank keeps its energy exactly under the trapezoidal rule and rings at
// 1/(2 pi sqrt(LC)), the rule's phase lag staying below (w h)^3 / 12 a step.
TEST(SimTransient, LcTankRingsAtItsResonance) {
    test::SimOut r = simulate("t\nL1 a 0 1m IC=1m\nC1 a 0 1u\n.tran 1u 2m 0 1u uic\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> t = real_vec(r.plots[0], "time"), i = real_vec(r.plots[0], "i(l1)");
    std::vector<double> v = real_vec(r.plots[0], "v(a)");
    double w = 1 / std::sqrt(1e-3 * 1e-6);
    double e0 = 0.5 * 1e-3 * 1e-6;  // 1/2 L I^2 at the start
    double lag = t.size() * std::pow(w * 1e-6, 3) / 12;
    // The first step, backward Euler from the initial condition, damps a little (its h is tiny).
    double e1 = 0.5 * 1e-3 * i[1] * i[1] + 0.5 * 1e-6 * v[1] * v[1];
    EXPECT_NEAR(e1 / e0, 1.0, 1e-6);
    for (size_t j = 2; j < t.size(); ++j) {
        double e = 0.5 * 1e-3 * i[j] * i[j] + 0.5 * 1e-6 * v[j] * v[j];
        EXPECT_NEAR(e / e1, 1.0, 1e-9);
        EXPECT_NEAR(i[j], 1e-3 * std::cos(w * t[j]), 1e-3 * 1.1 * lag + 1e-9);
    }
}

// Gear 2 damps the same tank a little every cycle (BDF2 is not energy-preserving), which is
// how the option shows that it is in force.
TEST(SimTransient, GearDampsTheLcTank) {
    test::SimOut r =
        simulate("t\nL1 a 0 1m IC=1m\nC1 a 0 1u\n.options method=gear\n.tran 1u 2m 0 1u uic\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<double> i = real_vec(r.plots[0], "i(l1)"), v = real_vec(r.plots[0], "v(a)");
    double prev = 1.0;
    for (size_t j = 1; j < i.size(); ++j) {
        double e = (0.5 * 1e-3 * i[j] * i[j] + 0.5 * 1e-6 * v[j] * v[j]) / (0.5 * 1e-3 * 1e-6);
        EXPECT_LE(e, prev * (1 + 1e-12));
        prev = e;
    }
    EXPECT_LT(prev, 0.9995);
    EXPECT_GT(prev, 0.99);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// tmax bounds the step, above tstep as well as below it; without it the step stays within tstep.
TEST(SimTransient, TmaxBoundsTheStep) {
    struct Case {
        const char* tran;
        double bound;
    };
    for (const Case& c : {Case{".tran 10u 10m", 10e-6}, Case{".tran 10u 10m 0 100u", 100e-6},
                          Case{".tran 100u 10m 0 3u", 3e-6}, Case{".tran 1 10m", 10e-3 / 50}}) {
        SCOPED_TRACE(c.tran);
        test::SimOut r = simulate(
            std::string("t\nV1 in 0 SIN(0 1 100)\nR1 in out 1k\nC1 out 0 1u\n") + c.tran + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> t = real_vec(r.plots[0], "time");
        double largest = 0;
        for (size_t j = 1; j < t.size(); ++j) largest = std::max(largest, t[j] - t[j - 1]);
        EXPECT_LE(largest, c.bound * (1 + 1e-9));
        EXPECT_GT(largest, c.bound * 0.5);  // the step does grow to its bound on this smooth curve
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// A half-wave rectifier with a reservoir capacitor against the same circuit's differential
// equation, C dv/dt = Is (e^((vin - v)/vt) - 1) + gmin (vin - v) - v / R, integrated here with
// classical Runge-Kutta at a step far below the conducting diode's time constant.
TEST(SimTransient, RectifierMatchesItsDifferentialEquation) {
    const double is = 1e-14, r = 1e3, c = 1e-6, f = 1e3, amp = 5, gmin = 1e-12;
    const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
    auto dvdt = [&](double t, double v) {
        double vin = amp * std::sin(2 * kPi * f * t);
        double vd = vin - v;
        return (is * std::expm1(vd / vt) + gmin * vd - v / r) / c;
    };
    const double dt = 2e-9, tstop = 3e-3;
    const size_t n = static_cast<size_t>(tstop / dt + 0.5);
    std::vector<double> ref(n + 1);
    double v = 0;
    ref[0] = 0;
    for (size_t k = 0; k < n; ++k) {
        double t = k * dt;
        double k1 = dvdt(t, v), k2 = dvdt(t + dt / 2, v + dt / 2 * k1);
        double k3 = dvdt(t + dt / 2, v + dt / 2 * k2), k4 = dvdt(t + dt, v + dt * k3);
        v += dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
        ref[k + 1] = v;
    }
    struct Setting {
        const char* options;
        const char* tran;
        double tol;  // volts, of a 4.4 V output
    };
    const Setting settings[] = {
        {"method=trap", ".tran 5u 3m", 6e-3},
        {"method=gear", ".tran 5u 3m", 10e-3},
        {"method=trap", ".tran 5u 3m 0 0.5u", 0.3e-3},
        {"method=gear", ".tran 5u 3m 0 0.5u", 0.8e-3},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(std::string(s.options) + " " + s.tran);
        test::SimOut res = simulate(std::string("t\nV1 in 0 SIN(0 5 1k)\nD1 in out dd\nC1 out 0 "
                                                "1u\nR1 out 0 1k\n.model dd D IS=1e-14\n") +
                                    ".options " + s.options + "\n" + s.tran + "\n");
        ASSERT_TRUE(res.ok) << res.error;
        std::vector<double> t = real_vec(res.plots[0], "time"),
                            out = real_vec(res.plots[0], "v(out)");
        double worst = 0;
        for (size_t j = 0; j < t.size(); ++j) {
            double pos = t[j] / dt;
            size_t k = std::min(static_cast<size_t>(pos), n - 1);
            double expected = ref[k] + (pos - k) * (ref[k + 1] - ref[k]);
            worst = std::max(worst, std::fabs(out[j] - expected));
        }
        EXPECT_LT(worst, s.tol);
    }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// Unity-coupled inductors: v(s) = sqrt(L2 / L1) v(a) at every time point, whatever the load.
TEST(SimTransient, CoupledInductorsKeepTheTurnsRatio) {
    for (const char* method : {"trap", "gear"}) {
        SCOPED_TRACE(method);
        test::SimOut r = simulate(
            std::string(
                "t\nV1 p 0 SIN(0 1 1k)\nRs p a 1\nL1 a 0 1m\nL2 s 0 9m\nK1 L1 L2 1\nRL s 0 100\n") +
            ".options method=" + method + "\n.tran 10u 3m\n");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<double> a = real_vec(r.plots[0], "v(a)"), s = real_vec(r.plots[0], "v(s)");
        double peak = 0;
        for (size_t j = 0; j < a.size(); ++j) {
            EXPECT_NEAR(s[j], 3 * a[j], 1e-9);
            peak = std::max(peak, std::fabs(a[j]));
        }
        EXPECT_GT(peak, 0.1);
    }
}

}  // namespace
}  // namespace korva
