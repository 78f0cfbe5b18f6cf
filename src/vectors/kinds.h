// The numbered kinds a vector carries as drawing preferences and a graph as its settings: the
// grid and the curve style. A header of its own, so records that keep a kind need no more.
#pragma once

enum class GridType : int {
    None = 0,
    Linear = 1,
    LogLog = 2,
    XLog = 3,
    YLog = 4,
    Polar = 5,
    Smith = 6
};
enum class PlotType : int { Lines = 0, Comb = 1, Points = 2 };
