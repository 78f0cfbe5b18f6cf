// Clipping of segments in device coordinates, in double precision: coordinates are turned into
// integers only after clipping, so far-away or deeply zoomed points cannot overflow.
#pragma once

// Cohen-Sutherland against the rectangle: 0 with the segment cut to it, 1 when it lies
// outside. Endpoints are moved in place.
int clip_to_rect(double& x1, double& y1, double& x2, double& y2, double left, double bottom,
                 double right, double top);
// Against the circle: 1 when the segment's closest approach to the centre is not less than
// the radius; else 0, with each endpoint farther than the radius moved onto the circle.
int clip_to_circle(double& x1, double& y1, double& x2, double& y2, double cx, double cy,
                   double radius);
