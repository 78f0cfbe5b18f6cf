/*
 * Checks the measuring functions and the meas command against values worked out by hand or
 * computed with numpy. Small signals go through the functions by eval and straight into the
 * kernels; command lines go through cp_evloop, which leaves the result as a vector of the current
 * plot, the printed line in the sink's output and errors in its reports. meas_crossing, which
 * finds where a signal passes a level, is also called directly. The numpy tests run several lines
 * in one session and read each result back by name.
 */
#include "vectors/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "db_helpers.h"
#include "expr_helpers.h"
#include "interp/interp.h"
#include "vectors/vectors.h"

namespace {

// ---- the functions, on a short non-uniform signal ----

// time 0, 1, 3 and y 1, 3, -1: every trapezoid and difference is easy to work out by hand.
class MeasureFunctions : public ExprTest {
  protected:
    void SetUp() override {
        ExprTest::SetUp();
        set_time({0.0, 1.0, 3.0});
        add("y", {1.0, 3.0, -1.0});
        add_complex("c", {{1.0, 1.0}, {3.0, 0.0}, {-1.0, 2.0}});
    }
};

TEST_F(MeasureFunctions, ValuesAgainstTheScale) {
    struct Case {
        const char* text;
        std::vector<double> want;
    };
    // The integrals are running ones and start at 0: for y the steps add 1 * (1 + 3) / 2 = 2 and 2
    // * (3 - 1) / 2 = 2, giving 0, 2, 4. At the middle point deriv takes (-1 - 1) / (3 - 0) =
    // -2/3. A single value, as in avg(max(y)) and rms(-2), has no span to divide by; avg returns
    // it unchanged and rms its magnitude.
    const Case cases[] = {
        {"max(y)", {3.0}},
        {"min(y)", {-1.0}},
        {"pp(y)", {4.0}},
        // (1 * (1 + 3) / 2 + 2 * (3 - 1) / 2) / 3
        {"avg(y)", {4.0 / 3.0}},
        // y^2 = 1, 9, 1: (1 * 10 / 2 + 2 * 10 / 2) / 3 = 5
        {"rms(y)", {std::sqrt(5.0)}},
        {"integ(y)", {0.0, 2.0, 4.0}},
        // one-sided, central (over the two steps), one-sided
        {"deriv(y)", {2.0, -2.0 / 3.0, -2.0}},
        {"abs(y - 2)", {1.0, 1.0, 3.0}},
        // |c|^2 = 2, 9, 5: (1 * 11 / 2 + 2 * 14 / 2) / 3 = 6.5
        {"rms(c)", {std::sqrt(6.5)}},
        {"avg(max(y))", {3.0}},
        {"rms(-2)", {2.0}},
        {"integ(time)", {0.0, 0.5, 4.5}},
        {"deriv(time)", {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Vector* v = eval(c.text);
        ASSERT_NE(v, nullptr) << reports();
        ASSERT_TRUE(v->is_real());
        ASSERT_EQ(reals(v).size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); i++)
            EXPECT_NEAR(v->real_data[i], c.want[i], 1e-12) << i;
    }
    EXPECT_EQ(reports(), "");
}

TEST_F(MeasureFunctions, ComplexDataKeepsBothParts) {
    const Vector* avg = eval("avg(c)");
    ASSERT_NE(avg, nullptr);
    ASSERT_FALSE(avg->is_real());
    EXPECT_NEAR(avg->complex_data[0].re, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(avg->complex_data[0].im, 2.5 / 3.0, 1e-12);  // (1 * 1 / 2 + 2 * 2 / 2) / 3
    const Vector* integ = eval("integ(c)");
    ASSERT_NE(integ, nullptr);
    ASSERT_EQ(integ->complex_data.size(), 3u);
    EXPECT_NEAR(integ->complex_data[2].re, 4.0, 1e-12);
    EXPECT_NEAR(integ->complex_data[2].im, 2.5, 1e-12);
    const Vector* deriv = eval("deriv(c)");
    ASSERT_NE(deriv, nullptr);
    // The imaginary parts are 1, 0, 2: the left end gives (0 - 1) / 1 and the middle point (2 - 1)
    // / 3.
    EXPECT_NEAR(deriv->complex_data[0].im, -1.0, 1e-12);
    EXPECT_NEAR(deriv->complex_data[1].im, 1.0 / 3.0, 1e-12);
}

TEST_F(MeasureFunctions, DomainAndLengthMessages) {
    add("one", {4.0});
    add("long", {1.0, 2.0, 3.0, 4.0});
    struct Case {
        const char* text;
        const char* message;
    };
    // Four points cannot be paired with three scale values, and a single point has no neighbour to
    // form a slope with.
    const Case cases[] = {
        {"max(c)", "Error: argument has complex data\n"},
        {"min(c)", "Error: argument has complex data\n"},
        {"pp(c)", "Error: argument has complex data\n"},
        {"deriv(one)", "Error: argument out of range for deriv\n"},
        {"avg(long)", "Error: lengths don't match\n"},
        {"integ(long)", "Error: lengths don't match\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t_.sink.clear();
        EXPECT_EQ(eval(c.text), nullptr);
        EXPECT_EQ(reports(), c.message);
    }
    // A scale that does not move: no average, and no slope at the repeated point.
    set_time({1.0, 1.0, 1.0});
    // Average and rms divide by the span of the scale and the slope by the step between points.
    // Both are zero here, so the call must fail instead of returning an infinity or NaN.
    for (const char* text : {"avg(y)", "rms(y)", "deriv(y)"}) {
        SCOPED_TRACE(text);
        t_.sink.clear();
        EXPECT_EQ(eval(text), nullptr);
        const std::string name = std::string(text).substr(0, std::string(text).find('('));
        EXPECT_EQ(reports(), "Error: argument out of range for " + name + "\n");
    }
}

// in has no scale, so the points lie at 0 to 4: the area under 2x is 16, over a span of 4.
TEST(MeasureKernels, WithoutAScaleTheIndexIsTheAbscissa) {
    TestSession t;
    const double y[] = {0.0, 2.0, 4.0, 6.0, 8.0};
    UnaryInput in;
    in.re = y;
    in.length = 5;
    UnaryOutput out;
    ASSERT_TRUE(ft_avg(t.session, in, out));
    EXPECT_DOUBLE_EQ(out.re[0], 4.0);
    // out still holds the average; comparing with exactly five values shows that ft_deriv replaces
    // old contents and does not append.
    ASSERT_TRUE(ft_deriv(t.session, in, out));
    EXPECT_EQ(out.re, std::vector<double>(5, 2.0));
}

// ---- the meas command, on a triangle ----

// time 0 to 10, y rising 0 to 5 and falling back to 0: crossings and windows by hand.
class MeasCommand : public ExprTest {
  protected:
    void SetUp() override {
        ExprTest::SetUp();
        std::vector<double> t, y;
        for (int i = 0; i <= 10; i++) {
            t.push_back(i);
            y.push_back(i <= 5 ? i : 10 - i);
        }
        set_time(t);
        add("y", y);
    }
    void run(const std::string& line) {
        t_.sink.clear();
        cp_evloop(s_, line);
    }
};

// Without a count, when takes the first crossing in either direction. rise, fall and cross choose
// the direction and the number of the crossing, and last takes the final one in the window.
TEST_F(MeasCommand, FormsAndResults) {
    struct Case {
        const char* line;
        double want;
    };
    // Each half of the triangle adds 42.5 to the integral of y^2, so rms is the root of 85 / 10.
    // trig and targ give target time minus trigger time: y falls through 4 at 6 and rises through
    // 1 at 1, which yields -5. A comparison such as y>=2 is a signal of 0 and 1 that steps between
    // times 1 and 2 and passes 0.5 at 1.5. In the last row each side has its own from: the trigger
    // is at 1 and the target, sought from 5, at 9.
    const Case cases[] = {
        {"meas m max y", 5.0},
        {"meas m min y", 0.0},
        {"meas m pp y", 5.0},
        {"meas m avg y", 2.5},
        {"meas m rms y", std::sqrt(8.5)},  // segments' (a^2 + b^2) / 2 sum to 42.5 over 10
        {"meas m integ y", 25.0},
        {"meas m max y from=6.5", 3.5},  // the window's end interpolated
        {"meas m avg y from=2 to=4", 3.0},
        {"meas m integ y from=0.5 to=1.5", 1.0},
        {"meas m min y from = 1 to = 2", 1.0},
        {"meas m find y at=2.5", 2.5},
        {"meas m find y at=7.25", 2.75},
        {"meas m find y*2 at=1", 2.0},
        {"meas m when y=2.5", 2.5},
        {"meas m when y = 2.5 fall=1", 7.5},
        {"meas m when y=2.5 cross=2", 7.5},
        {"meas m when y=2.5 rise=last", 2.5},
        {"meas m when y=2.5 cross=last", 7.5},
        {"meas m when y=1+1", 2.0},
        {"meas m when y>=2=0.5 rise=1", 1.5},  // only the last "=" splits
        {"meas m trig y val=1 rise=1 targ y val=1 fall=1", 8.0},
        {"meas m trig at=2 targ y val=4 fall=1", 4.0},
        {"meas m trig y val=4 fall=1 targ y val=1 rise=1", -5.0},
        // Crossings searched within from= and to=, counted from the window's start; the
        // segment a window's end cuts still counts where its crossing lies inside.
        {"meas m when y=2.5 from=3", 7.5},
        {"meas m when y=1.5 from=1.2", 1.5},
        {"meas m when y=1.5 from=1.7", 8.5},
        {"meas m when y=2.5 to=5", 2.5},
        {"meas m when y=2.5 cross=last to=7", 2.5},
        {"meas m when y=2.5 cross=2 from=1 to=9", 7.5},
        {"meas m trig y val=1 rise=1 from=0.5 targ y val=1 cross=1 from=5", 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run(c.line);
        EXPECT_EQ(reports(), "");
        // m stays from row to row and each result replaces the last, so a row that stored nothing
        // would show the previous value.
        const Vector* m = vec_lookup(s_, "m");
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->length(), 1);
        EXPECT_TRUE(m->flags & FLAG_PERMANENT);
        EXPECT_NEAR(m->real_data[0], c.want, 1e-12);
        EXPECT_EQ(t_.sink.output(), "m = " + cp_printnum(s_, c.want) + "\n");
    }
}

TEST_F(MeasCommand, FailuresStoreNothing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Counts start at 1, so rise=0 is a syntax error. The data ends at time 10, and at=11 is
    // refused rather than extrapolated. y,y builds a complex value, which max cannot order. all is
    // the wildcard word of vec_lookup, so a result may not take that name.
    const Case cases[] = {
        {"meas m max", "meas: too few args.\n"},
        {"meas m median y", "Error: bad meas syntax\n"},
        {"meas m when y", "Error: bad meas syntax\n"},
        {"meas m when y=", "Error: bad meas syntax\n"},
        {"meas m find y", "Error: bad meas syntax\n"},
        {"meas m max y at=1", "Error: bad meas syntax\n"},
        {"meas m when y=2 rise=0", "Error: bad meas syntax\n"},
        {"meas m when y=2 rise=1 fall=1", "Error: bad meas syntax\n"},
        {"meas m trig y val=1", "Error: bad meas syntax\n"},
        {"meas m max y from=", "Error: bad meas syntax\n"},
        {"meas m max y from=20", "Error: meas m: no points in range\n"},
        {"meas m find y at=11", "Error: meas m: no points in range\n"},
        {"meas m when y=9", "Error: meas m: no crossing found\n"},
        // Touching the level and turning back is no crossing.
        {"meas m when y=5", "Error: meas m: no crossing found\n"},
        {"meas m when y=2.5 rise=2", "Error: meas m: no crossing found\n"},
        {"meas m when y=2.5 rise=1 from=3", "Error: meas m: no crossing found\n"},
        {"meas m when y=2.5 from=3 to=7", "Error: meas m: no crossing found\n"},
        {"meas m when y=2.5 from=", "Error: bad meas syntax\n"},
        {"meas m trig y val=1 targ y val=6", "Error: meas m: no crossing found\n"},
        {"meas m max nosuch", "Error: nosuch: no such vector.\n"},
        {"meas all max y", "Error: bad variable name all\n"},
        {"meas m max y,y", "Error: argument has complex data\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        run(c.line);
        EXPECT_EQ(reports(), c.message);
        EXPECT_EQ(t_.sink.output(), "");
        EXPECT_EQ(vec_lookup(s_, "m"), nullptr);
    }
}

TEST_F(MeasCommand, ANewValueReplacesTheOld) {
    run("meas m max y");
    run("meas m min y");
    run("let k = m + 1");
    // max leaves 5 in m and min leaves 0, so k tells which one was read: 1 means the second, 6
    // would mean the first.
    const Vector* k = vec_lookup(s_, "k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->real_data[0], 1.0);
    // A failing measurement leaves the old value alone.
    run("meas m when y=99");
    ASSERT_NE(vec_lookup(s_, "m"), nullptr);
    EXPECT_EQ(vec_lookup(s_, "m")->real_data[0], 0.0);
}

TEST_F(MeasCommand, NeverReplacesTheScaleOrLoadedData) {
    // "meas time max y" once replaced the time data: every later plot failed on its length.
    run("meas TIME max y");
    // The name is compared without regard to case and reported as typed.
    EXPECT_EQ(reports(), "Error: meas: TIME is a vector of the plot; choose another name\n");
    EXPECT_EQ(t_.sink.output(), "");
    ASSERT_NE(vec_lookup(s_, "time"), nullptr);
    EXPECT_EQ(vec_lookup(s_, "time")->length(), 11);

    TestSession t;
    // add_plot gives its vectors two points, so a length of 2 below means that v(out) was not
    // overwritten by a one-value result.
    db_test::add_plot(t.session, "Transient Analysis", {"time", "v(out)"});
    cp_evloop(t.session, "meas v(out) max v(out)");
    EXPECT_EQ(t.sink.reports(),
              "Error: meas: v(out) is a vector of the plot; choose another name\n");
    EXPECT_EQ(vec_lookup(t.session, "v(out)")->length(), 2);
    // A name of the measurer's own is replaced as before.
    t.sink.clear();
    cp_evloop(t.session, "meas peak max v(out)");
    cp_evloop(t.session, "meas peak min v(out)");
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(vec_lookup(t.session, "peak")->real_data, std::vector<double>{0.0});
}

// The word after meas is taken as an analysis when a name and then a measurement kind follow it.
// It is checked against the current plot and does not select another one: further down, meas tran
// fails while ac1 is current although tran1 still exists.
TEST_F(MeasCommand, AnAnalysisWordChecksTheCurrentPlot) {
    // Plots as a simulator names them: tran1 (time and w = 0, 1), then ac1.
    db_test::add_plot(s_, "Transient Analysis", {"time", "w"});
    run("meas tran m max w");
    EXPECT_EQ(reports(), "");
    ASSERT_NE(vec_lookup(s_, "m"), nullptr);
    EXPECT_EQ(vec_lookup(s_, "m")->real_data[0], 1.0);
    run("meas ac bw when w=0.5");
    EXPECT_EQ(reports(), "Error: meas ac: plot tran1 holds no ac analysis\n");
    EXPECT_EQ(vec_lookup(s_, "bw"), nullptr);
    // Followed by a measurement kind, the word is the value's name.
    run("meas tran max w");
    EXPECT_EQ(reports(), "");
    ASSERT_NE(vec_lookup(s_, "tran"), nullptr);
    EXPECT_EQ(vec_lookup(s_, "tran")->real_data[0], 1.0);
    db_test::add_plot(s_, "AC Analysis", {"frequency", "g"});
    run("meas tran m2 max g");
    EXPECT_EQ(reports(), "Error: meas tran: plot ac1 holds no tran analysis\n");
    EXPECT_EQ(vec_lookup(s_, "m2"), nullptr);
    run("meas ac m2 max g");
    EXPECT_EQ(reports(), "");
    EXPECT_NE(vec_lookup(s_, "m2"), nullptr);
}

TEST(MeasCrossing, LevelRunsAndDirections) {
    const double x[] = {0, 1, 2, 3, 4, 5, 6};
    const double y[] = {0, 1, 1, 1, 2, 1, 0};
    const MeasSeries series{x, y, 7};
    // The signal reaches 1 at x = 1 and stays there before it goes on up: it crossed at 1.
    EXPECT_EQ(meas_crossing(series, 1.0, MeasEdge::Rise, 1), 1.0);
    // The curve comes down from 2 at x = 4, reaches 1 at x = 5 and goes on to 0, so the fall is
    // placed at 5.
    EXPECT_EQ(meas_crossing(series, 1.0, MeasEdge::Fall, 1), 5.0);
    // 1.5 is passed at 3.5 going up and at 4.5 going down; count 0 asks for the last crossing,
    // which is the second here.
    EXPECT_EQ(meas_crossing(series, 1.5, MeasEdge::Cross, 2), 4.5);
    EXPECT_EQ(meas_crossing(series, 1.5, MeasEdge::Cross, 0), 4.5);
    // The curve also ends at 0, at x = 6, but does not go through it, so neither end counts.
    EXPECT_EQ(meas_crossing(series, 0.0, MeasEdge::Cross, 1), std::nullopt);  // starts there
    EXPECT_EQ(meas_crossing(series, 3.0, MeasEdge::Cross, 0), std::nullopt);
}

// ---- against numpy, on the shared rawfiles ----

// Figures computed once by bench/peers/measure_numpy.py, which reads the rawfiles with a
// reader of its own and measures with numpy (trapezoids, linear interpolation of crossings).
constexpr double kRcRiseTime = 1.0969750908499491e-09;
constexpr double kRcDelay = 3.477643954574e-10;
constexpr double kRcAvg = 0.44999642854182725;
constexpr double kRcMax = 0.49997802752106002;
constexpr double kRcIntegWindow = 4.7088954984944948e-10;
constexpr double kRcAt1ns = 0.43250966033216887;
constexpr double kAcMinus3dB = 158.78002247144138;
constexpr double kSynthRms = 1.6353623573939458;
constexpr double kSynthAvg = 0.92441003998108318;
constexpr double kSynthIntegEnd = 0.0013866150599716248;
// Just under 4, because the crest at 0.25 ms lies between samples 166 and 167, which are 1.5 us
// apart.
constexpr double kSynthPp = 3.9999901304037166;
// The sine has a period of 1 ms and starts on the level 0.5, which is no crossing, so the first
// fall comes at 0.5 ms and the first rise at 1 ms.
constexpr double kSynthRise1 = 0.00099999999835506193;
constexpr double kSynthFall1 = 0.00050000000164493821;
constexpr double kSynthDeriv100 = 7386.2179722545297;

struct Expected {
    const char* line;
    const char* result;
    double want;
};

// Runs each line in the caller's session and reads the named result back from it, so the plot to
// measure has to be current before the call.
void expect_all(TestSession& t, const std::vector<Expected>& cases) {
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        cp_evloop(t.session, c.line);
        EXPECT_EQ(t.sink.reports(), "");
        const Vector* v = vec_lookup(t.session, c.result);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->is_real());
        // The bound is relative, since the figures run from below 1e-9 to above 7e3 and one fixed
        // bound could not suit both ends.
        EXPECT_NEAR(v->real_data[0], c.want, 1e-9 * std::fabs(c.want));
    }
}

TEST(MeasNumpy, RcTransientRiseTimeAndDelay) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    TestSession t;
    db_load_file(t.session, testdata_dir() + "/spectre-rc-four-plots.ascii.raw");
    // O settles near 0.5, so 0.05 and 0.45 are its 10 and 90 percent points and 0.25 the half.
    // With at=0 as trigger, td equals the plain time of the half crossing. The avg command and the
    // avg function must agree.
    expect_all(t, {
                      {"meas tr trig O val=0.05 rise=1 targ O val=0.45 rise=1", "tr", kRcRiseTime},
                      {"meas td trig at=0 targ O val=0.25 rise=1", "td", kRcDelay},
                      {"meas half when O=0.25", "half", kRcDelay},
                      {"meas a avg O", "a", kRcAvg},
                      {"let a2 = avg(O)", "a2", kRcAvg},
                      {"meas mx max O", "mx", kRcMax},
                      {"meas iw integ O from=1n to=2n", "iw", kRcIntegWindow},
                      {"meas f find O at=1n", "f", kRcAt1ns},
                  });
}

// Both lines must give the same frequency: the first uses a fixed level, the second a level
// computed from the input, 3 dB below it, and asks for the falling crossing.
TEST(MeasNumpy, AcResponseMinus3dBFrequency) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    TestSession t;
    db_load_file(t.session, testdata_dir() + "/k44-ac.ascii.raw");
    // The frequency scale is complex (with garbage imaginary parts): its real part counts.
    expect_all(t, {{"meas f3db when db(v(out))=-3", "f3db", kAcMinus3dB},
                   {"meas f3db2 when db(v(out)) = db(v(in)) - 3 fall=1", "f3db2", kAcMinus3dB}});
}

TEST(MeasNumpy, SineRmsAverageAndCrossings) {
    TestSession t;
    // t runs from 0 to 1.5 ms in 1000 steps, one and a half periods of the sine. The crossing
    // times come out in seconds, so t has to serve as the scale of v.
    t.run({"set curplot = new", "let t = vector(1001) * 1.5e-6",
           "let v = 2 * sin(6.283185307179586 * 1000 * t) + 0.5"});
    expect_all(t, {
                      {"let r = rms(v)", "r", kSynthRms},
                      {"meas r2 rms v", "r2", kSynthRms},
                      {"let a = avg(v)", "a", kSynthAvg},
                      {"let i = integ(v)[1000]", "i", kSynthIntegEnd},
                      {"let p = pp(v)", "p", kSynthPp},
                      {"meas up when v=0.5 rise=1", "up", kSynthRise1},
                      {"meas down when v=0.5 fall=1", "down", kSynthFall1},
                      {"let d = deriv(v)[100]", "d", kSynthDeriv100},
                  });
}

}  // namespace
