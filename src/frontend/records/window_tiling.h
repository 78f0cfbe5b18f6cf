// Where windows go on the screen: a new plot window beside or under the main window (never
// over it), and the Window menu's Tile over the whole screen. Rectangles are window frames in
// screen pixels; no Qt here.
#pragma once

#include <optional>
#include <vector>

struct TileRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool overlaps(const TileRect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool operator==(const TileRect&) const = default;
};

struct TileSize {
    int width = 0, height = 0;
};

// The frame of a new window of size want placed beside the main window's frame main (to its
// right first, then under it), in the first place within screen that overlaps neither main
// nor any of others; it shrinks down to least to fit the screen and the windows beside it.
// Nothing when no place holds even least.
std::optional<TileRect> tile_new_window(const TileRect& screen, const TileRect& main,
                                        const std::vector<TileRect>& others, TileSize want,
                                        TileSize least);

// The frames of n windows tiled over screen without overlap: the first (the main window) alone
// takes all of it; with others it takes the left half and they share the right half in a grid,
// in order, row by row.
std::vector<TileRect> tile_windows(const TileRect& screen, int n);
