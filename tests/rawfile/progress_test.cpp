// A load tells its progress as it reads, and stops when asked to: the plots read whole before
// the stop are kept exactly as an uncancelled load gives them, the one cut goes without a word,
// and the database loses nothing it held.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "support/capture_sink.h"
#include "util/load_progress.h"
#include "vectors/vectors.h"

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Records what the reader tells, and cancels once `cancel_at` bytes have been read.
class Recorder : public LoadProgress {
  public:
    explicit Recorder(std::uint64_t cancel_at = kNever) : cancel_at_(cancel_at) {}
    void begin(const std::string& path, std::uint64_t total) override {
        paths.push_back(path);
        this->total = total;
    }
    bool advance(std::uint64_t done) override {
        reads.push_back(done);
        return done < cancel_at_;
    }
    void end() override { ends++; }

    std::vector<std::string> paths;
    std::uint64_t total = 0;
    std::vector<std::uint64_t> reads;
    int ends = 0;

  private:
    std::uint64_t cancel_at_;
};

// A text plot of a scale and one signal; about 40 bytes a point.
std::string text_plot(const char* name, int points) {
    std::string s = std::string("Plotname: ") + name +
                    "\nFlags: real\nNo. Variables: 2\nNo. Points: " + std::to_string(points) +
                    "\nVariables:\n\t0\ttime\ttime\n\t1\tv(1)\tvoltage\nValues:\n";
    for (int i = 0; i < points; i++) {
        s += std::to_string(i) + "\t" + std::to_string(i * 1e-6) + "e-3\n\t" +
             std::to_string(0.5 * i + 0.25) + "\n\n";
    }
    return s;
}

// A small plot, then one of many megabytes (parsed on several cores).
const std::string& two_plots() {
    static const std::string text =
        "Title: t\n" + text_plot("Small", 500) + text_plot("Large", 400000);
    return text;
}

std::vector<double> values_of(const Plot& p, const char* name) {
    for (const auto& v : p.vectors)
        if (v->name == name) return v->real_data.values();
    return {};
}

Loaded load_with(Recorder& progress, const std::string& path) {
    TestSession t;
    t.session.vec.load_progress = &progress;
    Loaded l;
    l.plots = raw_read(t.session, path);
    l.reports = t.sink.reports();
    return l;
}

TEST(LoadProgress, ToldOfEveryReadUpToTheFileSize) {
    TempFile f(two_plots());
    Recorder progress;
    Loaded l = load_with(progress, f.path());
    ASSERT_EQ(l.plots.size(), 2u);
    ASSERT_EQ(progress.paths, std::vector<std::string>{f.path()});
    EXPECT_EQ(progress.total, two_plots().size());
    // The first block, then the rest in one round of parallel reading.
    ASSERT_GE(progress.reads.size(), 2u);
    for (std::size_t i = 1; i < progress.reads.size(); i++)
        EXPECT_GE(progress.reads[i], progress.reads[i - 1]);
    EXPECT_EQ(progress.reads.back(), two_plots().size());
    EXPECT_EQ(progress.ends, 1);
}

TEST(LoadProgress, ACancelKeepsThePlotsReadWholeBeforeIt) {
    TempFile f(two_plots());
    Loaded whole = load_path(f.path());
    ASSERT_EQ(whole.plots.size(), 2u);
    ASSERT_EQ(whole.plots[1]->analysis_name, "Small");
    const std::vector<double> small = values_of(*whole.plots[1], "v(1)");
    ASSERT_EQ(small.size(), 500u);
    struct Case {
        const char* what;
        std::uint64_t cancel_at;
        std::size_t plots;
    };
    const Case cases[] = {
        {"at the first read: the small plot was read whole", 1, 1},
        // The last read brought the rest of the file: nothing was cut.
        {"at the last read", two_plots().size(), 2},
        {"never", kNever, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder progress(c.cancel_at);
        Loaded l = load_with(progress, f.path());
        ASSERT_EQ(l.plots.size(), c.plots);
        // The plots come last first: the small one is the last of the list.
        const Plot& kept = *l.plots.back();
        EXPECT_EQ(kept.analysis_name, "Small");
        EXPECT_EQ(values_of(kept, "v(1)"), small);
        EXPECT_EQ(values_of(kept, "time").size(), 500u);
        // Nothing is said of the cut but that the load was cancelled.
        EXPECT_EQ(l.reports,
                  c.cancel_at == kNever ? "" : "Warning: loading " + f.path() + " cancelled\n");
        EXPECT_EQ(progress.ends, 1);
        // The read that asked for the cancel was the last.
        if (c.cancel_at != kNever) {
            ASSERT_FALSE(progress.reads.empty());
            EXPECT_GE(progress.reads.back(), c.cancel_at);
            if (progress.reads.size() > 1) {
                EXPECT_LT(progress.reads.end()[-2], c.cancel_at);
            }
        }
    }
}

TEST(LoadProgress, ACancelledLoadLeavesTheDatabaseAsItWas) {
    TestSession t;
    TempFile before(text_plot("Before", 10));
    db_load_file(t.session, before.path());
    Plot* first = t.session.vec.current_plot;
    ASSERT_NE(first, nullptr);
    const std::size_t plots = t.session.vec.plot_list.size();
    // One plot larger than the first read, cut by the cancel.
    TempFile large("Title: t\n" + text_plot("Large", 100000));
    Recorder progress(1);
    t.session.vec.load_progress = &progress;
    t.sink.clear();
    db_load_file(t.session, large.path());
    EXPECT_EQ(t.session.vec.plot_list.size(), plots);
    EXPECT_EQ(t.session.vec.current_plot, first);
    EXPECT_EQ(values_of(*first, "v(1)").size(), 10u);
    EXPECT_EQ(t.sink.reports(), "Warning: loading " + large.path() + " cancelled\n");
    EXPECT_EQ(t.sink.output(), "no data read.\n");
}

}  // namespace
