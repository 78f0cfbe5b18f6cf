#include "graphics/clip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Segment {
    double x1, y1, x2, y2;
};

struct ClipCase {
    const char* name;
    Segment in;
    int result;
    Segment out;  // compared only when kept
};

void expect_clipped(const ClipCase& c, int result, const Segment& s) {
    EXPECT_EQ(result, c.result);
    if (c.result != 0) return;
    EXPECT_NEAR(s.x1, c.out.x1, 1e-9);
    EXPECT_NEAR(s.y1, c.out.y1, 1e-9);
    EXPECT_NEAR(s.x2, c.out.x2, 1e-9);
    EXPECT_NEAR(s.y2, c.out.y2, 1e-9);
}

TEST(ClipToRect, CohenSutherland) {
    // Rectangle 0..100 x 0..50.
    const ClipCase cases[] = {
        {"inside", {10, 10, 90, 40}, 0, {10, 10, 90, 40}},
        {"both left", {-10, 10, -5, 40}, 1, {}},
        {"both above", {10, 60, 90, 70}, 1, {}},
        {"through left edge", {-100, 25, 50, 25}, 0, {0, 25, 50, 25}},
        {"across", {-50, 25, 150, 25}, 0, {0, 25, 100, 25}},
        {"diagonal corner to corner", {-10, -5, 110, 55}, 0, {0, 0, 100, 50}},
        {"misses the corner", {-10, 45, 20, 75}, 1, {}},
        // A point with no place on a log axis lies far below: the segment ends on the edge.
        {"far below", {50, 25, 50, -2147483648.0}, 0, {50, 25, 50, 0}},
        // Deep zoom: coordinates beyond any integer keep their direction.
        {"beyond int", {-1e12, -1e12, 1e12, 1e12}, 0, {0, 0, 50, 50}},
        // Huge data in a small window: differences and products overflowed into NaN, which
        // passed every edge test and reached the integer conversion (found by fuzzing).
        {"huge", {-1e300, -1e300, 1e300, 1e300}, 0, {0, 0, 50, 50}},
        {"huge one end", {50, 25, 1.7e308, 25}, 0, {50, 25, 100, 25}},
        {"not a number", {50, 25, NAN, 25}, 1, {}},
        {"infinite", {50, 25, -INFINITY, 25}, 1, {}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Segment s = c.in;
        expect_clipped(c, clip_to_rect(s.x1, s.y1, s.x2, s.y2, 0, 0, 100, 50), s);
    }
}

TEST(ClipToCircle, EndpointsMoveOntoTheCircle) {
    // Circle of radius 10 around (0, 0).
    const ClipCase cases[] = {
        {"inside", {-5, 0, 5, 0}, 0, {-5, 0, 5, 0}},
        {"end outside", {0, 0, 20, 0}, 0, {0, 0, 10, 0}},
        {"start outside", {0, -30, 0, 5}, 0, {0, -10, 0, 5}},
        {"through", {-20, 6, 20, 6}, 0, {-8, 6, 8, 6}},
        {"tangent", {-20, 10, 20, 10}, 1, {}},
        {"line passes near but the segment does not", {20, 0, 30, 0}, 1, {}},
        {"outside", {20, 20, 30, 30}, 1, {}},
        {"single point inside", {1, 1, 1, 1}, 0, {1, 1, 1, 1}},
        {"huge and off", {-1e300, 1e300, 1e300, 1e300}, 1, {}},
        {"not a number", {0, 0, 0, NAN}, 1, {}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Segment s = c.in;
        expect_clipped(c, clip_to_circle(s.x1, s.y1, s.x2, s.y2, 0, 0, 10), s);
    }
    // Endpoints this far apart fix the segment near the circle only roughly: what is kept lies
    // on or in the circle.
    int kept = 0;
    for (Segment s : {Segment{-1e300, 0, 1.7e308, 0}, Segment{-1e300, -3e299, 1e300, 3e299}}) {
        SCOPED_TRACE(s.x1);
        if (clip_to_circle(s.x1, s.y1, s.x2, s.y2, 0, 0, 10) != 0) continue;
        kept++;
        EXPECT_LE(std::hypot(s.x1, s.y1), 11);
        EXPECT_LE(std::hypot(s.x2, s.y2), 11);
    }
    EXPECT_EQ(kept, 2);  // both pass through the circle
}

}  // namespace
