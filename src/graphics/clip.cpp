#include "graphics/clip.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

int outcode(double x, double y, double left, double bottom, double right, double top) {
    int code = 0;
    if (x < left)
        code |= kLeft;
    else if (x > right)
        code |= kRight;
    if (y < bottom)
        code |= kBelow;
    else if (y > top)
        code |= kAbove;
    return code;
}

}  // namespace

int clip_to_rect(double& x1, double& y1, double& x2, double& y2, double left, double bottom,
                 double right, double top) {
    // Each pass puts one endpoint on an edge, so a few passes always settle it.
    for (int pass = 0; pass < 8; pass++) {
        int c1 = outcode(x1, y1, left, bottom, right, top);
        int c2 = outcode(x2, y2, left, bottom, right, top);
        if ((c1 | c2) == 0) return 0;
        if ((c1 & c2) != 0) return 1;
        int c = c1 ? c1 : c2;
        double x, y;
        if (c & kLeft) {
            x = left;
            y = y1 + (y2 - y1) * ((left - x1) / (x2 - x1));
        } else if (c & kRight) {
            x = right;
            y = y1 + (y2 - y1) * ((right - x1) / (x2 - x1));
        } else if (c & kBelow) {
            y = bottom;
            x = x1 + (x2 - x1) * ((bottom - y1) / (y2 - y1));
        } else {
            y = top;
            x = x1 + (x2 - x1) * ((top - y1) / (y2 - y1));
        }
        if (c == c1) {
            x1 = x;
            y1 = y;
        } else {
            x2 = x;
            y2 = y;
        }
    }
    return outcode(x1, y1, left, bottom, right, top) | outcode(x2, y2, left, bottom, right, top)
               ? 1
               : 0;
}

int clip_to_circle(double& x1, double& y1, double& x2, double& y2, double cx, double cy,
                   double radius) {
    double dx = x2 - x1, dy = y2 - y1;
    double fx = x1 - cx, fy = y1 - cy;
    double a = dx * dx + dy * dy;
    double b = 2 * (fx * dx + fy * dy);
    double c = fx * fx + fy * fy - radius * radius;
    if (a == 0.0) return c < 0 ? 0 : 1;
    // Closest approach of the segment (not of its line) to the centre.
    double t = std::clamp(-b / (2 * a), 0.0, 1.0);
    double px = fx + t * dx, py = fy + t * dy;
    if (px * px + py * py >= radius * radius) return 1;
    double root = std::sqrt(std::max(b * b - 4 * a * c, 0.0));
    double t_in = (-b - root) / (2 * a), t_out = (-b + root) / (2 * a);
    double ox1 = x1, oy1 = y1;
    bool end_outside = (x2 - cx) * (x2 - cx) + (y2 - cy) * (y2 - cy) > radius * radius;
    if (c > 0) {
        x1 = ox1 + t_in * dx;
        y1 = oy1 + t_in * dy;
    }
    if (end_outside) {
        x2 = ox1 + t_out * dx;
        y2 = oy1 + t_out * dy;
    }
    return 0;
}
