// Where new plot windows open and how Tile lays the windows out.
#include "frontend/records/window_tiling.h"

#include <gtest/gtest.h>

#include "frontend/records/window_record.h"

namespace {

const TileRect kScreen{0, 0, 1600, 1000};
const TileRect kMain{0, 0, 900, 700};
constexpr TileSize kWant{500, 400}, kLeast{340, 280};

bool overlaps_any(const TileRect& r, const std::vector<TileRect>& others) {
    for (const TileRect& o : others)
        if (r.overlaps(o)) return true;
    return false;
}

}  // namespace

TEST(WindowTiling, NewWindowsGoBesideThenUnderTheMainWindow) {
    // Right of the main window top down, then the row under it; each placed window counts.
    const TileRect expected[] = {
        {900, 0, 500, 400},    // beside, at the top
        {900, 400, 500, 400},  // under the first
        {0, 700, 500, 300},    // the column is full: under the main window, cut to the screen
        {500, 700, 400, 300},  // beside that one, cut where the column right of the main begins
    };
    std::vector<TileRect> placed;
    for (const TileRect& want : expected) {
        std::optional<TileRect> r = tile_new_window(kScreen, kMain, placed, kWant, kLeast);
        ASSERT_TRUE(r.has_value()) << placed.size();
        EXPECT_EQ(*r, want) << placed.size();
        EXPECT_FALSE(r->overlaps(kMain));
        EXPECT_FALSE(overlaps_any(*r, placed));
        placed.push_back(*r);
    }
}

TEST(WindowTiling, NoRoomMeansNoPlace) {
    // A main window that leaves less than the least size beside and under it.
    const TileRect big{0, 0, 1400, 800};
    EXPECT_FALSE(tile_new_window(kScreen, big, {}, kWant, kLeast).has_value());
    // Room only where the least size fits: the window shrinks to it.
    const TileRect wide{0, 0, 1260, 1000};
    std::optional<TileRect> r = tile_new_window(kScreen, wide, {}, kWant, kLeast);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (TileRect{1260, 0, 340, 400}));
    // A screen that does not start at 0 (a panel on the left).
    const TileRect screen{100, 30, 1500, 970};
    r = tile_new_window(screen, TileRect{100, 30, 800, 600}, {}, kWant, kLeast);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (TileRect{900, 30, 500, 400}));
}

TEST(WindowTiling, TileCoversTheScreenWithoutOverlap) {
    for (int n = 1; n <= 9; n++) {
        SCOPED_TRACE(n);
        const std::vector<TileRect> frames = tile_windows(kScreen, n);
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(frames[0].x, 0);
        EXPECT_EQ(frames[0].height, kScreen.height);
        EXPECT_EQ(frames[0].width, n == 1 ? kScreen.width : kScreen.width / 2);
        long area = 0;
        for (std::size_t i = 0; i < frames.size(); i++) {
            const TileRect& f = frames[i];
            EXPECT_GE(f.x, kScreen.x);
            EXPECT_GE(f.y, kScreen.y);
            EXPECT_LE(f.right(), kScreen.right());
            EXPECT_LE(f.bottom(), kScreen.bottom());
            EXPECT_GE(f.width, 300);
            EXPECT_GE(f.height, 240);
            for (std::size_t j = 0; j < i; j++) EXPECT_FALSE(f.overlaps(frames[j])) << i << j;
            area += long(f.width) * f.height;
        }
        // Little of the screen is left over (a row's last cells may stay empty).
        EXPECT_GE(area, long(kScreen.width) * kScreen.height * 3 / 4);
    }
    EXPECT_TRUE(tile_windows(kScreen, 0).empty());
}

TEST(WindowNames, MenuDialogsAndCaptions) {
    WindowRecord main, plot;
    plot.number = 3;
    EXPECT_EQ(window_name(main), "main window");
    EXPECT_EQ(window_name(plot), "plot window 3");
    EXPECT_EQ(dialog_title("Plot", main), "Plot");
    EXPECT_EQ(dialog_title("Plot", plot), "Plot: plot window 3");
    EXPECT_EQ(plot_window_caption(plot), "plot window 3");
    plot.command = "plot v(out)";
    EXPECT_EQ(plot_window_caption(plot), "plot window 3: plot v(out)");
}
