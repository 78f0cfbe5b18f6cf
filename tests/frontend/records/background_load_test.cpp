// A database read on a thread of its own: the session is left as a plain load leaves it (the
// same plots, the same messages in the same order, handed to the session's sink only at the
// end), and a cancel keeps the plots read whole and everything loaded before.
#include "frontend/records/background_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "session.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "support/text_plots.h"
#include "vectors/vectors.h"

namespace {

TEST(BackgroundLoad, LeavesTheSessionAsAPlainLoadDoes) {
    // Its data ends early: the load says so, and a note comes after the plot is entered.
    TempFile f("Title: t\n" + text_plot("Transient Analysis", 20, 30));
    TestSession plain;
    plain.session.vec.name_loaded_plots = true;
    db_load_file(plain.session, f.path());

    TestSession t;
    t.session.vec.name_loaded_plots = true;
    OutputSink* own = t.session.out.sink;
    {
        BackgroundLoad load(t.session, f.path());
        EXPECT_TRUE(load.wait_for(std::chrono::seconds(60)));
        EXPECT_TRUE(load.done());
        // Nothing reaches the session's sink before the load is finished.
        EXPECT_TRUE(t.sink.events.empty());
        EXPECT_EQ(load.fraction(), 1.0);
        load.finish();
    }
    EXPECT_EQ(t.session.out.sink, own);
    EXPECT_EQ(t.session.vec.load_progress, nullptr);
    ASSERT_FALSE(plain.sink.events.empty());
    ASSERT_EQ(t.sink.events.size(), plain.sink.events.size());
    for (std::size_t i = 0; i < t.sink.events.size(); i++) {
        EXPECT_EQ(t.sink.events[i].kind, plain.sink.events[i].kind);
        EXPECT_EQ(t.sink.events[i].text, plain.sink.events[i].text);
    }
    EXPECT_EQ(plot_names(t.session), plot_names(plain.session));
    ASSERT_NE(t.session.vec.current_plot, nullptr);
    EXPECT_EQ(t.session.vec.current_plot->source_file, f.path());
}

TEST(BackgroundLoad, ACancelKeepsThePlotsReadWholeAndWhatWasLoaded) {
    TestSession t;
    TempFile before("Title: t\n" + text_plot("Before", 5, 5));
    db_load_file(t.session, before.path());
    const std::vector<std::string> loaded = plot_names(t.session);
    // The pipe's reader takes everything in at its end, which comes only after the cancel.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = "Title: t\n" + text_plot("Whole", 50, 50) + text_plot("Cut", 40, 900);
    {
        BackgroundLoad load(t.session, "/dev/fd/" + std::to_string(fds[0]));
        EXPECT_EQ(load.fraction(), std::nullopt);
        load.cancel();
        EXPECT_TRUE(load.cancelled());
        ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
        EXPECT_TRUE(load.wait_for(std::chrono::seconds(60)));
        load.finish();
    }
    close(fds[0]);
    std::vector<std::string> expected = loaded;
    expected.insert(expected.begin(), "Whole");
    EXPECT_EQ(plot_names(t.session), expected);
    EXPECT_NE(t.sink.reports().find(" cancelled\n"), std::string::npos);
    EXPECT_EQ(t.sink.reports().find("Error"), std::string::npos);
    const Plot* whole = t.session.vec.current_plot;
    ASSERT_NE(whole, nullptr);
    for (const auto& v : whole->vectors) EXPECT_EQ(v->real_data.size(), 50u);
}

TEST(BackgroundLoad, AFileThatCannotBeReadEntersNothing) {
    TestSession t;
    const std::vector<std::string> loaded = plot_names(t.session);
    {
        BackgroundLoad load(t.session, "/nonexistent/none.raw");
        load.finish();
    }
    EXPECT_EQ(plot_names(t.session), loaded);
    EXPECT_NE(t.sink.reports().find("/nonexistent/none.raw: No such file or directory"),
              std::string::npos);
    EXPECT_EQ(t.sink.output(), "no data read.\n");
}

}  // namespace
