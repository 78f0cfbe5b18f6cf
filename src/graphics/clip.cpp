#include "graphics/clip.h"

#include <algorithm>
#include <cmath>

namespace {

enum : int { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };
// Beyond this magnitude the products and squares of the clipping could overflow a double
// (points of huge data in a small window map that far); such segments are clipped in long
// double, whose range holds the square of any double.
constexpr double kPlainRange = 1e150;

template <class T>
int outcode(T x, T y, T left, T bottom, T right, T top) {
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

bool all_finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

bool all_plain(double a, double b, double c, double d) {
    return std::fabs(a) < kPlainRange && std::fabs(b) < kPlainRange && std::fabs(c) < kPlainRange &&
           std::fabs(d) < kPlainRange;
}

template <class T>
int rect(T& x1, T& y1, T& x2, T& y2, T left, T bottom, T right, T top) {
    // Each pass puts one endpoint on an edge, so a few passes always settle it.
    for (int pass = 0; pass < 8; pass++) {
        int c1 = outcode(x1, y1, left, bottom, right, top);
        int c2 = outcode(x2, y2, left, bottom, right, top);
        if ((c1 | c2) == 0) return 0;
        if ((c1 & c2) != 0) return 1;
        int c = c1 ? c1 : c2;
        T x, y;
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

template <class T>
int circle(T& x1, T& y1, T& x2, T& y2, T cx, T cy, T radius) {
    T dx = x2 - x1, dy = y2 - y1;
    T fx = x1 - cx, fy = y1 - cy;
    T a = dx * dx + dy * dy;
    T b = 2 * (fx * dx + fy * dy);
    T c = fx * fx + fy * fy - radius * radius;
    if (a == 0) return c < 0 ? 0 : 1;
    // Closest approach of the segment (not of its line) to the centre.
    T t = std::clamp(-b / (2 * a), T(0), T(1));
    T px = fx + t * dx, py = fy + t * dy;
    if (!(px * px + py * py < radius * radius)) return 1;
    T root = std::sqrt(std::max(b * b - 4 * a * c, T(0)));
    T t_in = (-b - root) / (2 * a), t_out = (-b + root) / (2 * a);
    T ox1 = x1, oy1 = y1;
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

// The long double form of a clip: the endpoints written back only when the segment is kept.
// Endpoints 1e300 apart fix the line near the picture only to some 1e284, so a result that
// does not land where the clip puts its endpoints (`near`) is taken as outside.
template <class Clip, class Near>
int wide(double& x1, double& y1, double& x2, double& y2, Clip clip, Near near) {
    long double a = x1, b = y1, c = x2, d = y2;
    if (clip(a, b, c, d)) return 1;
    double nx1 = static_cast<double>(a), ny1 = static_cast<double>(b);
    double nx2 = static_cast<double>(c), ny2 = static_cast<double>(d);
    if (!all_finite(nx1, ny1, nx2, ny2) || !near(nx1, ny1) || !near(nx2, ny2)) return 1;
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return 0;
}

}  // namespace

int clip_to_rect(double& x1, double& y1, double& x2, double& y2, double left, double bottom,
                 double right, double top) {
    // A coordinate that is not a number compares as inside every edge: it is outside.
    if (!all_finite(x1, y1, x2, y2)) return 1;
    if (all_plain(x1, y1, x2, y2)) return rect(x1, y1, x2, y2, left, bottom, right, top);
    auto clip = [&](long double& a, long double& b, long double& c, long double& d) {
        return rect<long double>(a, b, c, d, left, bottom, right, top);
    };
    auto near = [&](double x, double y) {
        return x >= left - 1 && x <= right + 1 && y >= bottom - 1 && y <= top + 1;
    };
    return wide(x1, y1, x2, y2, clip, near);
}

int clip_to_circle(double& x1, double& y1, double& x2, double& y2, double cx, double cy,
                   double radius) {
    if (!all_finite(x1, y1, x2, y2)) return 1;
    if (all_plain(x1, y1, x2, y2)) return circle(x1, y1, x2, y2, cx, cy, radius);
    auto clip = [&](long double& a, long double& b, long double& c, long double& d) {
        return circle<long double>(a, b, c, d, cx, cy, radius);
    };
    auto near = [&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius + 1; };
    return wide(x1, y1, x2, y2, clip, near);
}
