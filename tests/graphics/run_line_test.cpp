// Running a window's stored line: the record in use, its flags, the surface, the re-entry
// guard, and what a line from a window leaves behind.
#include <gtest/gtest.h>

#include "interp/interp.h"
#include "plot_fixture.h"
#include "session.h"

namespace {

class RunLine : public PlotTest {};

TEST_F(RunLine, ReportsChangeOnlyTheRunningRecordsFlags) {
    add_transient();
    GraphWindow a, b;
    a.flags = b.flags = PaintFlags{true, false};
    EXPECT_TRUE(session_run_line(s(), {&a, &surface, true}, "plot nosuch"));
    EXPECT_FALSE(a.flags.run_on_paint);
    EXPECT_TRUE(a.flags.error_seen);
    EXPECT_EQ(b.flags.run_on_paint, true);
    EXPECT_EQ(b.flags.error_seen, false);

    // A line of no record (a menu item's own line) changes no record's flags.
    s().gr.own_window.flags = PaintFlags{true, false};
    EXPECT_TRUE(session_run_line(s(), {nullptr, nullptr, true}, "let = 1"));
    EXPECT_NE(t.sink.reports(), "");
    EXPECT_TRUE(s().gr.own_window.flags.run_on_paint);
    EXPECT_FALSE(s().gr.own_window.flags.error_seen);
    // Afterwards the terminal's record is the running one again.
    cp_evloop(s(), "plot nosuch");
    EXPECT_FALSE(s().gr.own_window.flags.run_on_paint);
}

TEST_F(RunLine, GraphLimitsViewportAndGridTypeGoToTheRecordDrawn) {
    add_ac();
    GraphWindow w;
    RecordingSurface other;
    ASSERT_TRUE(session_run_line(s(), {&w, &other, true}, "plot mag(v(out))"));
    EXPECT_EQ(w.grid_type, GridType::XLog);
    EXPECT_GT(w.viewport.right, w.viewport.left);
    EXPECT_GT(w.viewport.top, w.viewport.bottom);
    EXPECT_DOUBLE_EQ(w.xmin, 10.0);
    EXPECT_DOUBLE_EQ(w.xmax, 1e6);
    EXPECT_NEAR(w.x_decades, 5.0, 1e-12);
    EXPECT_FALSE(other.primitives.empty());
    // The graph went to the surface given, and the previous one is back in place.
    EXPECT_TRUE(surface.primitives.empty());
    EXPECT_EQ(s().gr.vxg.surface, &surface);
    EXPECT_EQ(s().gr.own_window.grid_type, GridType::None);
    EXPECT_EQ(s().gr.current_window, nullptr);
}

// A sink that tries to run a line while one is running, as a paint arriving during a
// command's message box would.
class ReentrantSink : public CaptureSink {
  public:
    void report(OutKind kind, std::string_view text) override {
        CaptureSink::report(kind, text);
        if (session) nested = session_run_line(*session, {&window, nullptr, true}, "let x = 1");
    }
    Session* session = nullptr;
    GraphWindow window;
    std::optional<bool> nested;
};

TEST_F(RunLine, IsNeverReentered) {
    ReentrantSink sink;
    sink.session = &s();
    ScopedSink swap(s(), &sink);
    GraphWindow w;
    EXPECT_TRUE(session_run_line(s(), {&w, nullptr, true}, "echo"));
    cp_evloop(s(), "nosuch");
    ASSERT_TRUE(sink.nested.has_value());
    EXPECT_TRUE(*sink.nested);  // outside a run, a line may run
    sink.nested.reset();
    EXPECT_TRUE(session_run_line(s(), {&w, nullptr, true}, "nosuch"));
    ASSERT_TRUE(sink.nested.has_value());
    EXPECT_FALSE(*sink.nested);
    EXPECT_FALSE(session_line_running(s()));
}

TEST_F(RunLine, AWindowLineDropsTheControlStructureItLeavesOpen) {
    GraphWindow w;
    ASSERT_TRUE(session_run_line(s(), {&w, nullptr, true}, "while 1"));
    EXPECT_EQ(t.sink.reports(), "Error: unfinished control structure dropped\n");
    EXPECT_EQ(cp_prompt_text(s()), "-> ");
    t.sink.clear();
    // The next line runs at once instead of being swallowed by the loop.
    session_run_line(s(), {&w, nullptr, true}, "let n = 0");
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_NE(vec_lookup(s(), "n"), nullptr);
    // The terminal keeps a block open across lines.
    cp_evloop(s(), "repeat 2");
    EXPECT_EQ(cp_prompt_text(s()), "> ");
    cp_evloop(s(), "let n = n + 1");
    cp_evloop(s(), "end");
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_DOUBLE_EQ(vec_lookup(s(), "n")->real_data.at(0), 2.0);
}

TEST_F(RunLine, InputLineIsAnsweredThroughThePrompt) {
    struct Case {
        std::optional<std::string> answer;
        const char* echoed;
    };
    const Case cases[] = {{std::string("fine"), "fine"}, {std::nullopt, "EOF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.echoed);
        t.sink.clear();
        s().cp.in_stream = stdin;
        t.sink.prompt_answers.push_back(c.answer);
        GraphWindow w;
        w.flags.run_on_paint = true;
        session_run_line(s(), {&w, nullptr, true}, "set answer = $<");
        std::string got;
        ASSERT_TRUE(cp_getvar(s(), "answer", VAR_STRING, &got));
        EXPECT_EQ(got, c.echoed);
        int prompts = 0;
        for (const CaptureSink::Event& e : t.sink.events)
            prompts += e.kind == CaptureSink::Event::Prompt;
        EXPECT_EQ(prompts, 1);
        // The prompt box stops the line from running again and stops tracking.
        EXPECT_FALSE(w.flags.run_on_paint);
        EXPECT_TRUE(w.flags.error_seen);
    }
}

}  // namespace
