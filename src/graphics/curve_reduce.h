// Long straight curves drawn from their per-column reduction: the walk over every point (on
// several cores for long curves) and, on linear axes against a scale that runs one way, the
// reading of each column from the curve's min/max pyramid. Both draw the same segments.
#pragma once

struct Session;
struct Vector;

// Draws points 0 .. n - 1 of v against xs into the current graph, as the segments from each
// point to the next would draw them, from fewer segments.
void gr_draw_reduced(Session& s, const Vector& v, const Vector& xs, int n);
