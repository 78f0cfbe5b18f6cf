// Piecewise polynomial interpolation: a polynomial of the chosen degree is fitted exactly
// through each run of degree + 1 consecutive points, the run slides one point at a time, and
// every new abscissa is evaluated with the polynomial of the run that covers it.
#pragma once

struct Session;

// Puts old_values (sampled on old_scale) onto new_scale. Both scales must run in the same
// direction. New values beyond the last old abscissa are left as the caller filled them.
// Yields 1 on success, 0 after a message on the error stream.
int ft_interpolate(Session& s, const double* old_values, double* new_values,
                   const double* old_scale, int old_length, const double* new_scale, int new_length,
                   int degree);

// Fits the polynomial of the given degree through degree + 1 points (coefficient of x^0
// first) into poly; scratch holds (degree + 1) * (degree + 2) doubles. Yields 1 when the fit
// reproduces its own points within 0.001 (absolute and relative), else 0.
int poly_fit(const double* x, const double* y, double* poly, int degree, double* scratch);

// The polynomial's value at x by Horner's scheme; 0 for a null polynomial.
double poly_eval(double x, const double* poly, int degree);

// Evaluates poly at the new abscissas after index last up to and including abscissa a (in
// the scale's direction, +1 or -1); yields the new last index filled.
int interp_fill(const double* poly, int degree, double* new_values, int last,
                const double* new_scale, int new_length, double a, int direction);
