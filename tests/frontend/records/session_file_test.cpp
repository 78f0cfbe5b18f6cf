/*
 * Checks the text form of a saved session in both directions. A hand-built session is written,
 * read back and written again, and both the fields and the text have to match. The other tests
 * feed the reader damaged, foreign, oversized and overlong text. It returns a list of messages
 * beside the session it could still build, so the tests look at both halves of the result.
 */
#include "frontend/records/session_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SessionFile two_windows() {
    SessionFile s;
    // Quotes and a backslash inside a quoted path come back whole only if the writer marks them
    // and the reader undoes it.
    s.files = {"/data/amp.raw", "/data/with \"quotes\" and \\ back.raw"};
    s.modern = true;
    SessionWindow main;
    main.main = true;
    main.geometry = SessionGeometry{10, 20, 1049, 889};
    main.analysis = AnalysisChoice::Ac;
    main.line = "plot db(v(out)) ph(v(out)) xlog";
    main.zoom = SessionZoom{1e3, 1.0 / 3.0, -40.5, 6.02};
    main.zoom->xhigh = 1e6 + 1.0 / 3.0;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so it comes back equal only if 17 significant
    // digits are written.
    main.cursors.a = 0.1 + 0.2;
    main.bound_file = s.files[1];
    main.bound_index = 2;
    SessionWindow plot;
    plot.geometry = SessionGeometry{-5, 0, 640, 480};
    plot.line = "plot \"v(in)\" v(out); plot i(v1)";
    plot.pane_zooms = {{1, {0, 1e-3, -2e-3, 5e-4}}};
    plot.cursors.b = -2.5e-9;
    s.windows = {main, plot};
    return s;
}

void expect_equal(const SessionFile& a, const SessionFile& b) {
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(a.modern, b.modern);
    // A failed ASSERT leaves this helper, not the calling test. It guards the loop, which indexes
    // both lists by the size of the first.
    ASSERT_EQ(a.windows.size(), b.windows.size());
    for (std::size_t i = 0; i < a.windows.size(); i++) {
        SCOPED_TRACE(i);
        const SessionWindow &x = a.windows[i], &y = b.windows[i];
        EXPECT_EQ(x.main, y.main);
        EXPECT_EQ(x.geometry, y.geometry);
        EXPECT_EQ(x.analysis, y.analysis);
        EXPECT_EQ(x.line, y.line);
        EXPECT_EQ(x.zoom, y.zoom);
        EXPECT_EQ(x.pane_zooms, y.pane_zooms);
        EXPECT_EQ(x.cursors.a, y.cursors.a);
        EXPECT_EQ(x.cursors.b, y.cursors.b);
        EXPECT_EQ(x.bound_file, y.bound_file);
        EXPECT_EQ(x.bound_index, y.bound_index);
    }
}

TEST(SessionFile, RoundTripKeepsEveryField) {
    const SessionFile s = two_windows();
    const std::string text = session_write(s);
    const SessionRead back = session_read(text);
    // errors.front() is evaluated only when the expectation fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(back.errors.empty()) << back.errors.front();
    expect_equal(back.session, s);
    // Written again, the text is the same: nothing is lost or rounded on the way.
    EXPECT_EQ(session_write(back.session), text);
    // Line ends of another system read alike.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    expect_equal(session_read(crlf).session, s);
}

TEST(SessionFile, BadLinesAreLeftOutAndNamed) {
    const std::string text =
        "marvik32 session 1\n"
        "# a comment, and a blank line\n"
        "\n"
        "file \"/data/a.raw\"\n"
        "geometry 0 0 10 10\n"
        "frobnicate 1\n"
        "main\n"
        "geometry 1 2 300 200\n"
        "geometry 1 2 0 200\n"
        "analysis sideways\n"
        "line \"plot v(out)\"\n"
        "line \"echo hi; plot v(out)\"\n"
        "line \"plot v(out)\n"
        "zoom 1 0 0 1\n"
        "zoom 0 1 nan 1\n"
        "pane_zoom 0 0 1 0 1\n"
        "cursor c 1\n"
        "cursor a 1e-3\n"
        "bound \"/data/a.raw\" -1\n"
        "main\n"
        "window extra\n"
        "window\n"
        "style fancy\n"
        "style classic\n";
    const SessionRead r = session_read(text);
    const std::vector<std::string> expected = {
        "line 5: 'geometry' before any window",
        "line 6: unknown keyword 'frobnicate'",
        "line 9: bad geometry",
        "line 10: unknown analysis 'sideways'",
        "line 12: not a line of plot commands",
        "line 13: a quote is not closed where it should be",
        "line 14: bad zoom limits",
        "line 15: bad zoom limits",
        "line 16: bad pane zoom",
        "line 17: bad cursor",
        "line 19: bad plot binding",
        "line 20: 'main' must be the first window",
        "line 21: 'window' takes 0 value(s)",
        "line 23: style is modern or classic",
    };
    EXPECT_EQ(r.errors, expected);
    // What was good is kept.
    EXPECT_EQ(r.session.files, std::vector<std::string>{"/data/a.raw"});
    EXPECT_EQ(r.session.modern, std::optional<bool>(false));
    ASSERT_EQ(r.session.windows.size(), 2u);
    const SessionWindow& main = r.session.windows[0];
    EXPECT_TRUE(main.main);
    EXPECT_EQ(main.geometry, (SessionGeometry{1, 2, 300, 200}));
    EXPECT_EQ(main.line, "plot v(out)");
    EXPECT_FALSE(main.zoom);
    EXPECT_EQ(main.cursors.a, 1e-3);
    // The index -1 refuses the whole line, its path included.
    EXPECT_TRUE(main.bound_file.empty());
    EXPECT_FALSE(r.session.windows[1].main);
}

TEST(SessionFile, RefusesWhatIsNoSession) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The last text has a good first line and one long comment, so only its size can refuse it: 19
    // bytes of header on top of kMaxSessionBytes.
    const Case cases[] = {
        {"empty", ""},
        {"another first line", "plot v(out)\nmain\n"},
        {"too large", "marvik32 session 1\n" + std::string(kMaxSessionBytes, '#')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SessionRead r = session_read(c.text);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_TRUE(r.session.windows.empty());
        EXPECT_TRUE(r.session.files.empty());
    }
}

TEST(SessionFile, BoundsHowMuchItReads) {
    std::string text = "marvik32 session 1\n";
    for (std::size_t i = 0; i < kMaxSessionWindows + 3; i++) text += "window\nfile \"f\"\n";
    const SessionRead r = session_read(text);
    EXPECT_EQ(r.session.windows.size(), kMaxSessionWindows);
    EXPECT_EQ(r.session.files.size(), kMaxSessionFiles);
    // Three windows and three files too many, at one message each, make six only while the two
    // limits are equal.
    EXPECT_EQ(r.errors.size(), 6u);
}

}  // namespace
