// Whole-vector helpers that plotting and analysis share: the smallest and largest value of a
// vector, and lengthening, cutting and compressing its data in place.
#pragma once

#include <vector>

struct Vector;

// Smallest and largest value of a vector.
struct MinMax {
    double low;
    double high;
};

// Smallest and largest of the real data (real set: of the real parts of a complex vector,
// else of its imaginary parts). Values that are not finite are left out, and with log also
// values at or below 0; with none left, +infinity and -infinity.
MinMax vec_minmax(const Vector& v, bool real, bool log = false);
// Makes the vector n values long, repeating its last value (or cutting it).
void vec_extend(Vector& v, int n);
// Keeps the index range [first, last) when sound, then every n-th value for a compression n.
void vec_compress(Vector& v, const std::vector<double>* compression,
                  const std::vector<double>* indices);
