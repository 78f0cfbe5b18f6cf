// The size of pictures as -o and --size give it; free of Qt, for the terminal program to check
// before it loads the picture writer.
#include <cstdio>
#include <string>

#include "pictures/picture_output.h"

bool PictureOutput::parse_size(const std::string& text, PictureSize* size, std::string* error) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w < kPictureMinSide || h < kPictureMinSide || w > kPictureMaxSide || h > kPictureMaxSide ||
        static_cast<long long>(w) * h > kPictureMaxPixels) {
        *error = "the picture size must be WIDTHxHEIGHT, each from " +
                 std::to_string(kPictureMinSide) + " to " + std::to_string(kPictureMaxSide) +
                 " pixels and at most " + std::to_string(kPictureMaxPixels) +
                 " pixels in all: " + text;
        return false;
    }
    size->width = w;
    size->height = h;
    return true;
}
