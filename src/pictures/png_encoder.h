// A PNG encoder for the graphs written to file: exact (every pixel kept), fast rather than
// small. A picture of at most 256 colours (a graph nearly always is) is written with a palette,
// any other in full colour; rows are unfiltered and deflated at zlib's fastest level, which
// for a graph's large even areas costs little in size.
#pragma once

#include <cstdint>
#include <string>

// The PNG file of a width x height picture of 0xAARRGGBB pixels (alpha ignored), rows
// stride pixels apart, with its resolution in a pHYs chunk when dpi > 0. Empty when zlib
// fails.
std::string png_encode(const std::uint32_t* pixels, int width, int height, int stride, int dpi = 0);
