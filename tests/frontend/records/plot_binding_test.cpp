#include "frontend/records/plot_binding.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/interp.h"
#include "session.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"
#include "vectors/vectors.h"

namespace {

// A text rawfile with a transient and an AC plot; scale carries the values written.
std::string two_plot_file(const char* title, double scale) {
    std::string t;
    const char* head[] = {"Transient Analysis", "AC Analysis"};
    const char* var[] = {"time", "frequency"};
    for (int k = 0; k < 2; k++) {
        t += std::string("Title: ") + title + "\nDate: today\nPlotname: " + head[k] +
             "\nFlags: real\nNo. Variables: 2\nNo. Points: 2\nVariables:\n\t0\t" + var[k] + "\t" +
             var[k] + "\n\t1\tv(out)\tvoltage\nValues:\n";
        for (int i = 0; i < 2; i++)
            t += std::to_string(i) + "\t" + std::to_string(i + 1) + "\n\t" +
                 std::to_string(scale * (i + 1)) + "\n";
    }
    return t;
}

class PlotBindings : public ::testing::Test {
  protected:
    TestSession t;
    TempDir dir;
    Plot* load(const std::string& path) {
        db_load_file(t.session, path);
        return t.session.vec.current_plot;
    }
};

TEST_F(PlotBindings, FollowsItsFileAndPlaceThroughReloads) {
    const std::string a = dir.file("a.raw", two_plot_file("first", 1));
    const std::string b = dir.file("b.raw", two_plot_file("second", 2));
    load(a);
    Plot* a_tran = binding_newest_of_file(t.session, a, "tran");
    ASSERT_NE(a_tran, nullptr);
    EXPECT_EQ(a_tran->short_name, "tran1");
    EXPECT_EQ(binding_newest_of_file(t.session, a, "ac")->short_name, "ac1");
    EXPECT_EQ(binding_newest_of_file(t.session, a, "dc")->short_name, "ac1");  // the newest
    PlotBinding bound = binding_to(*a_tran);
    EXPECT_EQ(binding_plot(t.session, bound), a_tran);

    // Loading another file leaves the binding where it was.
    load(b);
    EXPECT_EQ(binding_plot(t.session, bound), a_tran);
    EXPECT_FALSE(binding_shows_file(bound, b));
    EXPECT_FALSE(binding_follow_reload(t.session, bound, b));
    EXPECT_EQ(binding_newest_of_file(t.session, b, "tran")->title, "second");

    // Reloading a.raw (rewritten meanwhile) moves it to the new version of the same plot.
    dir.file("a.raw", two_plot_file("first, again", 3));
    load(a);
    ASSERT_TRUE(binding_follow_reload(t.session, bound, a));
    Plot* now = binding_plot(t.session, bound);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, a_tran);
    EXPECT_EQ(now->short_name, "tran3");
    EXPECT_EQ(now->title, "first, again");
    EXPECT_EQ(now->source_index, 0);
    // Only the newest load of a file counts for "newest of file".
    EXPECT_EQ(binding_newest_of_file(t.session, a, "tran"), now);
    EXPECT_FALSE(binding_follow_reload(t.session, bound, a));  // already there

    // A destroyed plot leaves a binding to nothing.
    cp_evloop(t.session, ("destroy " + now->short_name).c_str());
    EXPECT_EQ(binding_plot(t.session, bound), nullptr);
    EXPECT_EQ(binding_plot(t.session, PlotBinding{}), nullptr);
    EXPECT_EQ(binding_newest_of_file(t.session, dir.path() + "/none.raw", "tran"), nullptr);
}

}  // namespace
