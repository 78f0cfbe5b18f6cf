#include "frontend/records/window_tiling.h"

#include <algorithm>
#include <cmath>

namespace {

// The frame at (x, y) of size want, cut to the screen; nothing when less than least is left.
std::optional<TileRect> fitted(const TileRect& screen, int x, int y, TileSize want,
                               TileSize least) {
    if (x < screen.x || y < screen.y) return std::nullopt;
    TileRect r{x, y, std::min(want.width, screen.right() - x),
               std::min(want.height, screen.bottom() - y)};
    if (r.width < least.width || r.height < least.height) return std::nullopt;
    return r;
}

// r cut short of every window it would cover that begins right of or under its corner; false
// when one covers the corner itself or what is left is smaller than least.
bool cut_free(TileRect& r, const TileRect& main, const std::vector<TileRect>& others,
              TileSize least) {
    std::vector<TileRect> all(others);
    all.push_back(main);
    for (bool cut = true; cut;) {
        cut = false;
        for (const TileRect& o : all) {
            if (!r.overlaps(o)) continue;
            if (o.x > r.x)
                r.width = o.x - r.x;
            else if (o.y > r.y)
                r.height = o.y - r.y;
            else
                return false;
            if (r.width < least.width || r.height < least.height) return false;
            cut = true;
        }
    }
    return true;
}

}  // namespace

std::optional<TileRect> tile_new_window(const TileRect& screen, const TileRect& main,
                                        const std::vector<TileRect>& others, TileSize want,
                                        TileSize least) {
    // Places to try: the corners where the main window and the windows already placed end,
    // the column right of the main window first (top down), then the row under it.
    struct Spot {
        int x, y;
    };
    std::vector<Spot> right, under;
    right.push_back({main.right(), std::max(main.y, screen.y)});
    under.push_back({std::max(main.x, screen.x), main.bottom()});
    for (const TileRect& o : others) {
        for (Spot s : {Spot{o.x, o.bottom()}, Spot{o.right(), o.y}}) {
            (s.x >= main.right() ? right : under).push_back(s);
        }
    }
    auto by_place = [](const Spot& a, const Spot& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(right.begin(), right.end(), by_place);
    std::sort(under.begin(), under.end(),
              [](const Spot& a, const Spot& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (const std::vector<Spot>* spots : {&right, &under}) {
        for (const Spot& s : *spots) {
            std::optional<TileRect> r = fitted(screen, s.x, s.y, want, least);
            if (r && cut_free(*r, main, others, least)) return r;
        }
    }
    return std::nullopt;
}

std::vector<TileRect> tile_windows(const TileRect& screen, int n) {
    std::vector<TileRect> out;
    if (n <= 0) return out;
    if (n == 1) return {screen};
    const int half = screen.width / 2;
    out.push_back({screen.x, screen.y, half, screen.height});
    const int others = n - 1;
    // Columns so that the cells stay about as tall as they are wide in a half-screen.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(others / 2.0))));
    const int rows = (others + columns - 1) / columns;
    const int width = (screen.width - half) / columns, height = screen.height / rows;
    for (int k = 0; k < others; k++) {
        const int row = k / columns, column = k % columns;
        out.push_back({screen.x + half + column * width, screen.y + row * height, width, height});
    }
    return out;
}
