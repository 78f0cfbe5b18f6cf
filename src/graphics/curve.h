// Curve drawing: one vector into the current graph as straight segments, piecewise
// polynomials or a resampled curve, each piece clipped to the grid area and drawn as a line, a
// comb tooth or a point mark. The graph keeps a copy of every curve it draws, sharing its values.
#pragma once

#include "graphics/graph.h"

struct Session;
struct Vector;

// How the current curve's segments are drawn: the graph's plot type, or marks for poles and
// zeros.
PlotType segment_style(const Session& s, const Graph& g);

// Draws v into the current graph against the scale xs, or, with xs null, as its real part
// against its imaginary part. Reads "polydegree", "gridsize" and "polysteps".
void plotcurve(Session& s, Vector* v, const Vector* xs);
// Chooses the colour and line style (or point character) of a new curve, stores them in v,
// puts a copy of v at the head of the graph's curves and draws its legend entry. Poles and
// zeros only get their mark.
void gr_curve_begin(Session& s, Vector& v);
// Draws the piece of curve that ends at (x, y), coming from (px, py), all in data units; index
// is the point's number in the vector, or -1 for a computed point.
void gr_segment(Session& s, const Vector& v, double x, double y, double px, double py, int index);
// The same for a piece already mapped to device coordinates (not yet clipped).
void gr_segment_device(Session& s, const Vector& v, double x, double y, double px, double py,
                       int index);
// Draws the polynomial between the abscissas from and to in "polysteps" + 1 segments (the step
// count bounded by the surface width); when rotated, each point (t, P(t)) is drawn as (P(t), t).
void gr_poly_interval(Session& s, const Vector& v, double from, double to, const double* poly,
                      int degree, bool rotated);
