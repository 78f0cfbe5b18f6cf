#include "analysis/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "support/constants.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

constexpr SpectrumWindow kWindows[] = {SpectrumWindow::Rectangular, SpectrumWindow::Hann,
                                       SpectrumWindow::BlackmanHarris};

std::vector<double> sampled(int n, double (*signal)(double)) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++) x[static_cast<std::size_t>(i)] = signal(kTwoPi * i / n);
    return x;
}

double db(double a) { return 20 * std::log10(a); }

TEST(SpectrumWindows, WeightsAndGains) {
    struct Case {
        SpectrumWindow window;
        double gain;       // the mean weight: the window's constant term
        double at_middle;  // the weight half way
    };
    const Case cases[] = {
        {SpectrumWindow::Rectangular, 1.0, 1.0},
        {SpectrumWindow::Hann, 0.5, 1.0},
        {SpectrumWindow::BlackmanHarris, 0.35875, 0.35875 + 0.48829 + 0.14128 + 0.01168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        EXPECT_NEAR(ft_window_gain(c.window, 64), c.gain, 1e-12);
        EXPECT_NEAR(ft_window_weight(c.window, 32, 64), c.at_middle, 1e-12);
        // Periodic: sample 0 and the left-out sample n weigh alike; symmetric about n/2.
        EXPECT_NEAR(ft_window_weight(c.window, 0, 64), ft_window_weight(c.window, 64, 64), 1e-12);
        EXPECT_NEAR(ft_window_weight(c.window, 10, 64), ft_window_weight(c.window, 54, 64), 1e-12);
    }
}

TEST(SpectrumTransform, SineOnABinReadsItsAmplitude) {
    // 3 sin at bin 8 plus a constant 0.5: every window reads 3 at bin 8 and 0.5 at bin 0.
    const std::vector<double> x = sampled(256, [](double a) { return 0.5 + 3 * std::sin(8 * a); });
    for (SpectrumWindow w : kWindows) {
        SCOPED_TRACE(static_cast<int>(w));
        std::vector<double> amp;
        ASSERT_TRUE(ft_amplitude_spectrum(x.data(), 256, w, amp));
        ASSERT_EQ(amp.size(), 129u);
        EXPECT_NEAR(amp[8], 3.0, 1e-9);
        EXPECT_NEAR(amp[0], 0.5, 1e-9);
        // Far from both lines nothing is left, whatever the window.
        for (int k = 20; k <= 128; k++) EXPECT_LT(amp[static_cast<std::size_t>(k)], 1e-9) << k;
    }
    // The rectangular window leaks nowhere for a line on a bin; Hann only into the neighbours.
    std::vector<double> rect, hann;
    ft_amplitude_spectrum(x.data(), 256, SpectrumWindow::Rectangular, rect);
    ft_amplitude_spectrum(x.data(), 256, SpectrumWindow::Hann, hann);
    EXPECT_LT(rect[7], 1e-9);
    EXPECT_NEAR(hann[7], 1.5, 1e-9);
    EXPECT_NEAR(hann[9], 1.5, 1e-9);
}

TEST(SpectrumTransform, TwoTonesBetweenBins) {
    // 1 at bin 20.5 and 1e-3 (-60 dB) at bin 60.5: half way between bins the rectangular
    // window's leakage buries the small tone, Blackman-Harris shows it within its scalloping.
    const std::vector<double> x = sampled(
        1024, [](double a) { return std::sin(20.5 * a) + 1e-3 * std::sin(60.5 * a + 1.0); });
    std::vector<double> rect, bh;
    ft_amplitude_spectrum(x.data(), 1024, SpectrumWindow::Rectangular, rect);
    ft_amplitude_spectrum(x.data(), 1024, SpectrumWindow::BlackmanHarris, bh);
    // The four-term window loses at most 0.83 dB half way between bins.
    EXPECT_NEAR(db(bh[20]), 0.0, 0.9);
    EXPECT_NEAR(db(bh[60]), -60.0, 0.9);
    // Between the tones the window's floor is more than 90 dB down.
    EXPECT_LT(db(bh[40]), -90.0);
    // The rectangular window's skirt from the big tone is far above -60 dB there.
    EXPECT_GT(db(rect[40]), -40.0);
}

TEST(SpectrumTransform, RefusesCountsThatAreNoPowerOfTwo) {
    const std::vector<double> x(12, 1.0);
    for (int n : {0, 1, 3, 12}) {
        SCOPED_TRACE(n);
        std::vector<double> amp{7.0};
        EXPECT_FALSE(ft_amplitude_spectrum(x.data(), n, SpectrumWindow::Hann, amp));
        EXPECT_TRUE(amp.empty());
    }
}

// ---- The command --------------------------------------------------------------------------

class SpectrumCommand : public ::testing::Test {
  protected:
    // Two 1 kHz periods (plus one end sample) of 1.5 V at 1 kHz and 0.25 V at 3 kHz in
    // unknown1, sampled every 1 us.
    void transient() {
        t.run({"set curplot = new", "let time = vector(2001) * 1e-6",
               "let w = 6.283185307179586e3 * time", "let v = 1.5 * sin(w) + 0.25 * sin(3 * w)"});
    }
    Plot* plot(const char* name) {
        for (const auto& p : t.session.vec.plot_list)
            if (p->short_name == name) return p.get();
        return nullptr;
    }
    Vector* in(Plot* p, const char* name) { return vec_find_in_plot(t.session, name, p); }
    TestSession t;
};

TEST_F(SpectrumCommand, KeepsTheSpectrumAsANewPlot) {
    transient();
    t.sink.clear();
    t.run({"spectrum rect v"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(t.sink.output(), "spect1: spectrum of unknown1\n");
    EXPECT_EQ(t.session.vec.current_plot->short_name, "unknown1");
    Plot* p = plot("spect1");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->scale, nullptr);
    EXPECT_EQ(p->scale->name, "frequency");
    EXPECT_STREQ(type_name(t.session, p->scale->type), "frequency");
    // 2001 samples: the grid takes 2048 points over the 2 ms, so bin k is k * 500 Hz.
    ASSERT_EQ(p->scale->length(), 1025);
    EXPECT_DOUBLE_EQ(p->scale->real_data[2], 1000.0);
    Vector* v = in(p, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(type_units(t.session, v->type), "dB");
    EXPECT_NEAR(v->real_data[2], db(1.5), 0.01);
    EXPECT_NEAR(v->real_data[6], db(0.25), 0.01);
    EXPECT_LT(v->real_data[4], -60.0);
}

TEST_F(SpectrumCommand, OptionsChooseRangeGridWindowAndScale) {
    transient();
    // The last millisecond only, on 256 points, linear: bin k is k kHz.
    t.run({"spectrum hann linear from=1m to=2m points=200 v"});
    EXPECT_EQ(t.sink.reports(), "");
    Plot* p = plot("spect1");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->scale->length(), 129);
    EXPECT_NEAR(p->scale->real_data[3], 3000.0, 1e-6);
    Vector* v = in(p, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, 0);  // the analysed vector's own
    EXPECT_NEAR(v->real_data[1], 1.5, 1e-3);
    EXPECT_NEAR(v->real_data[3], 0.25, 1e-3);
    EXPECT_NE(p->title.find("Hann window, 256 points"), std::string::npos) << p->title;
}

TEST_F(SpectrumCommand, HarmonicsAsFourierFindsThem) {
    transient();
    t.run({"set nfreqs = 4", "spectrum fund=1k v", "spectrum fund=1k db v"});
    EXPECT_EQ(t.sink.reports(), "");
    Plot* linear = plot("harm1");
    Plot* in_db = plot("harm2");
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(in_db, nullptr);
    EXPECT_EQ(linear->scale->real_data.values(), (std::vector<double>{0, 1000, 2000, 3000}));
    Vector* v = in(linear, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->plot_type, PlotType::Comb);
    EXPECT_NEAR(v->real_data[1], 1.5, 1e-6);
    EXPECT_NEAR(v->real_data[3], 0.25, 1e-6);
    EXPECT_NEAR(in(in_db, "v")->real_data[1], db(1.5), 1e-5);
}

TEST_F(SpectrumCommand, Messages) {
    struct Case {
        const char* line;
        const char* reports;
    };
    const Case cases[] = {
        {"spectrum hann points=8 v", "Error: spectrum: points must be 16 to 16777216\n"},
        {"spectrum from=abc v", "Error: spectrum: bad value in from=abc\n"},
        {"spectrum from=3m v", "Error: spectrum: no time range to analyse\n"},
        {"spectrum fund=0 v", "Error: bad fund freq 0\n"},
        {"spectrum fund=300 v", "Error: wavelength longer than time span\n"},
        {"spectrum hann", "Error: spectrum: no vectors named\n"},
        {"spectrum v[0]", "Error: spectrum: no time range to analyse\n"},
        {"spectrum nosuch", "Error: nosuch: no such vector.\n"},
    };
    transient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.sink.clear();
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), c.reports);
    }
    // Nothing was kept.
    EXPECT_EQ(plot("spect1"), nullptr);
    EXPECT_EQ(plot("harm1"), nullptr);
}

TEST_F(SpectrumCommand, KeepsWhatCameBeforeAStop) {
    transient();
    t.run({"let u = 2 * v", "spectrum u v[0] v"});
    EXPECT_EQ(t.sink.reports(), "Error: spectrum: no time range to analyse\n");
    Plot* p = plot("spect1");
    ASSERT_NE(p, nullptr);
    EXPECT_NE(in(p, "u"), nullptr);
    EXPECT_EQ(in(p, "v"), nullptr);
}

TEST_F(SpectrumCommand, ExpressionsGetNamesAPlotLineCanGive) {
    transient();
    t.run({"let v(out) = v", "spectrum v(out) v + 1 2 * v"});
    EXPECT_EQ(t.sink.reports(), "");
    Plot* p = plot("spect1");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> names;
    for (const auto& v : p->vectors) names.push_back(v->name);
    EXPECT_EQ(names, (std::vector<std::string>{"frequency", "v(out)", "s2", "s3"}));
}

TEST_F(SpectrumCommand, RefusesPlotsWithoutATimeScale) {
    t.run({"spectrum v"});
    EXPECT_EQ(t.sink.reports(), "Error: no vectors loaded.\n");
    t.sink.clear();
    t.run({"set curplot = new", "let f = j(vector(4))", "let v = f"});
    t.sink.clear();
    t.run({"spectrum v"});
    EXPECT_EQ(t.sink.reports(), "Error: spectrum needs real time scale\n");
}

}  // namespace
