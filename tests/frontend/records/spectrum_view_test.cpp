/*
 * Checks how spectrum commands are put together and how their result plots are found. A fourier
 * line is taken apart and rebuilt as a harmonics command, while typed FFT fields are checked first
 * and an accepted request becomes a line. The last test runs real commands in a session and finds
 * the new plots by a serial number taken beforehand.
 */
#include "frontend/records/spectrum_view.h"

#include <gtest/gtest.h>

#include <string>

#include "support/capture_sink.h"
#include "vectors/vectors.h"

namespace {

TEST(SpectrumView, FourierRunOfTheDialogsLine) {
    struct Case {
        const char* line;
        bool is_run;
        const char* fundamental;
        const char* vectors;
    };
    // The word fourier has to stand alone, followed by a number and at least one vector. The
    // number stays text, so 2.0000e+04 keeps its zeros.
    const Case cases[] = {
        {"fourier 2.0000e+04 v(out)", true, "2.0000e+04", "v(out)"},
        {"  fourier\t1k  v(in) v(out) ", true, "1k", "v(in) v(out)"},
        {"fourier 1k", false, "", ""},
        {"fouriers 1k v", false, "", ""},
        {"set nfreqs = 10", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<FourierRun> r = fourier_run_of(c.line);
        ASSERT_EQ(r.has_value(), c.is_run);
        // The rows that are no run end here, since an empty r must not be dereferenced.
        if (!r) continue;
        EXPECT_EQ(r->fundamental, c.fundamental);
        EXPECT_EQ(r->vectors, c.vectors);
        EXPECT_EQ(fourier_title(*r), std::string("Fourier: ") + c.vectors);
    }
    const FourierRun run{"2.0000e+04", "v(out)"};
    EXPECT_EQ(fourier_harmonics_line(run, true), "spectrum fund=2.0000e+04 db v(out)");
    EXPECT_EQ(fourier_harmonics_line(run, false), "spectrum fund=2.0000e+04 linear v(out)");
}

TEST(SpectrumView, FftFieldsAndLine) {
    TestSession t;
    struct Case {
        const char* curve;
        const char* from;
        const char* to;
        FftField field;
        const char* refusal;
    };
    // A curve of blanks counts as none. In the last row the suffixes count: 2m is 0.002, above 1m.
    const Case refused[] = {
        {" ", "0", "1", FftField::Curve, "Curve: choose a curve of the window."},
        {"v(out)", "abc", "1", FftField::From, "From: \"abc\" is not a number."},
        {"v(out)", "0", "", FftField::To, "To: enter a number."},
        {"v(out)", "2m", "1m", FftField::To, "To: must be greater than From."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.refusal);
        const FftCheck r = fft_check(t.session, c.curve, FftWindow::Hann, c.from, c.to);
        EXPECT_FALSE(r.request);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.refusal, c.refusal);
    }
    const FftCheck ok =
        fft_check(t.session, " v(out) ", FftWindow::BlackmanHarris, "100u", "0.30000000000000004");
    ASSERT_TRUE(ok.request);
    // Numbers go into the line exactly, so the range is the one the window showed.
    EXPECT_EQ(fft_line(*ok.request), "spectrum bh from=1e-04 to=0.30000000000000004 v(out)");
    EXPECT_EQ(fft_line({"v(a) - v(b)", FftWindow::Rectangular, -1e-9, 2.5}),
              "spectrum rect from=-1e-09 to=2.5 v(a) - v(b)");
}

TEST(SpectrumView, PlotLineAndNewestPlotOfAKind) {
    TestSession t;
    t.run({"set curplot = new", "let time = vector(64) * 1u", "let v = sin(time * 1e5)"});
    // Has to be taken before the spectrum commands run: plots made up to here do not count.
    const std::uint64_t before = spectrum_serial_now(t.session);
    EXPECT_EQ(spectrum_plot_after(t.session, "spect", before), nullptr);
    t.run({"spectrum v v * 2", "spectrum fund=50k v"});
    EXPECT_EQ(t.sink.reports(), "");
    Plot* spect = spectrum_plot_after(t.session, "spect", before);
    Plot* harm = spectrum_plot_after(t.session, "harm", before);
    ASSERT_NE(spect, nullptr);
    ASSERT_NE(harm, nullptr);
    // The second expression, v * 2, is no plain name; its column is called s2.
    EXPECT_EQ(spectrum_plot_line(*spect),
              "plot " + spect->short_name + ".v " + spect->short_name + ".s2");
    // Only plots made after the serial count, and only of the kind named.
    EXPECT_EQ(spectrum_plot_after(t.session, "spect", spectrum_serial_now(t.session)), nullptr);
    // The kind has to match whole: "spec" does not find "spect".
    EXPECT_EQ(spectrum_plot_after(t.session, "spec", before), nullptr);
}

}  // namespace
